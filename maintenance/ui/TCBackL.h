// The "Disagreement list" (form CBackL, global CBackL) of the backup window: after a failed
// check, one row per check area with differing words: the area's name and the word count.
// Opened by the backup window and closed with it.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCBackL;
}
class QTreeWidget;

class TCBackL : public QWidget {
    Q_OBJECT
public:
    // lines: "\"name\",count" lines (copied), shown when the window is shown.
    TCBackL(const std::vector<std::string>* lines, QWidget* owner);
    ~TCBackL() override;

    // Fills the list from lines (the rows of an earlier check go).
    void SetLines(const std::vector<std::string>& lines);
    QTreeWidget* List() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fill();

    std::unique_ptr<Ui::TCBackL> ui;
    TFeatureFrame frame_;
    std::vector<std::string> lines_;
};

extern TCBackL* CBackL;
