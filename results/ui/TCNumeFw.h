// "Option" (global CNumeFw): how the viewer's Wave button hands waves to the wave viewer:
// 0 "Over Write", 1 "Additional", 2 "Reference". Shown modally; OK writes the chosen item.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCNumeFw;
}

class TCNumeFw : public QDialog {
    Q_OBJECT
public:
    TCNumeFw(QWidget* owner, int* option);
    ~TCNumeFw() override;

    int ItemIndex() const;
    void SetItemIndex(int i);
    // OK: the item index into the caller's place, then the dialog ends with OK.
    void AcceptOption();

private:
    std::unique_ptr<Ui::TCNumeFw> ui;
    int* option_;
};

extern TCNumeFw* CNumeFw;
