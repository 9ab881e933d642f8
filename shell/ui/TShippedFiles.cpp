#include "shell/ui/TShippedFiles.h"

#include <QFile>

#include "platform/Home.h"

static void initShippedResources() {
    Q_INIT_RESOURCE(ShellData);
}

QStringList TShippedFiles::Names() {
    return {"Language.zls", "Message.zls", "ErrorCode.zls"};
}

QStringList TShippedFiles::InstallMissing() {
    initShippedResources();
    QStringList copied;
    for (const QString& name : Names()) {
        const QString target = QString::fromStdString(home::file(name.toStdString()).string());
        if (QFile::exists(target)) continue;
        if (QFile::copy(":/shipped/" + name, target)) {
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            copied << name;
        }
    }
    return copied;
}
