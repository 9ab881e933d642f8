/*
 * Shows a comma-separated text log as a table of four columns and remembers the window's place,
 * size and column widths. The first show restores the layout and then loads the lines through
 * TDBase; closing saves the layout. FillList replaces the rows, so it can be called again to
 * reload.
 */
#include "shell/ui/TCOLog.h"

#include <QMdiSubWindow>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/TUtils.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TUtilsWindow.h"
#include "ui_TCOLog.h"

TCOLog* COLog = nullptr;

namespace {
// These widths apply at construction and again as the fallback when the settings file holds none.
constexpr int kDesignWidths[4] = {110, 136, 34, 120};
}

TCOLog::TCOLog(QWidget* owner) : QWidget(owner), ui(new Ui::TCOLog) {
    ui->setupUi(this);
    for (int c = 0; c < 4; ++c) ui->ListView->setColumnWidth(c, kDesignWidths[c]);
    ui->ListView->headerItem()->setTextAlignment(2, Qt::AlignHCenter);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { TUtilsWindow::CloseChild(this); });
    if (Language) Language->Translate(this);
}

TCOLog::~TCOLog() {
    if (COLog == this) COLog = nullptr;
}

QTreeWidget* TCOLog::List() const {
    return ui->ListView;
}

void TCOLog::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show loads the layout and the rows; later ones leave both as they are.
    if (shownOnce_) return;
    shownOnce_ = true;
    FormSettings(0);
    FillList();
}

void TCOLog::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

void TCOLog::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = "COLog";
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (mode == 0) {
        // The stored size is that of the frame, so the default adds what the frame takes around
        // the contents. A frame 16 wider and 34 higher than this widget gives 456 by 334.
        const QSize design = QSize(440, 300) + (frame->size() - size());
        frame->move(ini.readInteger(s, "FormLeft", 0), ini.readInteger(s, "FormTop", 0));
        frame->resize(ini.readInteger(s, "FormWidth", design.width()),
                      ini.readInteger(s, "FormHeight", design.height()));
        for (int c = 0; c < 4; ++c)
            ui->ListView->setColumnWidth(
                c, ini.readInteger(s, "ListViewColumns" + std::to_string(c), kDesignWidths[c]));
    } else if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        // Skipped while minimized or maximized, so the last normal place and size stay in the
        // file.
        ini.writeInteger(s, "FormTop", frame->y());
        ini.writeInteger(s, "FormLeft", frame->x());
        ini.writeInteger(s, "FormWidth", frame->width());
        ini.writeInteger(s, "FormHeight", frame->height());
        for (int c = 0; c < 4; ++c)
            ini.writeInteger(s, "ListViewColumns" + std::to_string(c),
                             ui->ListView->columnWidth(c));
    }
}

void TCOLog::FillList() {
    std::vector<std::string> lines;
    // After a failed read any lines already collected are dropped, and the list comes up empty.
    if (!TDBase::ReadOperationHistory(lines)) lines.clear();
    // A history write that failed since the last look (the lines are written on a thread of
    // their own, so nobody else tells): what went wrong, once.
    if (DBase && Msge) {
        const std::string fault = DBase->TakeOperationHistoryFault();
        if (!fault.empty()) Msge->ShowWarningDetail(310, QString::fromStdString(fault));
    }
    ui->ListView->clear();
    QList<QTreeWidgetItem*> rows;
    // One row per line of the file, newest first; a blank line is an empty row.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        auto* row = new QTreeWidgetItem;
        // Columns 0 to 3 take the comma items of the same number, decoded from the system's local
        // encoding.
        for (int c = 0; c < 4; ++c)
            row->setText(c, QString::fromLocal8Bit(TUtils::CommaItem(*it, c).c_str()));
        row->setTextAlignment(2, Qt::AlignHCenter);
        rows << row;
    }
    ui->ListView->addTopLevelItems(rows);
}
