// The introduction switch and the menu actions of the window's own menu bar.

#include "vexaQt.h"

#include "vx_Application.h"
#include "vx_Settings.h"

void vexaQt::showIntroMenuActivated(bool show) { emit setShowIntroMessage(show); }

bool vexaQt::isIntroEnabled() { return vx_Settings::instance()->showIntro(); }

void vexaQt::setEnabledIntro(bool show) { vx_Settings::instance()->setShowIntro(show); }

void vexaQt::menuAction_Preferences()
{
    if (m_application) m_application->catchActionPreferences();
}

void vexaQt::menuAction_switchIntro() { emit setShowIntroMessage(!vx_Settings::instance()->showIntro()); }

void vexaQt::menuAction_CheckForUpdates()
{
    if (m_application) m_application->catchActionUpdate();
}

void vexaQt::menuAction_Support()
{
    if (m_application) m_application->catchActionSupport();
}

void vexaQt::menuAction_About()
{
    if (m_application) m_application->catchActionAbout();
}
