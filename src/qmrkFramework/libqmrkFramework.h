// The object behind the C entries: the bundle's contents path and a check, when it is built, that
// "style.xml" loads. Its failure is only reported (a warning of "vx.framework"); nothing stops.
#pragma once

#include <string>
#include <tinyxml.h>

class libqmrkFramework
{
public:
    libqmrkFramework();

    const std::string& contentsPath() const { return m_contentsPath; }
    bool styleLoaded() const { return m_styleLoaded; }

private:
    std::string m_contentsPath;
    TiXmlDocument m_style;
    bool m_styleLoaded = false;
};
