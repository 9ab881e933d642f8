// Registers the unit maintenance and settings windows with the main window by their menu Tags.
#pragma once

void RegisterUnitMaintenanceWindows();
