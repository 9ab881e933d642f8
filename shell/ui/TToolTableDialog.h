// The open dialog of the tool tables: the window behind TDBase::SelectToolTableEntry, which
// the main window installs as TDBase::ToolTableChooser.
#pragma once

#include <filesystem>

class TToolTableDialog {
public:
    // Shows the dialog modally over the active window, starting in folder, offering the tool
    // table files (*.tlst); true with an existing file chosen, false when cancelled.
    static bool Choose(const std::filesystem::path& folder, std::filesystem::path& chosen);
    // Makes Choose the tool table dialog of TDBase unless one is installed already.
    static void Install();
};
