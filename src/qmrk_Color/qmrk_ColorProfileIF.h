#pragma once
// The one abstract type through which the system handles colour profiles: ICC profiles and DNG
// camera profiles stand behind it. Callers obtain profiles only from the static factories here
// (a valid profile or null), query them through the virtual operations and delete them through
// this interface.

#include "qmrk_ColorResourceIF.h"
#include "ColorScience/IccSignature.h"
#include "ColorScience/qmrk_ColorimetryIF.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The ICC signature of four characters as a number, the first in the most significant byte.
constexpr quint32 qmrk_sig(const char (&s)[5]) { return iccSignature(s); }

class qmrk_ColorProfileIF
{
public:
    using xyzColor = qmrk_ColorimetryIF::xyzColor;

    enum eColorSpace : quint32 {
        eColorSpace_None = qmrk_sig("    "),
        eColorSpace_XYZ = qmrk_sig("XYZ "),
        eColorSpace_Lab = qmrk_sig("Lab "),
        eColorSpace_Luv = qmrk_sig("Luv "),
        eColorSpace_YCbCr = qmrk_sig("YCbr"),
        eColorSpace_Yxy = qmrk_sig("Yxy "),
        eColorSpace_RGB = qmrk_sig("RGB "),
        eColorSpace_Gray = qmrk_sig("GRAY"),
        eColorSpace_HSV = qmrk_sig("HSV "),
        eColorSpace_HLS = qmrk_sig("HLS "),
        eColorSpace_CMYK = qmrk_sig("CMYK"),
        eColorSpace_CMY = qmrk_sig("CMY "),
        eColorSpace_2CLR = qmrk_sig("2CLR"),
        eColorSpace_3CLR = qmrk_sig("3CLR"),
        eColorSpace_4CLR = qmrk_sig("4CLR"),
        eColorSpace_5CLR = qmrk_sig("5CLR"),
        eColorSpace_6CLR = qmrk_sig("6CLR"),
        eColorSpace_7CLR = qmrk_sig("7CLR"),
        eColorSpace_8CLR = qmrk_sig("8CLR"),
        eColorSpace_9CLR = qmrk_sig("9CLR"),
        eColorSpace_ACLR = qmrk_sig("ACLR"),
        eColorSpace_BCLR = qmrk_sig("BCLR"),
        eColorSpace_CCLR = qmrk_sig("CCLR"),
        eColorSpace_DCLR = qmrk_sig("DCLR"),
        eColorSpace_ECLR = qmrk_sig("ECLR"),
        eColorSpace_FCLR = qmrk_sig("FCLR"),
        eColorSpace_MCH5 = qmrk_sig("MCH5"),
        eColorSpace_MCH6 = qmrk_sig("MCH6"),
        eColorSpace_MCH7 = qmrk_sig("MCH7"),
        eColorSpace_MCH8 = qmrk_sig("MCH8"),
    };

    enum eProfileClass : quint32 {
        eProfileClass_None = qmrk_sig("    "),
        eProfileClass_Input = qmrk_sig("scnr"),
        eProfileClass_Display = qmrk_sig("mntr"),
        eProfileClass_Output = qmrk_sig("prtr"),
        eProfileClass_Link = qmrk_sig("link"),
        eProfileClass_Abstract = qmrk_sig("abst"),
        eProfileClass_ColorSpace = qmrk_sig("spac"),
        eProfileClass_NamedColor = qmrk_sig("nmcl"),
    };

    enum eTagID : quint32 {
        eTag_redColorant = qmrk_sig("rXYZ"),
        eTag_greenColorant = qmrk_sig("gXYZ"),
        eTag_blueColorant = qmrk_sig("bXYZ"),
        eTag_redTRC = qmrk_sig("rTRC"),
        eTag_greenTRC = qmrk_sig("gTRC"),
        eTag_blueTRC = qmrk_sig("bTRC"),
        eTag_grayTRC = qmrk_sig("kTRC"),
        eTag_mediaWhitePoint = qmrk_sig("wtpt"),
        eTag_mediaBlackPoint = qmrk_sig("bkpt"),
        eTag_luminance = qmrk_sig("lumi"),
        eTag_chromaticAdaptation = qmrk_sig("chad"),
        eTag_profileDescription = qmrk_sig("desc"),
        eTag_copyright = qmrk_sig("cprt"),
        // The maker's private text tags.
        eTag_Exif = qmrk_sig("Exif"),
        eTag_wofl = qmrk_sig("wofl"),
        eTag_targ = qmrk_sig("targ"),
    };

    enum eProfileDomain { eDomain_User = 0, eDomain_Local = 1, eDomain_System = 2 };

    // The maker's profile folders below the user's ICC folder.
    enum eProfileType {
        eType_Base = 0, eType_Monitor = 1, eType_Camera = 2, eType_Scanner = 3, eType_Printer = 4,
        eType_ColorSpace = 5
    };

    // One entry of a profile list: what the list shows, and the absolute file path.
    struct ProfileListEntry
    {
        ProfileListEntry() = default;
        ProfileListEntry(const QString& n, const QString& p) : name(n), path(p) {}
        QString name;
        QString path;
        bool operator==(const ProfileListEntry& o) const { return name == o.name && path == o.path; }
    };
    using ProfileList = QList<ProfileListEntry>;
    using SignatureSet = QSet<quint32>;

    virtual ~qmrk_ColorProfileIF() = default;

    virtual bool isDCP() const = 0;
    virtual int lightSource1() const = 0;
    virtual int lightSource2() const = 0;
    virtual QByteArray privateData() const = 0;
    virtual double temperature() const = 0;
    virtual void setTemperature(double kelvin) = 0;
    // The exposure, in EV from the shot's own, at which a camera profile renders (a raw
    // converter's exposure setting); copies keep it. Other profiles have none: 0, no effect.
    virtual double exposure() const { return 0.0; }
    virtual void setExposure(double) {}
    // The shot a camera profile renders, as far as its white balance goes. A raw converter
    // balances a shot on the camera's response to its light (the as-shot neutral its raw file
    // records), not on the light the profile is tagged with (the nearest standard light to the one
    // it was made for). The profile takes that neutral where the file gives one (neutral, in the
    // same camera values as camera); else it estimates it from the chart's white patch as the fit
    // does: the patch's camera values (full scale 1), its reference (XYZ seen under the light and
    // adapted to D50, Y = 1 for the perfect white) and the light's white (XYZ, Y = 1; none: the
    // light of the profile's temperature). Copies keep it; null clears it, and the profile then
    // takes the camera's neutral under the light of its temperature. Other profiles have none.
    struct ShotWhite
    {
        double camera[3] = {};
        double reference[3] = {};
        bool hasLight = false;
        double light[3] = {};
        bool hasNeutral = false;
        double neutral[3] = {};
        // The camera values at which each channel is at the shot's raw white level: where the
        // decode put that level, over the top of the scale (1 where it is the top).
        double rawWhite[3] = {1.0, 1.0, 1.0};
        bool operator==(const ShotWhite& o) const;
        bool operator!=(const ShotWhite& o) const { return !(*this == o); }
    };
    virtual bool shotWhite(ShotWhite&) const { return false; }
    virtual void setShotWhite(const ShotWhite*) {}
    virtual bool isValid() const = 0;
    virtual eColorSpace dataColorSpace() const = 0;
    virtual eColorSpace profileConnectionSpace() const = 0;
    virtual eProfileClass profileClass() const = 0;
    virtual QString description() const = 0;
    virtual QByteArray buffer() const = 0;
    virtual QString path() const = 0;
    virtual bool save(const QString& path) const = 0;
    virtual bool getColorants(double m[3][3]) const = 0;
    virtual bool getColorants(xyzColor* three) const = 0;
    virtual bool getColorants(xyzColor* r, xyzColor* g, xyzColor* b) const = 0;
    virtual bool getTRCs(std::vector<int> curves[3], double* gammas, bool* isGamma, bool* isLstar) const = 0;
    virtual bool getMatrixTag(eTagID tag, double m[3][3]) const = 0;
    virtual bool getTextTag(eTagID tag, QString& text) const = 0;
    virtual bool getXYZTag(eTagID tag, xyzColor& value, int* status) const = 0;
    virtual bool setXYZTag(eTagID tag, const xyzColor& value, int* status) = 0;
    virtual bool getTRCTag(eTagID tag, std::vector<int>& curve, double* gamma) const = 0;
    virtual bool setTRCTag(eTagID tag, double gamma) = 0;
    virtual bool getProfileTag(quint32 tag, quint32* size, void* data, int* status) const = 0;
    virtual bool setProfileTag(quint32 tag, quint32* size, void* data, int* status) = 0;

    // --- factories: a valid profile or null; the caller owns it ---
    static qmrk_ColorProfileIF* createProfile(const QByteArray& bytes);
    static qmrk_ColorProfileIF* createProfile(const QString& path);
    static qmrk_ColorProfileIF* createProfile(qmrk_ColorResourceIF::eICCProfile builtIn);
    static qmrk_ColorProfileIF* createProfile(const qmrk_ColorProfileIF& other);
    static qmrk_ColorProfileIF* createLabProfile();
    static qmrk_ColorProfileIF* createXYZProfile();
    static qmrk_ColorProfileIF* createAdobeRGBProfile();
    static qmrk_ColorProfileIF* createSRGBProfile();
    static qmrk_ColorProfileIF* createZentaRGBProfile();
    static qmrk_ColorProfileIF* createSysProfile();
    static qmrk_ColorProfileIF* createMonitorProfile(const QPoint& screenPoint);
    static qmrk_ColorProfileIF* createMonitorProfileFromId(uint displayId);
    static bool getSysProfile(uint deviceId, QString* path, int* status);
    static bool setSysProfile(uint deviceId, QString path, int* status);

    // --- folders and lists ---
    static QString profileBasePath(eProfileDomain domain);
    // The maker's folder of that type below the user's profile folder, with a trailing "/"; empty
    // when it does not exist.
    static QString profileBasePath_qmrk(eProfileType type);
    // The same folder whether or not it exists yet (writers create it); empty only when the user's
    // profile folder cannot be named.
    static QString profileFolder_qmrk(eProfileType type);
    static ProfileList getProfileList(const SignatureSet& classes, const SignatureSet& spaces);
    static ProfileList getInputProfileList(const SignatureSet& spaces);
    static ProfileList getOutputProfileList(const SignatureSet& spaces);
    static ProfileList getColorSpaceProfileList(const SignatureSet& spaces);
    static QString profileGenericRGBPath();
    static QString profileIsoCoatedCMYKPath();

    // --- colour-space helpers ---
    static bool isMultiChannelSpace(quint32 space);
    static int colorChannelsFromSpace(quint32 space);
    static eColorSpace colorSpaceFromChannels(int channels);
    static QSet<quint32> colorSpacesFromChannels(int channels);

    // Kept for the start-up routine; opening profiles never writes to them.
    static void setOpenModeReadOnly(bool readOnly);
};
