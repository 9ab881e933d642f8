// The marker classes declared with the main window have no code of their own beyond their
// headers; this unit gives them a home in the library (their meta-objects).
#include "shell/ui/TSpdl.h"

#include "shell/ui/TFastLineSeriesEx.h"
