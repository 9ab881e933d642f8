#include "shell/TDBase.h"

TDBase* DBase = nullptr;

TDBase::TDBase() {}

TDBase::~TDBase() {}
