// "Join file" (form CJoin, global CJoin): lists chosen result files with their row counts and
// copies every row of all of them into one target file.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui {
class TCJoin;
}
class QTreeWidget;

class TCJoin : public QWidget {
    Q_OBJECT
public:
    explicit TCJoin(QWidget* owner);
    ~TCJoin() override;

    void BitBtnClick(int tag);
    void ListViewSelectItem();
    void AddFiles(const QStringList& paths);
    void JoinFiles(const QString& target);
    QTreeWidget* List() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCJoin> ui;
    bool shownOnce_ = false;
};

extern TCJoin* CJoin;
