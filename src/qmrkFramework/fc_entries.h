// The C entries through which the application reaches the framework services (splash, about,
// manual, support, update check). The first call of any entry creates the framework services.
#pragma once

extern "C" {
void fc_splashPanel();
void fc_aboutPanel(const char* libVersion);
void fc_helpPanel();
void fc_supportPanel(const char* libVersion);
void fc_updatePanel();
}
