// The program's command line. Every option is described once, in one list: --help prints it
// and README's option table is made from the same list (MarkdownTable). Values are checked
// before anything starts: an unknown option or a bad value is an error that names it, and
// nothing is written anywhere.
#pragma once

#include <QString>
#include <QStringList>

class CommandLine {
public:
    enum class Action { Run, Help, Version, SetPassword, Error };
    // The exit status of a command line that is refused.
    static constexpr int kUsageStatus = 2;
    static constexpr int kDefaultUnits = 8;
    static constexpr int kDefaultAfter = 8;

    Action action = Action::Run;
    bool demo = false;
    bool homeGiven = false;
    QString home;  // the --home folder as given
    int units = kDefaultUnits;
    QString screenshot;  // empty: no picture
    int after = kDefaultAfter;
    // Help: the help text; Version: the version line; Error: the message naming the option or
    // value (ending in a hint to --help).
    QString text;

    // Reads the arguments (the program's name first, as argv gives them). Needs no
    // application object and touches no file.
    static CommandLine Parse(const QStringList& arguments);
    // The options as a Markdown table (option, value, what it does), one row per option.
    static QString MarkdownTable();
};
