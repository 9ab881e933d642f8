// "EEPROM map" (global CDebu2): one 16-byte EEPROM page of a unit (pages 0 to 32, through the
// command mailbox) as 16 bytes or 8 words, in decimal or hexadecimal; Write (question 2),
// Receive (on opening and on every page or view change), Clear (question 1, command 16, then
// up to 100 polls of the command register 50 ms apart). In word view each word shows with its
// bytes exchanged, and the cell editor opens with and stores the shown value.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCDebu2;
}
class QAction;
class QComboBox;

class TCDebu2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 8020;
    explicit TCDebu2(QWidget* owner);
    ~TCDebu2() override;

    int Unit() const;
    int Page() const;
    bool WordView() const;
    bool Hex() const;
    void SetHex(bool hex);
    // Tag 0 Write, 1 Receive, 2 Clear, 3 Close.
    void BitBtnClick(int tag);
    // Tag 0 unit (nothing), 1 page (receive), 2 view (receive, resize).
    void ComboBoxClick(int tag);
    // The grid's numbers (one per data row) and texts.
    std::vector<int64_t> Cells() const;
    QString CellText(int row, int column) const;
    // What typing text into the value cell of data row (from 1) stores.
    void EditCell(int row, const QString& text);
    QString EditorText(int row) const;

    int ClearPollMs = 50;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void exchangeGrid(uint8_t page[16], int direction);
    void refreshTexts();

    std::unique_ptr<Ui::TCDebu2> ui;
    TFeatureFrame frame_;
    QAction* dec_;
    QAction* hex_;
    bool started_ = false;
};

extern TCDebu2* CDebu2;
