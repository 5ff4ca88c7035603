// The DNG camera-profile reader (qmrk_ColorProfileDCP) has not been built into this library yet:
// until it is, no camera profile opens and the factories hand back null, as for any data that
// make no valid profile.

#include "qmrk_CameraProfileFactory.h"

qmrk_ColorProfileIF* qmrk_createCameraProfile(const QByteArray&)
{
    return nullptr;
}

qmrk_ColorProfileIF* qmrk_createCameraProfile(const QString&)
{
    return nullptr;
}

qmrk_ColorProfileIF* qmrk_createCameraProfile(const qmrk_ColorProfileIF&)
{
    return nullptr;
}
