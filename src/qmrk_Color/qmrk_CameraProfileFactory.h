#pragma once
// How the profile factories reach the DNG camera-profile reader. Each returns a valid camera
// profile or null, and the caller owns it.

#include <QByteArray>
#include <QString>

class qmrk_ColorProfileIF;

qmrk_ColorProfileIF* qmrk_createCameraProfile(const QByteArray& bytes);
qmrk_ColorProfileIF* qmrk_createCameraProfile(const QString& path);
qmrk_ColorProfileIF* qmrk_createCameraProfile(const qmrk_ColorProfileIF& other);
