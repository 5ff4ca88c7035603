#include "libqmrkFramework.h"

#include <cstdio>

#include "qmrkPaths.h"

libqmrkFramework::libqmrkFramework() : m_contentsPath(qmrkContentsPath().toStdString())
{
    // The bundle's two places of style.xml are one folder here.
    const std::string path = qmrkResourcesPath().toStdString() + "/style.xml";
    m_styleLoaded = m_style.LoadFile(path.c_str());
    if (!m_styleLoaded)
        std::fprintf(stderr, "Could not load 'style.xml'. Error='%s'. Exiting.\n", m_style.ErrorDesc());
}
