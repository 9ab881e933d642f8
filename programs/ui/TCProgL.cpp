/*
 * Builds TCProg with its second argument true, and clears CProgL on destruction only if it still
 * points here.
 */
#include "programs/ui/TCProgL.h"

TCProgL* CProgL = nullptr;

TCProgL::TCProgL(QWidget* owner) : TCProg(owner, true) {}

TCProgL::~TCProgL() {
    if (CProgL == this) CProgL = nullptr;
}
