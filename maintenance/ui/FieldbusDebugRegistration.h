// Menu registration of the fieldbus windows and the debug tools.
#pragma once

void RegisterFieldbusDebugWindows();
