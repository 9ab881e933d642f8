// The English text tables and the check lists shipped inside the program, copied into the home folder when a
// file is missing there (first start, or after the user deleted one).
#pragma once

#include <QStringList>

class TShippedFiles {
public:
    // Copies every shipped file that the home folder lacks; returns the names copied.
    static QStringList InstallMissing();
    // The names of the shipped files.
    static QStringList Names();
};
