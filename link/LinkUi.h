// What the controller link asks of the user interface: numbered warnings, the wait dialog with
// its two progress bars and Cancel button, keeping the GUI alive between long steps, and
// window captions for operation-history lines. The link itself is free of any GUI; the application
// installs its implementation with SetLinkUi. The default does nothing: no message, never
// cancelled.
#pragma once

#include <string>

class TLinkUi {
public:
    virtual ~TLinkUi() = default;

    // A numbered warning of the message table (e.g. 6 "no answer", 137 "unit type").
    virtual void ShowWarning(int /*message*/) {}
    // The same with a detail text after the message (the lines or values it is about).
    virtual void ShowWarningDetail(int message, const std::string& /*detail*/) {
        ShowWarning(message);
    }

    // The wait dialog owned by owner (a window); bar 1 or 2.
    virtual void WaitOpen(void* /*owner*/, bool /*secondBar*/, int /*firstMax*/) {}
    virtual void WaitSetMax(int /*bar*/, int /*max*/) {}
    virtual void WaitStep(int /*bar*/) {}
    virtual bool WaitCancelled() { return false; }
    virtual void WaitClose() {}
    // Brackets the writing of one unit that a stop in its middle would leave inconsistent (a
    // restore, a program transmit). A stop the program asks for meanwhile (a window's close,
    // a signal) is held until the unit is written; the Cancel button is not held back.
    virtual void WritingUnit(bool /*on*/) {}

    // Lets the GUI process its pending messages.
    virtual void ProcessMessages() {}

    // True when the calling thread is the window thread of an interface that keeps its
    // windows alive during a transfer: while the transfer waits for its unit (the answer, or
    // a poll still holding the channel) it calls ProcessMessages about every 5 ms. A transfer
    // asked for from inside that processing is refused (false).
    virtual bool ProcessesDuringTransfers() { return false; }

    // The caption of a window, for operation-history lines ("" when unknown).
    virtual std::string WindowCaption(void* /*window*/) { return std::string(); }
};

// The installed interface (the headless default when none is installed).
TLinkUi& LinkUi();
// Installs ui (not owned); nullptr restores the headless default.
void SetLinkUi(TLinkUi* ui);
