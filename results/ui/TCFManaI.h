// The file manager's "Input" dialog (global CFManaI): one line of text.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TCFManaI;
}

class TCFManaI : public QDialog {
    Q_OBJECT
public:
    TCFManaI(QWidget* owner, QString& text);
    ~TCFManaI() override;
    void BitBtnClick();
    // Shows the dialog modally with text; true on OK (text then holds the entry). While Hook
    // is set it answers instead (tests).
    static bool Execute(QWidget* owner, QString& text);
    static std::function<bool(QString&)> Hook;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCFManaI> ui;
    QString& text_;
};

extern TCFManaI* CFManaI;
