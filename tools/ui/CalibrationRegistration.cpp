#include "tools/ui/CalibrationRegistration.h"

#include "tools/ui/CalibrationKit.h"
#include "tools/ui/TCTool.h"
#include "tools/ui/TCToolC.h"
#include "tools/ui/TCToolI.h"
#include "tools/ui/TCToolIEdit.h"
#include "tools/ui/TCToolN.h"

std::function<void(QDialog*)> RunCalibrationDialog = [](QDialog* d) { d->exec(); };

namespace {

const BackupImage* ImageFor(int tag) {
    return tag == 1000 && calkit::CurrentBackupImage ? calkit::CurrentBackupImage() : nullptr;
}

// Runs a window made into its global pointer; a window that is still open after the run (a
// test that only shows it) is left to its owner.
template <class W>
void Run(W*& global, W* window) {
    global = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    RunCalibrationDialog(window);
}

}  // namespace

void RegisterCalibrationWindows() {
    TCTool::OpenCalibration = [](TCTool* tool, int kind, int unit, int tag) {
        switch (kind) {
            case 0:
                Run(CToolC, new TCToolC(unit, tool, tag, ImageFor(tag)));
                break;
            case 1:
                Run(CToolI, new TCToolI(unit, tool, tag, ImageFor(tag)));
                break;
            case 2:
                Run(CToolN, new TCToolN(unit, tool));
                break;
            default:
                break;
        }
    };
    TCToolI::OpenEditor = [](int unit, QWidget* owner, int tag) {
        Run(CToolIEdit, new TCToolIEdit(unit, owner, tag, ImageFor(tag)));
    };
}
