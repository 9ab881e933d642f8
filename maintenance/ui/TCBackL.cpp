/*
 * Turns comma-text lines into two-column rows. The window works on its own copy of the lines, and
 * both showing it and SetLines rebuild the whole list from that copy.
 */
#include "maintenance/ui/TCBackL.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/CommaText.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCBackL.h"

TCBackL* CBackL = nullptr;

TCBackL::TCBackL(const std::vector<std::string>* lines, QWidget* owner)
    : QWidget(owner), ui(new Ui::TCBackL), frame_(this, "CBackL") {
    // A null pointer is allowed: the list then stays empty until SetLines.
    if (lines) lines_ = *lines;
    ui->setupUi(this);
    ui->ListView->setColumnWidth(0, 260);
    ui->ListView->setColumnWidth(1, 90);
    ui->ListView->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    TWindowKit::ConnectButtons(this, [this](int) { frame_.Close(); });
    if (Language) Language->Translate(this);
}

TCBackL::~TCBackL() {
    if (CBackL == this) CBackL = nullptr;
}

QTreeWidget* TCBackL::List() const {
    return ui->ListView;
}

void TCBackL::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    fill();
}

void TCBackL::SetLines(const std::vector<std::string>& lines) {
    lines_ = lines;
    fill();
}

void TCBackL::fill() {
    // Every show runs this again, so without the clear a second show would double the rows.
    ui->ListView->clear();
    for (const std::string& line : lines_) {
        auto* item = new QTreeWidgetItem(ui->ListView);
        item->setText(0, QString::fromStdString(commatext::item(line, 0)));
        item->setText(1, QString::fromStdString(commatext::item(line, 1)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}
