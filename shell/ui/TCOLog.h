// The operation history viewer ("Operation history", global COLog): the lines of
// OperationHistory.txt, newest first. It only reads the file.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TCOLog;
}
class QTreeWidget;

class TCOLog : public QWidget {
    Q_OBJECT
public:
    explicit TCOLog(QWidget* owner);
    ~TCOLog() override;

    void FormSettings(int mode);
    // Reads the file into the list (done when the window is first shown).
    void FillList();
    QTreeWidget* List() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TCOLog> ui;
    bool shownOnce_ = false;
};

extern TCOLog* COLog;
