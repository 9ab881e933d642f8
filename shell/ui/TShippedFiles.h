// The English text tables and the check lists shipped inside the program, copied into the home folder when a
// file is missing there (first start, or after the user deleted one).
#pragma once

#include <QStringList>
#include <string>
#include <vector>

class TShippedFiles {
public:
    // Copies every shipped file that the home folder lacks; returns the names copied.
    static QStringList InstallMissing();
    // The names of the shipped files.
    static QStringList Names();
    // Checks the home folder's copies of the shipped tables before anything reads them: a
    // damaged one (unreadable, not text, empty, a line that does not parse, a message table
    // of the wrong length) is set aside, so that InstallMissing puts the shipped one in its
    // place; problems gets a line for each (file, what was wrong, what is used instead).
    // Returns the names of damaged tables that could not be set aside.
    static QStringList CheckTables(std::vector<std::string>& problems);
    // The shipped table of that name, readable by QFile (":/shipped/<name>").
    static QString ShippedPath(const QString& name);
};
