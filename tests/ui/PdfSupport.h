// Reading printouts back in the window tests: the text of a PDF file (pdftotext) and its pages
// as PNG pictures (pdftoppm) for a person to look at.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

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

// One printed word as pdftotext -bbox reads it back: page (from 1), the page's width and
// height and the word's box, all in points.
struct Word {
    int page = 0;
    double pageWidth = 0, pageHeight = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

inline std::vector<Word> Words(const QString& pdf) {
    const QString html = RunText("pdftotext -bbox '" + pdf.toStdString() + "' - 2>/dev/null");
    static const QRegularExpression tag(
        "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([-0-9.]+)\" "
        "yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    std::vector<Word> words;
    int page = 0;
    double width = 0, height = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0) {
            ++page;
            width = m.captured(1).toDouble();
            height = m.captured(2).toDouble();
            continue;
        }
        words.push_back({page, width, height, m.captured(3).toDouble(), m.captured(4).toDouble(),
                         m.captured(5).toDouble(), m.captured(6).toDouble(), m.captured(7)});
    }
    return words;
}

}  // namespace pdfsupport
