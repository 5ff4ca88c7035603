#include "fc_entries.h"

#include "libqmrkFramework.h"
#include "qmrkFramework.h"

namespace {

libqmrkFramework* refToSelf = nullptr;

void ensureSystem()
{
    if (!refToSelf) refToSelf = new libqmrkFramework;
}

} // namespace

bool fc_initsys()
{
    delete refToSelf;
    refToSelf = new libqmrkFramework;
    return true;
}

void fc_release()
{
    delete refToSelf;
    refToSelf = nullptr;
}

const char* fc_getAppContentPath()
{
    ensureSystem();
    return qmrk_getAppContentPath();
}

const char* fc_getPrefsPath()
{
    ensureSystem();
    return qmrk_getPrefsPath();
}

const char* fc_findStyleElement(const char* key)
{
    ensureSystem();
    return qmrk_findStyleElement(key);
}

const char* fc_findCustomElement(const char* fileName, const char* key)
{
    ensureSystem();
    return qmrk_findCustomElement(key, fileName);
}

const char* fc_getPrefsValue(const char* key, bool framework)
{
    ensureSystem();
    return qmrk_getPrefsValue(key, framework);
}

void fc_setPrefsValue(const char* key, const char* value, bool framework)
{
    ensureSystem();
    qmrk_setPrefsValue(key, value, framework);
}

SplashScreen* fc_splashPanel(const std::function<void()>& closedByUser)
{
    ensureSystem();
    return qmrk_splashPanel(closedByUser);
}

void fc_aboutPanel(const char* libVersion)
{
    ensureSystem();
    qmrk_aboutPanel(libVersion);
}

void fc_helpPanel()
{
    ensureSystem();
    qmrk_showHelp();
}

void fc_supportPanel(const char* libVersion)
{
    ensureSystem();
    qmrk_showSupport(libVersion);
}

void fc_updatePanel()
{
    ensureSystem();
    qmrk_searchUpdate();
}
