/*
 * Turns a diagnostic file name into a path or a write stream in the private working folder,
 * converting with QFile between Qt strings and file-system encoding; a null name gives an empty
 * path or null stream.
 */
#include "PatchDiagnostics.h"

#include <QFile>
#include <QString>

#include "platform/PrivateTempFolder.h"

std::string PatchDiagnosticFolder()
{
    return QFile::encodeName(vx_platform::privateWorkFolder()).toStdString();
}

std::string PatchDiagnosticPath(const char* fileName)
{
    const std::string folder = PatchDiagnosticFolder();
    if (folder.empty() || !fileName || !*fileName) return {};
    return folder + "/" + fileName;
}

std::FILE* PatchDiagnosticOpen(const char* fileName)
{
    if (!fileName) return nullptr;
    return vx_platform::openPrivateStream(vx_platform::PrivateFolder::Working, QFile::decodeName(fileName),
                                          vx_platform::PrivateFile::Replace);
}
