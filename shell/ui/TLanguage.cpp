/*
 * Reads a table of window texts and fonts and applies it to Qt windows by object name. A
 * constructor loads the file into lines and takes the general font from the Font section.
 * Translate then finds the section named after the window, gives the general font to the child
 * widgets and works through the section's lines in file order, so a later line overrides an
 * earlier one. A key is a reserved word or a child's object name; for a child, the class name from
 * ClassOf decides how the value is split and where it goes.
 */
#include "shell/ui/TLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/CommaText.h"
#include "platform/FileLimits.h"
#include "platform/Home.h"

// Starts as null, so code that uses it must allow for no table.
TLanguage* Language = nullptr;

namespace {

QStringList splitComma(const QString& text) {
    QStringList out;
    for (const auto& s : commatext::split(text.toStdString())) out << QString::fromStdString(s);
    return out;
}

bool toInt(const QString& s, int& v) {
    bool ok = false;
    v = s.trimmed().toInt(&ok);
    return ok;
}

// Decodes a table file: UTF-8 when it is valid, else the bytes as Latin-1 (the older tables
// were written in a single-byte code page).
QString decodeTable(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work when the result is turned into a QString, so hasError can be asked
    // only after this line.
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // A byte order mark left in place would keep the first line from starting with "[", and its
    // section would not be found.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

}  // namespace

TLanguage::TLanguage() {
    load(home::file("Language.zls"));
}

TLanguage::TLanguage(const std::filesystem::path& file) {
    load(file);
}

void TLanguage::load(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    // No window-text table is anywhere near the settings file limit: a larger file is not read.
    if (f.open(QIODevice::ReadOnly) && uint64_t(f.size()) <= filelimits::SettingsFile) {
        QString text = decodeTable(f.readAll());
        // Pairs go first; replacing single "\r" first would turn each "\r\n" into two line ends.
        text.replace("\r\n", "\n");
        text.replace('\r', '\n');
        lines_ = text.split('\n');
    }
    // Runs even when no file was read: the lines are then empty and the defaults given here apply,
    // size 12 and charset 0.
    QString name = ReadString("Font", "Name", "");
    if (!name.isEmpty()) FontName = name;
    int v = 0;
    if (toInt(ReadString("Font", "Size", "12"), v))
        FontSize = v;
    else
        FontSize = 12;
    // Only the low eight bits are kept, so 300 would be stored as 44.
    if (toInt(ReadString("Font", "Charset", "0"), v))
        FontCharset = uint8_t(v);
    else
        FontCharset = 0;
}

// Returns the lines between the section's header and the next line that starts with "[". Only the
// first section of that name is read. found tells a missing section from an empty one.
QStringList TLanguage::sectionLines(const QString& section, bool* found) const {
    QStringList out;
    bool in = false;
    if (found) *found = false;
    const QString header = "[" + section + "]";
    for (const QString& line : lines_) {
        // Tested on the untrimmed line, so an indented header counts as an ordinary line.
        if (line.startsWith('[')) {
            if (in) break;
            if (line.trimmed().compare(header, Qt::CaseInsensitive) == 0) {
                in = true;
                if (found) *found = true;
            }
            continue;
        }
        if (in) out << line;
    }
    return out;
}

QString TLanguage::ReadString(const QString& section, const QString& key,
                              const QString& def) const {
    for (const QString& line : sectionLines(section)) {
        if (line.startsWith(key)) {
            // Skips the key and the one character after it, the "=". The first match decides: if
            // its value is empty, the default is returned without looking further.
            QString value = line.mid(key.size() + 1);
            return value.isEmpty() ? def : value;
        }
    }
    return def;
}

// Cuts at the first underscore, so windows named "Form" and "Form_1" share the section "Form".
QString TLanguage::SectionOf(const QString& name) {
    int i = name.indexOf('_');
    return i < 0 ? name : name.left(i);
}

// An empty name, a size of 0 and a charset of -1 each mean "leave as it is". The charset is only
// recorded as a property, as the QFont is not given it. Objects that are not widgets, such as
// actions, are passed over.
void TLanguage::ApplyFont(QObject* control, const QString& name, int charset, int size) {
    auto* w = qobject_cast<QWidget*>(control);
    if (!w) return;
    QFont f = w->font();
    if (charset != -1) w->setProperty("fontCharset", charset);
    if (!name.isEmpty()) f.setFamily(name);
    if (size != 0) f.setPointSize(size);
    w->setFont(f);
}

QString TLanguage::ClassOf(const QObject* c) {
    // A window can set this property to override the class tests below. Names with no test here,
    // such as "TRadioGroup", come from it or from the meta object's class name at the end.
    QVariant v = c->property("vclClass");
    if (v.isValid() && !v.toString().isEmpty()) return v.toString();
    if (qobject_cast<const QAction*>(c) || qobject_cast<const QMenu*>(c)) return "TMenuItem";
    if (qobject_cast<const QRadioButton*>(c)) return "TRadioButton";
    if (qobject_cast<const QCheckBox*>(c)) return "TCheckBox";
    if (qobject_cast<const QToolButton*>(c)) return "TSpeedButton";
    if (qobject_cast<const QPushButton*>(c)) return "TButton";
    if (qobject_cast<const QGroupBox*>(c)) return "TGroupBox";
    if (qobject_cast<const QLabel*>(c)) return "TLabel";
    if (qobject_cast<const QTableWidget*>(c)) return "TStringGrid";
    if (qobject_cast<const QTreeWidget*>(c)) return "TListView";
    if (qobject_cast<const QTabWidget*>(c)) return "TPageControl";
    if (qobject_cast<const QTabBar*>(c)) return "TTabControl";
    if (qobject_cast<const QComboBox*>(c)) return "TComboBox";
    if (qobject_cast<const QPlainTextEdit*>(c) || qobject_cast<const QTextEdit*>(c)) return "TMemo";
    if (qobject_cast<const QStatusBar*>(c)) return "TStatusBar";
    return QString::fromLatin1(c->metaObject()->className());
}

void TLanguage::TranslateComponent(QObject* c, const QString& value) {
    // Lower case, because the names compared below are all written that way.
    const QString cls = ClassOf(c).toLower();
    auto setCaption = [&](const QString& text) {
        if (auto* a = qobject_cast<QAction*>(c))
            a->setText(text);
        else if (auto* m = qobject_cast<QMenu*>(c))
            m->setTitle(text);
        else if (auto* b = qobject_cast<QAbstractButton*>(c))
            b->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(c))
            g->setTitle(text);
        else if (auto* l = qobject_cast<QLabel*>(c))
            l->setText(text);
    };
    static const QStringList captionClasses = {"tpanel",    "tlabel",       "tbutton",
                                               "tbitbtn",   "tspeedbutton", "tgroupbox",
                                               "tcheckbox", "tradiobutton", "tmenuitem"};
    // Captions take the value whole, before any splitting, so a comma in a caption survives.
    if (captionClasses.contains(cls)) {
        setCaption(value);
        return;
    }
    const QStringList items = splitComma(value);
    if (cls == "tradiogroup") {
        auto* g = qobject_cast<QGroupBox*>(c);
        if (!g) return;
        g->setTitle(items.value(0));
        // The buttons are kept, never deleted: the window and the other steps of a translation
        // may hold them. Item n is the button named <group>_item<n>, made when missing; buttons
        // beyond the items are hidden.
        QList<QRadioButton*> surplus = g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        for (int i = 1; i < items.size(); ++i) {
            // Item 0 is the title, so button numbers run one behind. For a group RG with the items
            // Mode, Auto and Manual, "Mode" becomes the title, RG_item0 gets "Auto" and RG_item1
            // gets "Manual".
            const QString name = QString("%1_item%2").arg(g->objectName()).arg(i - 1);
            auto* r = g->findChild<QRadioButton*>(name, Qt::FindDirectChildrenOnly);
            if (!r) {
                r = new QRadioButton(g);
                r->setObjectName(name);
                QLayout* lay = g->layout();
                if (!lay) lay = new QVBoxLayout(g);
                lay->addWidget(r);
            }
            surplus.removeAll(r);
            r->setText(items[i]);
            r->setVisible(true);
        }
        for (QRadioButton* r : surplus) r->setVisible(false);
    } else if (cls == "tstringgrid") {
        auto* t = qobject_cast<QTableWidget*>(c);
        if (!t) return;
        // Row 0 is the horizontal header and row n is table row n - 1. Positions outside the table
        // are ignored, and missing items are made and handed to the table, which then owns them.
        auto setCell = [t](int col, int row, const QString& text) {
            if (col < 0 || row < 0 || col >= t->columnCount()) return;
            if (row == 0) {
                auto* h = t->horizontalHeaderItem(col);
                if (!h) t->setHorizontalHeaderItem(col, h = new QTableWidgetItem);
                h->setText(text);
            } else if (row - 1 < t->rowCount()) {
                auto* it = t->item(row - 1, col);
                if (!it) t->setItem(row - 1, col, it = new QTableWidgetItem);
                it->setText(text);
            }
        };
        // "CellString,2,1,Speed" writes to column 2 of the first table row; a number that cannot
        // be read counts as 0. Any other value is a list of header texts from column 0 on.
        if (value.startsWith("CellString")) {
            int col = 0, row = 0;
            if (!toInt(items.value(1), col)) col = 0;
            if (!toInt(items.value(2), row)) row = 0;
            setCell(col, row, items.value(3));
        } else {
            for (int i = 0; i < items.size(); ++i) setCell(i, 0, items[i]);
        }
    } else if (cls == "tlistview") {
        auto* t = qobject_cast<QTreeWidget*>(c);
        if (!t) return;
        if (value.startsWith("CaptionString")) {
            int index = 0;
            if (!toInt(items.value(1), index)) index = 0;
            // An index with no top-level item gives null, and the line has no effect.
            if (auto* it = t->topLevelItem(index)) it->setText(0, items.value(2));
        } else {
            auto* h = t->headerItem();
            // Stops at the shorter of the two, so extra texts do not add columns.
            for (int i = 0; i < items.size() && i < t->columnCount(); ++i) h->setText(i, items[i]);
        }
    } else if (cls == "tpagecontrol") {
        auto* t = qobject_cast<QTabWidget*>(c);
        if (!t) return;
        for (int i = 0; i < items.size() && i < t->count(); ++i) t->setTabText(i, items[i]);
    } else if (cls == "ttabcontrol") {
        auto* t = qobject_cast<QTabBar*>(c);
        if (!t) return;
        for (int i = 0; i < items.size() && i < t->count(); ++i) t->setTabText(i, items[i]);
    } else if (cls == "tcombobox") {
        auto* b = qobject_cast<QComboBox*>(c);
        if (!b) return;
        // Clearing loses the selection, so the index is noted first and set again if the new list
        // still has it. The old items' data goes with them.
        int current = b->currentIndex();
        b->clear();
        b->addItems(items);
        if (current >= 0 && current < b->count()) b->setCurrentIndex(current);
    } else if (cls == "tmemo") {
        if (auto* m = qobject_cast<QPlainTextEdit*>(c))
            m->setPlainText(items.join('\n'));
        else if (auto* m2 = qobject_cast<QTextEdit*>(c))
            m2->setPlainText(items.join('\n'));
    } else if (cls == "tstatusbar") {
        auto* s = qobject_cast<QWidget*>(c);
        if (!s) return;
        int panel = 0;
        // Here a number that cannot be read ends the work, instead of counting as panel 0.
        if (!toInt(items.value(0), panel)) return;
        for (QLabel* l : s->findChildren<QLabel*>()) {
            QVariant p = l->property("panelIndex");
            // Panels are labels marked with a panelIndex property, and the first match gets the
            // text.
            if (p.isValid() && p.toInt() == panel) {
                l->setText(items.value(1));
                break;
            }
        }
    }
}

void TLanguage::Translate(QWidget* window) const {
    if (!window) return;
    bool found = false;
    const QStringList lines = sectionLines(SectionOf(window->objectName()), &found);
    if (!found || lines.isEmpty()) return;

    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    // Comes before the lines are read, so that their font keys can override the general font.
    for (QWidget* w : controls) ApplyFont(w, FontName, FontCharset, FontSize);

    // Reads name, size and charset from position first on: 1 when item 0 names a class or control,
    // 0 for DefaultFont. Missing parts fall back to the general font, but a charset that is
    // present and not a number becomes 0.
    auto fontOf = [this](const QStringList& items, int first, QString& name, int& size,
                         int& charset) {
        name = items.value(first);
        if (name.isEmpty()) name = FontName;
        if (!toInt(items.value(first + 1), size)) size = FontSize;
        QString cs = items.value(first + 2);
        if (cs.isEmpty())
            charset = FontCharset;
        else if (!toInt(cs, charset))
            charset = 0;
    };

    for (const QString& line : lines) {
        int eq = line.indexOf('=');
        // Skips blank lines and remarks without "=". The split is at the first "=", so a value may
        // hold more of them.
        if (eq < 0) continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == "Caption") {
            window->setWindowTitle(value);
        } else if (key == "Instruction") {
            // Ends the whole loop: lines after Instruction=EndSection are not applied.
            if (value == "EndSection") break;
        } else if (key == "ClassFont" || key == "ClassFontSize") {
            const QStringList items = splitComma(value);
            QString name = "";
            // These starting values mean "unchanged" to ApplyFont, so ClassFontSize alters the
            // size alone.
            int size = 0, charset = -1;
            if (key == "ClassFont") {
                fontOf(items, 1, name, size, charset);
            } else if (!toInt(items.value(1), size)) {
                size = FontSize;
            }
            // Classes are compared by ClassOf name without regard to case, so a class override
            // property counts here too.
            for (QObject* o : window->findChildren<QObject*>())
                if (ClassOf(o).compare(items.value(0), Qt::CaseInsensitive) == 0)
                    ApplyFont(o, name, charset, size);
        } else if (key == "ControlFont") {
            const QStringList items = splitComma(value);
            QString name;
            int size = 0, charset = 0;
            fontOf(items, 1, name, size, charset);
            if (QObject* o = window->findChild<QObject*>(items.value(0)))
                ApplyFont(o, name, charset, size);
        } else if (key == "DefaultFont") {
            const QStringList items = splitComma(value);
            QString name;
            int size = 0, charset = 0;
            fontOf(items, 0, name, size, charset);
            // The controls as they are now: a step before may have added some.
            for (QWidget* w : window->findChildren<QWidget*>()) ApplyFont(w, name, charset, size);
        } else if (!key.isEmpty()) {
            // Reserved keys are tested first, so a control named like one of them, such as
            // "Caption", cannot be reached this way. A key that matches no object is passed over.
            if (QObject* o = window->findChild<QObject*>(key)) TranslateComponent(o, value);
        }
    }
}
