// The work position names dialog ("Work Position Setting", global CWPSetting): edits the 32
// names of the data store's WorkPositionNames. OK stores every name cut to 8 bytes; Cancel or
// the close box changes nothing. Opened modally by the numerical monitor, the multi-spindle
// wave monitor and the work monitor's layout editor.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TCWPSetting;
}
class QTableWidget;

class TCWPSetting : public QDialog {
    Q_OBJECT
public:
    static constexpr size_t MaxNameBytes = 8;

    explicit TCWPSetting(QWidget* owner);
    ~TCWPSetting() override;

    // 0: the table into the grid; 1: the grid into the table (zeroed first, each name cut).
    void ExchangeNames(char (*table)[16], int direction);
    QTableWidget* Grid() const;

    // The first at most maxBytes bytes of a UTF-8 text, never splitting a character.
    static std::string CutName(const std::string& utf8, size_t maxBytes = MaxNameBytes);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void StringGridSelectCell(int row, int col);
    std::unique_ptr<Ui::TCWPSetting> ui;
};

extern TCWPSetting* CWPSetting;
