// "Revival data" (form CRevi, global CRevi): reads the newest results with waves that the
// enabled units still hold, lists those missing from the result files that the receive
// settings would have kept, and stores them on request in the files of their own dates.
#pragma once

#include <QWidget>
#include <memory>

#include "results/TRevival.h"

namespace Ui {
class TCRevi;
}
class QTreeWidget;
class QLineEdit;

class TCRevi : public QWidget {
    Q_OBJECT
public:
    explicit TCRevi(QWidget* owner);
    ~TCRevi() override;

    void BitBtnClick(int tag);
    void EditClick();
    void ListViewSelectItem();
    void CheckUnits(int n);
    void StoreFound();
    void FormSettings(int mode);
    static int SaveRule(const ZEVNUME& result);

    QTreeWidget* List() const;
    QLineEdit* Count() const;
    const TRevival::Held& Held() const { return held_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int ringSize() const;
    std::unique_ptr<Ui::TCRevi> ui;
    TRevival::Held held_;
    bool shownOnce_ = false;
};

extern TCRevi* CRevi;
