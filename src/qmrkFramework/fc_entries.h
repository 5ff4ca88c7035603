// The C entries through which the application reaches the framework services. Text arguments are
// NUL-terminated Latin-1 (null reads as empty); texts returned are UTF-8, belong to the framework
// and stay valid until the same entry is called again. No entry reports failure. The first call of
// any entry builds the framework's objects; GUI thread only.
#pragma once

#include <functional>

class SplashScreen;

bool fc_initsys();
void fc_release();
// The splash picture, shown; it closes and frees itself (keep it in a QPointer). closedByUser is
// called when the user closes it, also while it is being shown.
SplashScreen* fc_splashPanel(const std::function<void()>& closedByUser = {});

extern "C" {
const char* fc_getAppContentPath();
const char* fc_getPrefsPath();
const char* fc_findStyleElement(const char* key);
const char* fc_findCustomElement(const char* fileName, const char* key);
const char* fc_getPrefsValue(const char* key, bool framework);
void fc_setPrefsValue(const char* key, const char* value, bool framework);
void fc_aboutPanel(const char* libVersion);
void fc_helpPanel();
void fc_supportPanel(const char* libVersion);
void fc_updatePanel();
}
