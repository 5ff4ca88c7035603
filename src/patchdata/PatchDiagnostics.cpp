#include "PatchDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QString>

#include "ConfigIF.h"
#include "vx_Application.h"

std::string PatchDiagnosticFolder()
{
    QString folder = ConfigIF::instance()->mornelPath();
    if (folder.isEmpty()) folder = vx_Application::tempDirPath();
    if (folder.isEmpty()) return {};
    QDir dir(folder);
    if (!dir.exists()) {
        if (!QDir().mkpath(folder)) return {};
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QFile::encodeName(dir.absolutePath()).toStdString();
}

std::string PatchDiagnosticPath(const char* fileName)
{
    const std::string folder = PatchDiagnosticFolder();
    if (folder.empty() || !fileName || !*fileName) return {};
    return folder + "/" + fileName;
}
