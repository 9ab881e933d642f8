/*
 * Shows difference lines as rows of three columns in a window that only displays them. The lines
 * are copied when the window is made and turned into rows when it is shown. The window position is
 * loaded at the first showing and saved at closing.
 */
#include "programs/ui/TCCollationList.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QShowEvent>

#include "shell/TUtils.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCCollationList.h"

TCCollationList* CCollationList = nullptr;

TCCollationList::TCCollationList(const std::vector<std::string>& lines, QWidget* owner)
    : QWidget(owner), ui(new Ui::TCCollationList), lines_(lines) {
    ui->setupUi(this);
    ui->ListView->setColumnWidth(0, 260);
    ui->ListView->setColumnWidth(1, 90);
    ui->ListView->setColumnWidth(2, 110);
    ui->ListView->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ui->ListView->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // The tag is ignored: whichever button is pressed closes the window.
    TWindowKit::ConnectButtons(this, [this](int) { TFormPosition::Close(this); });
    if (Language) Language->Translate(this);
}

TCCollationList::~TCCollationList() {
    if (CCollationList == this) CCollationList = nullptr;
}

QTreeWidget* TCCollationList::List() const {
    return ui->ListView;
}

void TCCollationList::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Shows that come from the window system, such as a restore, change nothing, so the rows and
    // the selection stay.
    if (e->spontaneous()) return;
    // The position is read once, when the list first shows in its frame.
    if (!property("positioned").toBool()) {
        setProperty("positioned", true);
        TFormPosition::Exchange(this, "CCollationList", 0);
    }
    // Clearing first keeps a second showing from listing the lines twice.
    ui->ListView->clear();
    for (const std::string& line : lines_) {
        auto* row = new QTreeWidgetItem(ui->ListView);
        // Items 0 to 2 of the comma text fill the columns in order.
        for (int c = 0; c < 3; ++c)
            row->setText(c, QString::fromStdString(TUtils::CommaItem(line, c)));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TCCollationList::closeEvent(QCloseEvent* e) {
    TFormPosition::Exchange(this, "CCollationList", 1);
    QWidget::closeEvent(e);
}
