// The number pad (global AKeyN): takes one number within an FKEYRANGE, in decimal or
// hexadecimal, and gives it back formatted. Left only through its keys.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "shell/ui/FKeyRange.h"

namespace Ui {
class TAKeyN;
}

class TAKeyN : public QDialog {
    Q_OBJECT
public:
    explicit TAKeyN(QWidget* owner);
    ~TAKeyN() override;

    // Shows the pad modally; the accepted text, or "" on Cancel.
    QString Execute(const FKEYRANGE& range, const QString& initial);
    // A pad made for one entry (global AKeyN while it is open): the accepted text or "".
    static QString Ask(QWidget* owner, const FKEYRANGE& range, const QString& initial);
    static FKEYRANGE Range(double min, double max, int decimals, const char* title,
                           const char* unit = "");

    // The pad's set-up for a range (Execute runs it before showing).
    void Prepare(const FKEYRANGE& range, const QString& initial);
    // One key by its code (digits, 'A'..'F', 46/44 separator, 45 minus, 8 backspace,
    // 126 clear, 27 Esc, 13 Enter, 127 HEX toggle redraw); other codes are ignored.
    void PressKey(int code);

    enum class EntryState { Untouched, Edited, Rejected };
    QString EntryText() const;
    QString RangeText() const;
    EntryState State() const { return state_; }
    bool HexMode() const;
    bool MinusEnabled() const;
    bool DecimalKeyEnabled() const;
    bool HexKeyEnabled() const;
    int MaxLength() const { return maxLength_; }
    // Set when a key closed the pad (OK or Cancel) while it was not shown modally.
    int Outcome() const { return outcome_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString fmt(double v) const;
    QString initialHex() const;
    void setEntry(const QString& text, EntryState state);
    void enter();
    void redrawHex();
    void finish(int result);

    std::unique_ptr<Ui::TAKeyN> ui;
    FKEYRANGE range_{};
    QString initial_;
    QString formats_[6];
    int maxLength_ = 0;
    bool hex_ = false;
    QChar separator_ = '.';
    EntryState state_ = EntryState::Untouched;
    int outcome_ = -1;
};

extern TAKeyN* AKeyN;
