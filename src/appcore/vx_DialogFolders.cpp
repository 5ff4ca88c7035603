/*
 * Chooses where a file dialog opens and keeps the last folder for each kind of file. remember
 * writes the settings key that startFolder later reads, both through settingsKey. Both also apply
 * usable, because a folder that was fine when stored may be gone by the next start.
 */
#include "vx_DialogFolders.h"

#include "PrivateTempFolder.h"
#include "UserFolders.h"
#include "vx_Settings.h"

#include <QDir>
#include <QFileInfo>

namespace vx_DialogFolders {

namespace {

// These keys are stored in users' settings, so renaming one forgets the folder kept under it.
const char* settingsKey(Kind kind)
{
    switch (kind) {
    case eShots:
        return "lastShotFolder";
    case eReports:
        return "lastReportFolder";
    case eReferences:
        break;
    }
    return "lastReferenceFolder";
}

// Whether folder is the private temporary folder or lies inside it (links resolved).
bool isInPrivateFolder(const QString& folder)
{
    const QString privateFolder = QFileInfo(vx_platform::privateTempFolder()).canonicalFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // A path that does not exist has an empty canonical form. Without this test an empty private
    // folder would leave "/" as the prefix below, and every absolute path would count as private.
    if (privateFolder.isEmpty() || canonical.isEmpty())
        return false;
    // The added slash keeps a sibling apart: "/tmp/ab" is not inside "/tmp/a".
    return canonical == privateFolder || canonical.startsWith(privateFolder + QLatin1Char('/'));
}

// A folder a dialog may start in: one that exists, outside the private temporary folder.
bool usable(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !isInPrivateFolder(folder);
}

} // namespace

bool kindFromName(const QString& name, Kind* kind)
{
    static const struct
    {
        const char* name;
        Kind kind;
    } kinds[] = {{"shots", eShots}, {"reports", eReports}, {"references", eReferences}};
    for (const auto& k : kinds)
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    // *kind is left untouched here.
    return false;
}

QString startFolder(Kind kind)
{
    const QString last = vx_Settings::instance()->value(QLatin1String(settingsKey(kind))).toString();
    const QString standard = kind == eShots ? vx_platform::picturesFolder() : vx_platform::documentsFolder();
    for (const QString& folder : {last, standard, vx_platform::homeFolder()})
        if (usable(folder))
            return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QString();
}

void remember(Kind kind, const QString& file)
{
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // A file need not exist yet: its parent folder is taken then.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (usable(folder))
        vx_Settings::instance()->setValue(QLatin1String(settingsKey(kind)), QDir::cleanPath(folder));
}

} // namespace vx_DialogFolders
