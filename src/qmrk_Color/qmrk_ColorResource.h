#pragma once
// The built-in profiles' resource folder and the on-demand registration of the resource tree
// "qmrk_Color" (a static library's resources are registered only when something asks for them).

#include "qmrk_ColorResourceIF.h"

#include <atomic>

class qmrk_ColorResource
{
public:
    // ":/qmrk_Color/Resources/ICC Profiles/"
    static const QString cICCProfileBasePath;

    static QString ICCProfilePath(qmrk_ColorResourceIF::eICCProfile profile);
    static QByteArray ICCProfileBuffer(qmrk_ColorResourceIF::eICCProfile profile);
    static QByteArray ICCProfileBuffer(const QString& path);
    // Registers the resource tree once.
    static void initIfNeeded();

private:
    static std::atomic<bool> sRegistered;
};
