/*
 * Lists, hides, moves and deletes the files of the file manager, treating a result database and
 * its SQLite companion files as one unit. MoveNoReplace and Delete first have the path released
 * through resultfiles, then work on the main file and its companions. Hiding is purely a matter of
 * the name: ToggledPath only computes the new path. InUse compares a path with the open walks and
 * with the files that collecting may write to.
 */
#include "results/TFileManage.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/DateTime.h"
#include "platform/ResultFileRelease.h"
#include "results/TMdb.h"

namespace fs = std::filesystem;

namespace {

// rename() that fails with EEXIST instead of replacing the target.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kNoReplace) == 0)
        return true;
    // ENOSYS means the kernel lacks the call and EINVAL that the file system does not take the
    // flag; only these two go on to the hard link. Every other error, EEXIST included, is final.
    if (errno != ENOSYS && errno != EINVAL) return false;
#endif
    // Without renameat2: a hard link fails when the target exists; then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    // If the old name cannot be removed, the new link is taken back, so the file does not stay
    // under two names.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

bool exists(const std::string& p) {
    std::error_code ec;
    // symlink_status does not follow the link, so a link whose target is missing still counts as
    // an existing name.
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

bool TFileManage::IsHidden(const std::string& name) {
    return !name.empty() && name.back() == '_';
}

bool TFileManage::ValidName(const std::string& text) {
    if (text.empty() || text == "." || text == "..") return false;
    // The length 3 is passed because the literal contains a zero character, which would otherwise
    // end the set after the two slashes.
    return text.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool TFileManage::IsResultFile(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".mdb" || ext == ".mdb_";
}

std::vector<TSearchRec> TFileManage::List(const fs::path& folder, const std::string& extension) {
    std::vector<TSearchRec> out;
    for (const std::string& pattern : {"*." + extension, "*." + extension + "_"})
        for (TSearchRec& r : TDBase::FindFiles(folder / pattern))
            if (!r.Directory) out.push_back(std::move(r));
    std::sort(out.begin(), out.end(),
              [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
    return out;
}

std::vector<std::string> TFileManage::SubFolders(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // An error while opening or advancing ends the loop, and the names found up to then are
    // returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !it->is_directory(e2)) continue;
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string TFileManage::ToggledPath(const std::string& path, int mode) {
    const fs::path p(path);
    const std::string ext = p.extension().string();
    if (mode == 1 && IsHidden(ext))
        return fs::path(p).replace_extension(ext.substr(0, ext.size() - 1)).string();
    if (mode == 2 && !IsHidden(ext)) return fs::path(p).replace_extension(ext + "_").string();
    return path;
}

bool TFileManage::MoveNoReplace(const std::string& from, const std::string& to) {
    const bool result = IsResultFile(from);
    if (result)
        for (const std::string& c : TMdb::CompanionFiles(to))
            if (exists(c)) return false;  // a journal of another file would be taken over
    // The writer that keeps the file open lets it go before it changes its name.
    if (result) resultfiles::Release(from);
    if (!renameNoReplace(from, to)) return false;
    // The -wal file can hold committed transactions that are not yet in the main file, so it has
    // to follow the new name. The lists are paired by position, which relies on CompanionFiles
    // giving the same order for both paths.
    if (result) {
        const auto a = TMdb::CompanionFiles(from), b = TMdb::CompanionFiles(to);
        for (size_t i = 0; i < a.size(); ++i)
            if (exists(a[i])) renameNoReplace(a[i], b[i]);
    }
    return true;
}

bool TFileManage::Delete(const std::string& path) {
    if (IsResultFile(path)) {
        resultfiles::Release(path);
        return TMdb::DeleteDatabaseFiles(path);
    }
    std::error_code ec;
    fs::remove(path, ec);
    // The outcome is judged by the name being gone, so a file that was already missing counts as
    // deleted.
    return !exists(path);
}

bool TFileManage::SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    // equivalent needs existing files; for a path not there yet the spellings are compared, so
    // "/d/./x.mdb" matches "/d/x.mdb".
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

bool TFileManage::InUse(const std::string& path, bool collecting) {
    for (const std::string& walked : TMdb::WalkedFiles())
        if (SameFile(walked, path)) return true;
    if (!collecting || !DBase) return false;
    const double now = datetime::now();
    std::vector<double> days = {now};
    const FFOLDER& f = DBase->FolderSetting;
    // The comparison includes the whole hour: with FileUpdateTime 6, yesterday's file still counts
    // at 06:59 and no longer at 07:00.
    if (f.FileUpdateCheck && datetime::decode(now).hour <= f.FileUpdateTime)
        days.push_back(now - 1);
    for (double d : days) {
        const std::string file =
            DBase->DataFolder() + DBase->FormatDateTime(DBase->FileDateFormat, d) + "-GX.mdb";
        if (SameFile(file, path)) return true;
    }
    return false;
}
