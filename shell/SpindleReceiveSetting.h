// The receive setting block belongs to the link; this name is kept for the store's users.
#pragma once

#include "link/SpindleReceiveSetting.h"
