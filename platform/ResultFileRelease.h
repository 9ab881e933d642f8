// Release of a result database before it is renamed, replaced, hidden or deleted.
// Whoever keeps a result database open for writing (the result pump keeps the day's file open
// between ticks) registers one release function here; whoever renames, replaces, hides or
// deletes a result database calls Release(path) first, so that no result goes into a renamed
// or unlinked file. The owner reopens the file by its name at its next write.
#pragma once

#include <functional>
#include <string>

namespace resultfiles {

// Called with the path about to change; it returns once no handle of the owner is open on it.
using ReleaseFn = std::function<void(const std::string& path)>;

// Sets the one release function (an empty function removes it).
void SetReleaseHook(ReleaseFn fn);

// Closes the owner's handle on path when it holds one; does nothing when no owner is set.
void Release(const std::string& path);

}  // namespace resultfiles
