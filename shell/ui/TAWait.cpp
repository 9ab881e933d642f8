#include "shell/ui/TAWait.h"

#include <QApplication>
#include <QKeyEvent>

#include "shell/ui/TLanguage.h"
#include "ui_TAWait.h"

TAWait* AWait = nullptr;

TAWait::TAWait(QWidget* owner, int panels) : QDialog(owner), ui(new Ui::TAWait) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    setModal(false);
    QFrame* frames[4] = {ui->P1, ui->P2, ui->P3, ui->P4};
    int y = 0;
    for (int i = 0; i < 4; ++i) {
        bool on = (panels >> i) & 1;
        frames[i]->setVisible(on);
        if (on) {
            frames[i]->move(0, y);
            y += frames[i]->height();
        }
    }
    setFixedSize(264, qMax(y, 1));
    ui->Pb1->setRange(0, 100);
    ui->Pb2->setRange(0, 100);
    ui->Msg2->raise();
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { CancelFlag = true; });
    if (owner && owner->palette().color(QPalette::Window).isValid()) setPalette(owner->palette());
    if (Language) Language->Translate(this);
}

TAWait::~TAWait() {
    if (AWait == this) AWait = nullptr;
}

void TAWait::showEvent(QShowEvent* e) {
    CancelFlag = false;
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    QDialog::showEvent(e);
}

// Esc does not close the dialog: only the operation that opened it does.
void TAWait::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

// While its operation runs, nothing but that operation closes the dialog: a close from the
// window manager (its close box, Alt+F4) would free it under the running operation. Cancel
// asks the operation to stop; the operation then closes the dialog itself.
void TAWait::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// QDialog::reject (where a window-manager close of a dialog may end) does not close it either.
void TAWait::reject() {
    if (!running_) QDialog::reject();
}

void TAWait::Finish() {
    running_ = false;
    close();
}

void TAWait::ShowProgress(int n) {
    ui->Pb1->setMaximum(qMax(n, 1));
    ui->Pb1->setValue(0);
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TAWait::SetMaximum(int n) {
    ui->Pb1->setMaximum(qMax(n, 1));
}

void TAWait::StepProgress() {
    ui->Pb1->setValue(qMin(ui->Pb1->value() + 1, ui->Pb1->maximum()));
}

void TAWait::StartSubProgress(int n) {
    ui->Pb2->setMaximum(qMax(n, 1));
    ui->Pb2->setValue(0);
}

void TAWait::StepSubProgress() {
    ui->Pb2->setValue(qMin(ui->Pb2->value() + 1, ui->Pb2->maximum()));
}

int TAWait::Position() const {
    return ui->Pb1->value();
}
int TAWait::SubPosition() const {
    return ui->Pb2->value();
}
