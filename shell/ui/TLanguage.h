// The language table Language.zls: translation of windows and single text lookups
// (global Language). Read once when created; a window or control without an entry keeps its
// built-in text.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>

class QObject;
class QWidget;

class TLanguage {
public:
    // Loads home::file("Language.zls").
    TLanguage();
    explicit TLanguage(const std::filesystem::path& file);

    // Applies the window's section (its objectName up to the first "_").
    void Translate(QWidget* window) const;
    // The value of the first line of the section that starts with key; def when missing/empty.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;

    static QString SectionOf(const QString& name);
    // Sets the charset (kept only as a property here) unless -1, the family unless empty and
    // the point size unless 0. No effect on objects that are not widgets.
    static void ApplyFont(QObject* control, const QString& name, int charset, int size);
    // The class name a component answers to in the table ("TLabel", "TStringGrid", ...): the
    // dynamic property "vclClass" when set, else derived from the Qt class.
    static QString ClassOf(const QObject* component);
    // Translates one component by its class with the value of its line.
    static void TranslateComponent(QObject* component, const QString& value);

    QString FontName = "Arial";
    int32_t FontSize = 12;
    uint8_t FontCharset = 0;

    // Every line of the table (for tests and other lookups).
    const QStringList& Lines() const { return lines_; }

private:
    void load(const std::filesystem::path& file);
    // Lines of the section (without its header); empty when missing.
    QStringList sectionLines(const QString& section, bool* found = nullptr) const;

    QStringList lines_;
};

extern TLanguage* Language;
