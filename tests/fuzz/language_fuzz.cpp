// The window text tables: Language.zls translating a window that has every kind of control a
// translation line can name, and Message.zls read into numbered message texts.
//   input: Language.zls, then Message.zls after a line "====" (see FuzzSupport.h)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "support/TempHome.h"

namespace {

// A window named "CTest" (section CTest) with controls named as the seeds name them.
void buildWindow(QWidget& w) {
    w.setObjectName("CTest");
    auto* lay = new QVBoxLayout(&w);
    // The layout is installed on w, so addWidget makes w the parent of each control. They are all
    // deleted with w, and nothing here needs a delete.
    auto add = [&](QWidget* c, const char* name) {
        c->setObjectName(name);
        lay->addWidget(c);
    };
    add(new QLabel("label"), "Label1");
    add(new QPushButton("button"), "Button1");
    add(new QCheckBox("check"), "Check1");
    auto* group = new QGroupBox("group");
    group->setProperty("vclClass", "TRadioGroup");
    // The group needs its layout before the loop, which reaches it through group->layout();
    // without it that pointer would be null.
    new QVBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString("item %1").arg(i), group);
        // The buttons are named after the group with a running number: Jud_item0, Jud_item1 and
        // Jud_item2.
        r->setObjectName(QString("Jud_item%1").arg(i));
        group->layout()->addWidget(r);
    }
    add(group, "Jud");
    add(new QTableWidget(3, 3), "StringGrid");
    auto* tree = new QTreeWidget;
    tree->setColumnCount(2);
    new QTreeWidgetItem(tree, QStringList{"a", "b"});
    add(tree, "ListView1");
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, "one");
    tabs->addTab(new QWidget, "two");
    add(tabs, "PageControl1");
    auto* bar = new QTabBar;
    bar->addTab("x");
    add(bar, "TabControl1");
    auto* combo = new QComboBox;
    combo->addItems({"a", "b"});
    add(combo, "DisplayType");
    add(new QPlainTextEdit, "Memo1");
    auto* status = new QStatusBar;
    auto* panel = new QLabel("panel");
    panel->setProperty("panelIndex", 1);
    status->addWidget(panel);
    add(status, "StatusBar1");
    // The menu is a child of w but not in its layout, so it is found by parentage and deleted with
    // the window.
    auto* menu = new QMenu(&w);
    menu->setObjectName("FileMenu");
    menu->addAction("Open")->setObjectName("FileOpen");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The last argument 0 keeps a platform already set in the environment. This has to come before
    // QApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    const auto files = splitFiles(data, size);
    // splitFiles returns at least one piece, even for empty input, so files[0] exists.
    writeFile(home->file("Language.zls"), files[0]);
    // Without a second piece the file is written empty, so the messages of the previous input do
    // not stay in the shared folder.
    writeFile(home->file("Message.zls"), files.size() > 1 ? files[1] : std::string_view());

    TLanguage lang(home->file("Language.zls"));
    // A new window per input starts from the untranslated texts.
    QWidget w;
    buildWindow(w);
    lang.Translate(&w);
    lang.Translate(&w);  // a second translation of the same window
    lang.ReadString("CTest", "Caption", "d");

    TMsge msge(home->file("Message.zls"));
    for (int n : {-1, 0, 1, 2, 100, 9999}) {
        msge.Caption(n);
        msge.Text(n);
    }
    // A third piece, if present, is the format: "a\n====\nb\n====\n%5d" formats -12345 with "%5d".
    // Its size is passed because the view has no terminating zero.
    TMsge::FormatNumber(
        files.size() > 2 ? QString::fromUtf8(files[2].data(), int(files[2].size())) : QString("%d"),
        -12345);
    return 0;
}
