// The file manager's "Optimization" dialog (global CFManaO): cleans the memo table of a kind
// and sets the cleaning at start-up.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCFManaO;
}
class QComboBox;

class TCFManaO : public QDialog {
    Q_OBJECT
public:
    // kinds: the manager's kind list (texts and kind bits), copied.
    TCFManaO(QWidget* owner, const QComboBox* kinds);
    ~TCFManaO() override;
    // 0 Start: cleans the chosen kind's table; 1 Close: stores the settings.
    void BitBtnClick(int tag);
    QComboBox* Kinds() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCFManaO> ui;
};

extern TCFManaO* CFManaO;
