// The common frame of the tool and maintenance windows. A window makes one TFeatureFrame over
// itself and hands it its pieces; the frame then does what every such window does alike:
//
// - settings in its section of "Forms.zin" (the window's Name): the position (saved only in
//   the normal state), the spindle combo's SpindleIndex (an index with no item leaves nothing
//   selected) and the window's own keys, loaded once at the first showing and saved on close;
// - the spindle combo: "01" to "32" ("%2.2d"), with an optional "Select" or "ALL" before them
//   and the numbers as the items' data;
// - read-only numeric edits that open the number pad on a click or on Enter, with the entry of
//   the window's FKEYRANGE table at the edit's Tag;
// - Transmit / Write / Clear buttons shown at the first showing only at the "All operations"
//   user level;
// - the confirm-run-report-log routine of a transmit (question, information 8 or warning 6,
//   one operation-history line in either case);
// - poll timers stopped while their tick runs; Escape closing the window where asked;
// - a close put off while the window is busy (a loop over units), done when it ends;
// - registration of the window with the main window by its menu Tag.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/FKeyRange.h"
#include "shell/ui/TWindowLife.h"

class IniFile;
class QComboBox;
class QLineEdit;
class QTimer;
class QWidget;
class TMain;

class TFeatureFrame : public QObject {
    Q_OBJECT
public:
    // section: the window's Name (its section of "Forms.zin").
    TFeatureFrame(QWidget* window, std::string section);

    const std::string& Section() const { return section_; }
    QWidget* Window() const { return window_; }

    // --- spindle choice ---
    enum class FirstItem { None, Select, All };
    // Fills the combo with the optional first item and "01" to "32"; with itemNumbers each
    // number item carries its number as its data.
    static void FillSpindles(QComboBox* box, FirstItem first = FirstItem::None,
                             bool itemNumbers = false);
    // The unit behind the combo's choice: the item's data when it has a number, else the text
    // as an integer (0 for "Select", "ALL" or no choice).
    static int SpindleNumber(const QComboBox* box);
    // The combo whose item index is kept as SpindleIndex, or under the key given (default
    // index defaultIndex).
    void SetSpindleCombo(QComboBox* box, int defaultIndex = 0, std::string key = "SpindleIndex");
    // When set, SpindleIndex is saved only when it answers true for the current index.
    std::function<bool(int)> SaveSpindleIndexWhen;

    // --- settings ---
    // The window's own keys: mode 0 loads, 1 saves.
    std::function<void(IniFile&, int mode)> OwnSettings;
    // Loads (0) or saves (1) the section.
    void Settings(int mode);
    // True once the first showing has loaded the settings.
    bool Loaded() const { return loaded_; }

    // --- buttons by user level ---
    // Shown at the first showing only at the "All operations" level, hidden otherwise.
    void SetRestrictedButtons(std::vector<QWidget*> buttons);

    // --- number pad ---
    void SetRanges(const FKEYRANGE* table, int count);
    // The edit opens the pad on a click and on Enter; its "Tag" property indexes the table.
    void AddNumberEdit(QLineEdit* edit);
    // Changes the entry before the pad opens (for titles taken from label captions).
    std::function<void(FKEYRANGE&, QLineEdit*)> AdjustRange;
    // Runs the pad for the edit; true when a value was entered (the edit then shows it).
    bool NumberPad(QLineEdit* edit);

    // --- transmit ---
    // Asks the question (Yes the default unless noDefault); true for Yes.
    static bool Confirm(int question, bool noDefault = false);
    // Information 8 or warning 6, then one operation-history line with the window's caption,
    // the unit and the action ("WOH_TRANSMIT", "WOH_CLEAR", ...).
    void Report(bool ok, int unit, const char* action = "WOH_TRANSMIT") const;
    // Confirm, then op and Report. False when answered No (nothing sent, nothing logged).
    bool Transmit(int unit, const std::function<bool()>& op, int question = 2,
                  bool noDefault = false, const char* action = "WOH_TRANSMIT");
    // The operation-history line alone.
    void History(int unit, const char* action = "WOH_TRANSMIT") const;

    // --- timers, keys, closing ---
    // Stops the timer, runs the tick, starts the timer again (when the window still lives).
    static void Poll(QTimer* timer, const std::function<void()>& tick);
    void SetEscapeCloses(bool on) { escapeCloses_ = on; }
    // While busy (an operation of the window runs) a close request is put off and the
    // operation asked to stop through StopBusy (a transfer under the link's wait dialog is
    // stopped by that dialog's own rule); EndBusy closes the window when one came.
    void BeginBusy();
    void EndBusy();
    std::function<void()> StopBusy;
    bool Busy() const { return busy_ > 0; }
    bool ClosePending() const { return closePending_ || TWindowLife::ClosePending(window_); }
    // Closes the window through its MDI frame.
    void Close();

    // Shows a window made by another window as a child of the main window (normal state, in
    // front); without a main window as a window of its own.
    static void ShowChild(QWidget* window);

    // --- registration ---
    // The window of the menu Tag made once into its global pointer as a child of the main
    // window.
    // before (optional) runs first at every menu click; false puts the command off.
    template <class W, class Make>
    static void Register(int tag, W*& global, Make make, std::function<bool()> before = {}) {
        registerWindow(
            tag, reinterpret_cast<QWidget**>(&global),
            [&global, make](TMain* main) {
                W* w = make(main);
                global = w;
                return static_cast<QWidget*>(w);
            },
            std::move(before));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void registerWindow(int tag, QWidget** global, std::function<QWidget*(TMain*)> make,
                               std::function<bool()> before);
    void firstShow();

    QWidget* window_;
    std::string section_;
    QPointer<QComboBox> spindles_;
    int spindleDefault_ = 0;
    std::string spindleKey_ = "SpindleIndex";
    std::vector<QPointer<QWidget>> restricted_;
    std::vector<FKEYRANGE> ranges_;
    bool loaded_ = false;
    bool escapeCloses_ = false;
    int busy_ = 0;
    bool closePending_ = false;
    std::unique_ptr<TWindowLife::Operation> operation_;
};
