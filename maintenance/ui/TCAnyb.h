// "Anybus" (global CAnyb): one unit's fieldbus module settings: device type, type selection
// (wire or Anybus), extension mode, the module's addresses, communication check and station
// name. Receive empties the named fields when it fails; Transmit checks the software version
// for the static modes (10244 or later, else warning 162), asks question 2, always sends the
// stop signal as 0 and writes one operation-history line whatever the outcome.
#pragma once

#include <QWidget>
#include <memory>

#include "link/AnybusSettingsBlock.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCAnyb;
}
class QLineEdit;

class TCAnyb : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 6070;
    static constexpr int kVersionMessage = 162;
    static constexpr int kStaticVersion = 10244;

    explicit TCAnyb(QWidget* owner);
    ~TCAnyb() override;

    int Unit() const;
    bool Receive();
    void Transmit();
    // The record the controls describe (stop signal 0).
    AnybusSettings Settings() const;
    // The octet edit of group "IP", "SM" or "GW", k 1 to 4.
    QLineEdit* Octet(const char* group, int k) const;

private:
    void show(const AnybusSettings& s);
    void clearNamed();

    std::unique_ptr<Ui::TCAnyb> ui;
    TFeatureFrame frame_;
};

extern TCAnyb* CAnyb;
