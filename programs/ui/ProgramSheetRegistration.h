// The program sheet behind the Easy prog wizard's Next: RegisterProgramSheet installs
// TCAuto::ProgramSheetHook, which makes the "Program seat" window (TCAutoP) from the wizard's
// record and tool type. OpenProgramSheet is that hook.
#pragma once

#include <QString>

class AutoCondition;
class TCAuto;
class TCAutoP;

void RegisterProgramSheet();

// An open sheet is shown and question 115 asked: unless Yes nothing happens (nullptr); on Yes
// it closes and is gone before the new one is made. The new sheet (an MDI child of the main
// window when there is one) copies the record at once and is freed with the wizard, without
// saving its settings on that road.
TCAutoP* OpenProgramSheet(TCAuto* wizard, const AutoCondition& condition, const QString& toolType);
