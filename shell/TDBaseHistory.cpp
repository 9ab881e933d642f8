// TDBase: the operation history OperationHistory.txt.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "platform/DateTime.h"
#include "platform/Home.h"
#include "shell/TDBase.h"

namespace {

const char* const kHistory = "OperationHistory.txt";

enum class LoadResult { Loaded, Missing, Unreadable };

// The lines of a text file (CR LF or LF ends).
LoadResult loadLines(const std::filesystem::path& path, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        struct stat st;
        return (::stat(path.c_str(), &st) != 0 && errno == ENOENT) ? LoadResult::Missing
                                                                   : LoadResult::Unreadable;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (in.bad()) return LoadResult::Unreadable;
    return LoadResult::Loaded;
}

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

// The text of key in section of a text table (sections match without regard to case, keys
// exactly); "" when missing.
std::string tableText(const std::filesystem::path& path, const std::string& section,
                      const std::string& key) {
    std::vector<std::string> lines;
    if (loadLines(path, lines) != LoadResult::Loaded) return "";
    bool inSection = false;
    for (auto& l : lines) {
        if (!l.empty() && l[0] == '[') {
            size_t close = l.find(']');
            std::string name =
                l.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            inSection = strcasecmp(name.c_str(), section.c_str()) == 0;
            continue;
        }
        if (!inSection) continue;
        size_t eq = l.find('=');
        if (eq != std::string::npos && l.compare(0, eq, key) == 0 && eq == key.size())
            return l.substr(eq + 1);
    }
    return "";
}

}  // namespace

void TDBase::AddOperationHistory(const std::string& caption, int unit, const std::string& code) {
    if (!OperationHistoryOn) return;
    std::string action = tableText(home::file("Language.zls"), "DBase", code);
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
