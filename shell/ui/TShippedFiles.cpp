/*
 * Fills gaps in the home folder from the resources built into the program and from the style's
 * standard pictures. One list of names drives both the check and the copying. CheckTables has to
 * run before InstallMissing: the first moves damaged tables out of the way, and the second copies
 * only where no file exists.
 */
#include "shell/ui/TShippedFiles.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QStyle>
#include <filesystem>

#include "platform/Home.h"
#include "shell/TTextTableCheck.h"

namespace {
// The menu icons, drawn from the platform style's standard pictures.
struct IconSource {
    const char* file;
    QStyle::StandardPixmap pixmap;
};
const IconSource kIcons[] = {
    {"collect.png", QStyle::SP_MediaPlay},
    {"communication.png", QStyle::SP_DriveNetIcon},
    {"tool.png", QStyle::SP_FileDialogListView},
    {"watch.png", QStyle::SP_BrowserReload},
    {"format.png", QStyle::SP_FileDialogDetailedView},
    {"numerical.png", QStyle::SP_FileDialogDetailedView},
    {"wave.png", QStyle::SP_MediaVolume},
    {"sensor.png", QStyle::SP_ComputerIcon},
    {"io.png", QStyle::SP_DriveHDIcon},
    {"status.png", QStyle::SP_MessageBoxInformation},
    {"viewer.png", QStyle::SP_FileDialogContentsView},
    {"viewerwave.png", QStyle::SP_FileDialogInfoView},
    {"program.png", QStyle::SP_FileIcon},
    {"execute.png", QStyle::SP_MediaSeekForward},
    {"filemanager.png", QStyle::SP_DirOpenIcon},
    {"joinfile.png", QStyle::SP_FileDialogNewFolder},
    {"revival.png", QStyle::SP_ArrowUp},
    {"dataconversion.png", QStyle::SP_FileDialogToParent},
    {"settingread.png", QStyle::SP_DialogOpenButton},
    {"settingwrite.png", QStyle::SP_DialogSaveButton},
    {"exit.png", QStyle::SP_DialogCancelButton},
    {"allclose.png", QStyle::SP_DialogCloseButton},
    {"allicon.png", QStyle::SP_TitleBarMinButton},
    {"help.png", QStyle::SP_DialogHelpButton},
};
}  // namespace

// Q_INIT_RESOURCE declares a function of its own and so cannot be used inside a namespace, which
// is why this stands outside the one above. Without the call, resources linked from a static
// library may not be registered, and the ":/shipped/" paths would not open.
static void initShippedResources() {
    Q_INIT_RESOURCE(ShellData);
}

// The order here is the order of checking, of copying and of the returned lists. A name needs a
// resource of the same name under ":/shipped/"; otherwise its copy fails and it is just absent
// from the result.
QStringList TShippedFiles::Names() {
    return {"Language.zls",
            "Message.zls",
            "ErrorCode.zls",
            "IconList.zin",
            "ProgramCheck.zls",
            "ToolCheck.zls",
            "WaveSelect.zls",
            "WaveSelect_s.zls",
            "ProgramCondition.zls",
            "Autoprog.zin",
            "BackupCheck.zls",
            "BackupException.zls",
            "AnybusMonitorList_Inp.zin",
            "AnybusMonitorList_Out.zin",
            "IOlist.zls",
            "MemoryControlItems.zls"};
}

QString TShippedFiles::ShippedPath(const QString& name) {
    initShippedResources();
    return ":/shipped/" + name;
}

QStringList TShippedFiles::CheckTables(std::vector<std::string>& problems) {
    initShippedResources();
    QStringList kept;
    for (const QString& name : Names()) {
        // The wave select tables and the backup exceptions name their own faults when read.
        if (name.startsWith("WaveSelect") || name == "BackupException.zls") continue;
        QFile shipped(":/shipped/" + name);
        const QByteArray bytes =
            shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
        // Starts as false for each file, so one table's outcome cannot carry over to the next.
        bool setAside = false;
        // A table is kept in the list when CheckFile returns true but setAside is still false: it
        // remains in the home folder, and InstallMissing will pass over it because the file
        // exists.
        if (TTextTableCheck::CheckFile(home::file(name.toStdString()), bytes.toStdString(),
                                       problems, &setAside) &&
            !setAside)
            kept << name;
    }
    return kept;
}

QStringList TShippedFiles::InstallMissing() {
    initShippedResources();
    QStringList copied;
    for (const QString& name : Names()) {
        const QString target = QString::fromStdString(home::file(name.toStdString()).string());
        // Only existence counts, not content, so a table the user has edited is never overwritten.
        if (QFile::exists(target)) continue;
        if (QFile::copy(":/shipped/" + name, target)) {
            // A file copied out of a resource comes out read-only; this gives the owner write
            // access, and the group and others read access.
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            copied << name;
        }
    }
    // The help page of Help > Help.
    {
        std::error_code ec;
        // With the error code the call does not throw. If the folder cannot be made, the copy
        // below fails and the page is not listed.
        std::filesystem::create_directories(home::dir() / "Help", ec);
        const QString target =
            QString::fromStdString((home::dir() / "Help" / "help.html").string());
        if (!QFile::exists(target) && QFile::copy(":/shipped/help.html", target)) {
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            copied << "Help/help.html";
        }
    }
    // The icon files named by the shipped IconList.zin, when the folder Icons lacks them.
    if (QApplication::instance() && QApplication::style()) {
        const std::filesystem::path icons = home::dir() / "Icons";
        std::error_code ec;
        std::filesystem::create_directories(icons, ec);
        for (const IconSource& i : kIcons) {
            const QString target = QString::fromStdString((icons / i.file).string());
            if (QFile::exists(target)) continue;
            // Pixmaps need a running QApplication, hence the test around this loop. A style may
            // have no picture for an entry; its pixmap is then null, and no file is written or
            // listed.
            const QPixmap pm = QApplication::style()->standardIcon(i.pixmap).pixmap(32, 32);
            if (!pm.isNull() && pm.save(target, "PNG")) copied << QString("Icons/") + i.file;
        }
    }
    return copied;
}
