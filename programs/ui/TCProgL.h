// The "Program" window's second layout (form CProgL, global CProgL: the newest one): a wide
// window in which every column of the three grids is visible, so nothing scrolls sideways. It
// runs the first layout's editor and window code; it comes into being only through Change of
// a first-layout window. Tag 7 takes the chosen tool table record as it is.
#pragma once

#include "programs/ui/TCProg.h"

class TCProgL : public TCProg {
    Q_OBJECT
public:
    explicit TCProgL(QWidget* owner);
    ~TCProgL() override;
};

extern TCProgL* CProgL;
