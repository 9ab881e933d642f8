// Registers the backup window (Maintenance > Backup, Tag 5030), battery reset (Tag 4040) and
// program clear (Tag 8100) with the main window.
#pragma once

void RegisterBackupWindows();
