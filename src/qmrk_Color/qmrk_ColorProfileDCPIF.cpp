/*
 * Builds the camera-profile list afresh on each call: getDcpProfileList takes the folder from
 * dcpProfileBasePath, scans it and hands each file to the platform class's sorted insert.
 */
#include "qmrk_ColorProfileDCPIF.h"

#include "qmrk_ColorProfile_OSX.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFileInfo>

QString qmrk_ColorProfileDCPIF::dcpProfileBasePath()
{
    const QString folder = vx_platform::cameraProfileFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/');
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfileDCPIF::getDcpProfileList()
{
    ProfileList list;
    const QString folder = dcpProfileBasePath();
    // This must stop here, because QDir takes an empty path as the current folder.
    if (folder.isEmpty())
        return list;
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.dcp")});
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name);
    for (const QFileInfo& info : dir.entryInfoList())  // name filters ignore letter case by default
        qmrk_ColorProfile_OSX::insertSorted(list, ProfileListEntry(info.completeBaseName(), info.absoluteFilePath()));
    return list;
}
