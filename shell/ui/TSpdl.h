// The spindle marker image of the work monitor windows: an image control of its own class so
// that those windows can tell markers from their other images.
#pragma once

#include <QLabel>

class TSpdl : public QLabel {
    Q_OBJECT
public:
    explicit TSpdl(QWidget* owner = nullptr) : QLabel(owner) { setProperty("vclClass", "TSpdl"); }
    ~TSpdl() override = default;
};
