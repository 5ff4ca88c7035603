#include "libqmrkFramework.h"
#include "vx_FrameworkLog.h"

#include <cstdio>

#include "qmrkPaths.h"

libqmrkFramework::libqmrkFramework() : m_contentsPath(qmrkContentsPath().toStdString())
{
    // The bundle's two places of style.xml are one folder here.
    const std::string path = qmrkResourcesPath().toStdString() + "/style.xml";
    m_styleLoaded = m_style.LoadFile(path.c_str());
    if (!m_styleLoaded)
        qCWarning(vxFramework, "Could not load 'style.xml'. Error='%s'. Exiting.", m_style.ErrorDesc());
}
