/*
 * Turns the argument list into a CommandLine holding either an action with its checked values or
 * an error text. Parse registers the entries of kOptions with Qt's parser, settles syntax errors
 * and repeated options first, then help and version, then the remaining options. The order matters
 * there, because --units looks at the demo field, and --after and --set-password look at the
 * screenshot field set before them. The first problem ends the parse through refuse. The help text
 * and the Markdown table are built from kOptions too.
 */
#include "shell/app/CommandLine.h"

#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <filesystem>
#include <system_error>

#include "shell/ui/TMain.h"

namespace {

// An entry added to kOptions is accepted by the parser and appears in both listings, but Parse
// still has to read it into a field.
struct OptionText {
    const char* name;
    const char* value;  // the value's name; nullptr for a switch
    const char* help;
};

// Every option of the program, in the order --help and README show them.
const OptionText kOptions[] = {
    {"home", "DIR",
     "The home folder: settings, text tables and data. Created when missing. Without it: the "
     "environment variable OSTELIN_HOME, else the program's folder; with --demo, ostelin-demo "
     "in the temporary folder."},
    {"demo", nullptr,
     "Starts simulated units on loopback addresses and ports that nobody holds (the title names "
     "them) and collects their results at once."},
    {"units", "N", "The number of simulated units of --demo, 1 to 32 (default 8)."},
    {"set-password", nullptr,
     "Registers the \"All operations\" password, asked twice on the terminal without echo or "
     "read as the first line of standard input; nothing else starts."},
    {"screenshot", "FILE",
     "Saves a picture of the main window as FILE (PNG) after --after seconds and ends the "
     "program."},
    {"after", "SECONDS", "The wait of --screenshot, a whole number of seconds from 1 (default 8)."},
    {"version", nullptr, "Prints the program's version and ends."},
    {"help", nullptr, "Prints this list of options and ends."},
};

// Gives "--units N" for an option with a value and "--demo" for a switch.
QString optionWithValue(const OptionText& o) {
    QString s = QString("--") + o.name;
    if (o.value) s += QString(" ") + o.value;
    return s;
}

QString helpText() {
    QString out = QString(
        "Usage: Ostelin [options]\n"
        "Configures, programs, monitors and maintains the tightening controller\n"
        "and collects its results.\n\nOptions:\n");
    int width = 0;
    // The first pass finds the longest option text, so that all descriptions start in the same
    // column. "--screenshot FILE" has 17 characters, which makes indent 21.
    for (const OptionText& o : kOptions) width = qMax(width, int(optionWithValue(o).size()));
    const int indent = 2 + width + 2;
    constexpr int kLine = 79;
    for (const OptionText& o : kOptions) {
        QString line = "  " + optionWithValue(o).leftJustified(width + 2);
        const QStringList words = QString(o.help).split(' ', Qt::SkipEmptyParts);
        int length = int(line.size());
        bool first = true;
        for (const QString& w : words) {
            // The 1 counts the blank before the word. A word that starts a line is not tested, so
            // one longer than the room left stands whole instead of being broken.
            if (!first && length + 1 + int(w.size()) > kLine) {
                line += "\n" + QString(indent, ' ');
                length = indent;
                // Keeps the blank from being added before the first word of the new line, which
                // would shift it out of the column.
                first = true;
            }
            if (!first) {
                line += ' ';
                ++length;
            }
            line += w;
            length += int(w.size());
            first = false;
        }
        out += line + "\n";
    }
    return out;
}

// A whole number in [low, high], written in plain decimal digits (no sign, no blanks).
bool wholeNumber(const QString& text, int low, int high, int& value) {
    // Nine digits reach at most 999999999, which fits an int, so toInt below cannot overflow.
    if (text.isEmpty() || text.size() > 9) return false;
    for (const QChar c : text)
        if (c < '0' || c > '9') return false;
    value = text.toInt();
    // value is already overwritten when the range test fails; Parse then returns a fresh object
    // from refuse, so the number goes nowhere.
    return value >= low && value <= high;
}

// An existing folder, or one that can be made: every part that exists is a folder and the
// nearest existing one can be written. Nothing is created here.
bool usableHome(const QString& text, QString& why) {
    namespace fs = std::filesystem;
    if (text.isEmpty()) {
        why = "is empty";
        return false;
    }
    std::error_code ec;
    // Made absolute so that a relative name such as "data" has parent folders to walk up through.
    fs::path p = fs::absolute(fs::path(text.toStdString()), ec);
    if (ec) {
        why = "is no path";
        return false;
    }
    if (fs::exists(p, ec)) {
        if (fs::is_directory(p, ec)) return true;
        why = "is a file, not a folder";
        return false;
    }
    fs::path up = p.parent_path();
    // Climbs to the nearest part that exists: for /a/b/c with only /a present, up goes from /a/b
    // to /a.
    while (!up.empty() && !fs::exists(up, ec)) {
        // The root is its own parent, so without this stop the loop would not end if the root
        // could not be looked up.
        if (up == up.parent_path()) break;
        up = up.parent_path();
    }
    // Catches a path that runs through a file, which create calls could not pass.
    if (!fs::is_directory(up, ec)) {
        why = "cannot be made: " + QString::fromStdString(up.string()) + " is not a folder";
        return false;
    }
    // Making an entry in a folder takes both write and search permission on it.
    if (::access(up.c_str(), W_OK | X_OK) != 0) {
        why = "cannot be made: " + QString::fromStdString(up.string()) + " cannot be written";
        return false;
    }
    return true;
}

// Starts from a new CommandLine, so no values read before the problem reach the caller.
CommandLine refuse(const QString& why) {
    CommandLine c;
    c.action = CommandLine::Action::Error;
    c.text = "Ostelin: " + why + "\nTry 'Ostelin --help' for the options.";
    return c;
}

}  // namespace

CommandLine CommandLine::Parse(const QStringList& arguments) {
    QCommandLineParser parser;
    // Makes "-demo" mean the same as "--demo"; by default Qt would read it as the single letters
    // d, e, m and o.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionText& o : kOptions) {
        QStringList names{QString(o.name)};
        if (QString(o.name) == "help") names << "h";  // the usual short form, -h
        QCommandLineOption option(names, QString(o.help));
        // A value name is what makes Qt expect a value after the option; without one it is a
        // switch.
        if (o.value) option.setValueName(o.value);
        parser.addOption(option);
    }
    // parse only reports an error, whereas QCommandLineParser's process would print it and end the
    // program itself.
    if (!parser.parse(arguments)) return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse("unexpected argument '" + parser.positionalArguments().first() + "'");
    // An option given twice with different values leaves its meaning open.
    for (const OptionText& o : kOptions)
        if (o.value && parser.values(o.name).size() > 1)
            return refuse(QString("--") + o.name + " is given more than once");

    CommandLine c;
    // Help and version return before any value is checked, so "--help --units 99" still prints the
    // help. Unknown and repeated options have been refused by then.
    if (parser.isSet("help")) {
        c.action = Action::Help;
        c.text = helpText();
        return c;
    }
    if (parser.isSet("version")) {
        c.action = Action::Version;
        c.text = QString("Ostelin %1\n").arg(TMain::Version);
        return c;
    }
    c.demo = parser.isSet("demo");
    if (parser.isSet("home")) {
        c.homeGiven = true;
        c.home = parser.value("home");
        QString why;
        if (!usableHome(c.home, why)) return refuse("--home '" + c.home + "' " + why);
    }
    if (parser.isSet("units")) {
        if (!c.demo) return refuse("--units is an option of --demo");
        // Without --units the field keeps kDefaultUnits; the same holds for --after and
        // kDefaultAfter.
        if (!wholeNumber(parser.value("units"), 1, 32, c.units))
            return refuse("--units '" + parser.value("units") +
                          "' is not a number of units from 1 to 32");
    }
    if (parser.isSet("screenshot")) {
        c.screenshot = parser.value("screenshot");
        if (c.screenshot.isEmpty()) return refuse("--screenshot needs a file name");
    }
    if (parser.isSet("after")) {
        // An empty file name was refused above, so an empty field here means that --screenshot was
        // not given.
        if (c.screenshot.isEmpty()) return refuse("--after is an option of --screenshot");
        if (!wholeNumber(parser.value("after"), 1, 86400, c.after))
            return refuse("--after '" + parser.value("after") +
                          "' is not a whole number of seconds from 1 to 86400");
    }
    if (parser.isSet("set-password")) {
        // --units and --after need no test of their own: without --demo or --screenshot they were
        // refused above.
        if (c.demo || !c.screenshot.isEmpty())
            return refuse("--set-password goes only with --home");
        c.action = Action::SetPassword;
    }
    return c;
}

// Writes one row per option, such as one starting with "| `--units N` |". A '|' inside a help text
// is escaped, since it would otherwise end the table cell.
QString CommandLine::MarkdownTable() {
    QString out = "| option | what it does |\n|---|---|\n";
    for (const OptionText& o : kOptions)
        out += "| `" + optionWithValue(o) + "` | " + QString(o.help).replace('|', "\\|") + " |\n";
    return out;
}
