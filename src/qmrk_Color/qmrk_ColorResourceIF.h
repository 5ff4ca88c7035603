#pragma once
// The five ICC profiles carried inside the program as Qt resources, so that the connection
// profiles of colour matching and the common RGB working spaces are always available.

#include <QByteArray>
#include <QString>

class qmrk_ColorResourceIF
{
public:
    enum eICCProfile { eLab = 0, eXYZ = 1, eAdobeRGB = 2, eSRGB = 3, eZentaRGB = 4 };

    // The resource path of a built-in profile; the resource folder alone for an unknown value.
    static QString ICCProfilePath(eICCProfile profile);
    // The bytes of a built-in profile; empty for an unknown value.
    static QByteArray ICCProfileBuffer(eICCProfile profile);
    // The bytes of a resource file below the built-in folder (letter case counts); empty otherwise.
    static QByteArray ICCProfileBuffer(const QString& path);
};
