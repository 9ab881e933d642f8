// Reading printouts back in the window tests: the text of a PDF file (pdftotext) and its pages
// as PNG pictures (pdftoppm) for a person to look at.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>

namespace pdfsupport {

inline QString RunText(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return QString::fromStdString(out);
}

// The text of every page, in reading order; pages are separated by a form feed.
inline QString Text(const QString& pdf) {
    QString t = RunText("pdftotext -layout '" + pdf.toStdString() + "' - 2>/dev/null");
    // Ligatures read back as their letters.
    t.replace(QChar(0xFB01), "fi").replace(QChar(0xFB02), "fl");
    return t;
}

inline QStringList Pages(const QString& pdf) {
    QStringList pages = Text(pdf).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Writes prefix-1.png, prefix-2.png ... at 60 dpi; true when the tool ran.
inline bool Pictures(const QString& pdf, const QString& prefix) {
    const std::string cmd =
        "pdftoppm -r 60 -png '" + pdf.toStdString() + "' '" + prefix.toStdString() + "' 2>&1";
    return ::system(cmd.c_str()) == 0;
}

}  // namespace pdfsupport
