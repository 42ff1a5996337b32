// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/filefolders.h"

#include "base/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane {

namespace {

QString key(const QString& kind)
{
    return QStringLiteral("LastFolder") + kind;
}

} // namespace

QString fileDialogFolder(const Settings& settings, const QString& kind)
{
    QString last = settings.value(key(kind));
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

void rememberFileDialogFolder(Settings& settings, const QString& kind, const QString& chosenFile)
{
    if (chosenFile.isEmpty()) {
        return;
    }
    settings.setValue(key(kind), QFileInfo(chosenFile).absolutePath());
    settings.sync();
}

} // namespace corvane
