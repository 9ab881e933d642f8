// TDBase: the operation history OperationHistory.txt.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/DateTime.h"
#include "platform/Home.h"
#include "shell/TDBase.h"

namespace {

const char* const kHistory = "OperationHistory.txt";

// A field of a history line: control characters would break the line, so they become blanks;
// a quote is doubled, so that the field reads back whole.
std::string oneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        if ((unsigned char)c < 32) c = ' ';
        if (c == '"') out += '"';
        out += c;
    }
    return out;
}

// The texts of section of a text table (sections match without regard to case, keys exactly;
// the first of a key counts), read again only when the file changes: every history line looks
// its action text up here, so an operation on 32 units does not read the table 32 times.
class SectionTexts {
public:
    explicit SectionTexts(std::string section) : section_(std::move(section)) {}

    // The text of key in the table at path; "" when missing.
    std::string Text(const std::filesystem::path& path, const std::string& key) {
        struct stat st {};
        const bool exists = ::stat(path.c_str(), &st) == 0;
        std::lock_guard<std::mutex> lock(mutex_);
        const bool same = exists == exists_ && path == path_ && st.st_ino == ino_ &&
                          st.st_size == size_ && st.st_mtim.tv_sec == mtime_.tv_sec &&
                          st.st_mtim.tv_nsec == mtime_.tv_nsec;
        if (!same || !loaded_) load(path, exists, st);
        auto it = texts_.find(key);
        return it == texts_.end() ? std::string() : it->second;
    }

private:
    void load(const std::filesystem::path& path, bool exists, const struct stat& st) {
        texts_.clear();
        path_ = path;
        exists_ = exists;
        ino_ = st.st_ino;
        size_ = st.st_size;
        mtime_ = st.st_mtim;
        std::vector<std::string> lines;
        // A table that cannot be read now is read again at the next look.
        loaded_ = !exists || THistoryWriter::ReadLines(path, lines) == THistoryWriter::Load::Loaded;
        bool inSection = false;
        for (auto& l : lines) {
            if (!l.empty() && l[0] == '[') {
                size_t close = l.find(']');
                std::string name =
                    l.substr(1, close == std::string::npos ? std::string::npos : close - 1);
                inSection = strcasecmp(name.c_str(), section_.c_str()) == 0;
                continue;
            }
            if (!inSection) continue;
            size_t eq = l.find('=');
            if (eq != std::string::npos) texts_.emplace(l.substr(0, eq), l.substr(eq + 1));
        }
    }

    const std::string section_;
    std::mutex mutex_;
    bool loaded_ = false;
    bool exists_ = false;
    std::filesystem::path path_;
    ino_t ino_ = 0;
    off_t size_ = 0;
    timespec mtime_{};
    std::map<std::string, std::string> texts_;
};

}  // namespace

void TDBase::AddOperationHistory(const std::string& caption, int unit, const std::string& code) {
    if (!OperationHistoryOn) return;
    static SectionTexts texts("DBase");
    std::string action = texts.Text(home::file("Language.zls"), code);
    if (action.empty()) action = code;

    char unitText[16];
    if (unit == 0)
        std::snprintf(unitText, sizeof unitText, "--");
    else
        std::snprintf(unitText, sizeof unitText, "%02d", unit);
    std::string line = "\"" + FormatDateTime("ddddd hh:nn:ss", datetime::now()) + "\",\"" +
                       oneLine(caption) + "\",\"" + unitText + "\",\"" + oneLine(action) + "\"";
    std::lock_guard<std::mutex> lock(historyMutex_);
    if (historyBatches_ > 0) {
        historyKept_.push_back(std::move(line));
        return;
    }
    WriteOperationHistory({std::move(line)});
}

void TDBase::WriteOperationHistory(std::vector<std::string> added) {
    // The writer appends them to the file in one durable replace, away from this thread; a
    // failed write keeps the file as it was and is reported by the writer.
    historyWriter_.Hand(home::file(kHistory), std::move(added));
}

void TDBase::BeginOperationHistory() {
    std::lock_guard<std::mutex> lock(historyMutex_);
    ++historyBatches_;
}

void TDBase::EndOperationHistory() {
    std::lock_guard<std::mutex> lock(historyMutex_);
    if (historyBatches_ == 0 || --historyBatches_ > 0 || historyKept_.empty()) return;
    std::vector<std::string> kept;
    kept.swap(historyKept_);
    WriteOperationHistory(std::move(kept));
}

TDBase::OperationHistoryBatch::OperationHistoryBatch() : store_(DBase) {
    if (store_) store_->BeginOperationHistory();
}

TDBase::OperationHistoryBatch::~OperationHistoryBatch() {
    // The store may have gone meanwhile (it wrote what it kept then).
    if (store_ && store_ == DBase) store_->EndOperationHistory();
}

bool TDBase::ReadOperationHistory(std::vector<std::string>& lines) {
    THistoryWriter::FlushAll();
    return THistoryWriter::ReadLines(home::file(kHistory), lines) == THistoryWriter::Load::Loaded;
}

void TDBase::FlushOperationHistory() {
    THistoryWriter::FlushAll();
}

std::string TDBase::TakeOperationHistoryFault() {
    historyWriter_.Flush();
    return historyWriter_.TakeFault();
}
