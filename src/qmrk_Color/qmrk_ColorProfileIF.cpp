// The factories' dispatch between ICC and camera profiles, and the colour-space helpers.

#include "qmrk_ColorProfileIF.h"

#include "qmrk_CameraProfileFactory.h"
#include "qmrk_ColorProfile.h"
#include "qmrk_ColorProfile_OSX.h"
#include "qmrk_ColorResource.h"

// Decides the profile family from the content alone, since bytes carry no file name. Everything
// that fails the camera test, an empty array included, goes to the ICC factory, which must accept
// or refuse it.
qmrk_ColorProfileIF* qmrk_ColorProfileIF::createProfile(const QByteArray& bytes)
{
    // A camera profile is a TIFF variant with the magic "IIRC"; four bytes alone are not one.
    if (bytes.size() > 4 && bytes.startsWith("IIRC"))
        return qmrk_createCameraProfile(bytes);
    return qmrk_ColorProfile::createProfile(bytes);
}

// Decides by the path's text without opening anything first. The order matters: the resource
// prefix is tested before the suffix, so a path below that prefix takes the ICC route even if it
// ends in ".dcp".
qmrk_ColorProfileIF* qmrk_ColorProfileIF::createProfile(const QString& path)
{
    // A path below this prefix is not opened as a file: qmrk_ColorResource turns it into a buffer,
    // and the ICC factory gets that buffer.
    if (path.startsWith(qmrk_ColorResource::cICCProfileBasePath, Qt::CaseSensitive))
        return qmrk_ColorProfile::createProfile(qmrk_ColorResource::ICCProfileBuffer(path));
    // The case counts: "a.dcp" matches, while "a.DCP" goes on to the ICC factory below.
    if (path.endsWith(QLatin1String(".dcp"), Qt::CaseSensitive))
        return qmrk_createCameraProfile(path);
    return qmrk_ColorProfile::createProfile(path);
}

qmrk_ColorProfileIF* qmrk_ColorProfileIF::createProfile(qmrk_ColorResourceIF::eICCProfile builtIn)
{
    // Built-in profiles skip the magic test of the byte overload and are handed to the ICC factory
    // directly.
    return qmrk_ColorProfile::createProfile(qmrk_ColorResource::ICCProfileBuffer(builtIn));
}

qmrk_ColorProfileIF* qmrk_ColorProfileIF::createProfile(const qmrk_ColorProfileIF& other)
{
    // The copy has to be made by the family of the source. The copy constructor of
    // qmrk_ColorProfile_OSX takes only its own kind and stays empty for another, so a camera
    // profile sent that way would give null.
    if (other.isDCP())
        return qmrk_createCameraProfile(other);
    return qmrk_ColorProfile::createProfile(other);
}

// The five named factories all end in the overload for built-in profiles, so they share its result
// rule: the caller owns what comes back and must test it for null.
qmrk_ColorProfileIF* qmrk_ColorProfileIF::createLabProfile() { return createProfile(qmrk_ColorResourceIF::eLab); }
qmrk_ColorProfileIF* qmrk_ColorProfileIF::createXYZProfile() { return createProfile(qmrk_ColorResourceIF::eXYZ); }
qmrk_ColorProfileIF* qmrk_ColorProfileIF::createAdobeRGBProfile() { return createProfile(qmrk_ColorResourceIF::eAdobeRGB); }
qmrk_ColorProfileIF* qmrk_ColorProfileIF::createSRGBProfile() { return createProfile(qmrk_ColorResourceIF::eSRGB); }
qmrk_ColorProfileIF* qmrk_ColorProfileIF::createZentaRGBProfile() { return createProfile(qmrk_ColorResourceIF::eZentaRGB); }

qmrk_ColorProfileIF* qmrk_ColorProfileIF::createSysProfile()
{
    return qmrk_ColorProfile::createSysProfile();
}

qmrk_ColorProfileIF* qmrk_ColorProfileIF::createMonitorProfile(const QPoint& screenPoint)
{
    return qmrk_ColorProfile::createMonitorProfile(screenPoint);
}

qmrk_ColorProfileIF* qmrk_ColorProfileIF::createMonitorProfileFromId(uint displayId)
{
    return qmrk_ColorProfile::createMonitorProfileFromId(displayId);
}

// The out parameters pass through unchanged, so the ICC class alone decides what is written to
// them.
bool qmrk_ColorProfileIF::getSysProfile(uint deviceId, QString* path, int* status)
{
    return qmrk_ColorProfile::getSysProfile(deviceId, path, status);
}

bool qmrk_ColorProfileIF::setSysProfile(uint deviceId, QString path, int* status)
{
    return qmrk_ColorProfile::setSysProfile(deviceId, path, status);
}

QString qmrk_ColorProfileIF::profileBasePath(eProfileDomain domain)
{
    return qmrk_ColorProfile::profileBasePath(domain);
}

QString qmrk_ColorProfileIF::profileBasePath_qmrk(eProfileType type)
{
    return qmrk_ColorProfile::profileBasePath_qmrk(type);
}

QString qmrk_ColorProfileIF::profileFolder_qmrk(eProfileType type)
{
    return qmrk_ColorProfile_OSX::profileFolder_qmrk(type);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfileIF::getProfileList(const SignatureSet& classes,
                                                                     const SignatureSet& spaces)
{
    return qmrk_ColorProfile::getProfileList(classes, spaces);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfileIF::getInputProfileList(const SignatureSet& spaces)
{
    return qmrk_ColorProfile::getInputProfileList(spaces);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfileIF::getOutputProfileList(const SignatureSet& spaces)
{
    return qmrk_ColorProfile::getOutputProfileList(spaces);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfileIF::getColorSpaceProfileList(const SignatureSet& spaces)
{
    return qmrk_ColorProfile::getColorSpaceProfileList(spaces);
}

QString qmrk_ColorProfileIF::profileGenericRGBPath()
{
    return qmrk_ColorProfile::profileGenericRGBPath();
}

QString qmrk_ColorProfileIF::profileIsoCoatedCMYKPath()
{
    return qmrk_ColorProfile::profileIsoCoatedCMYKPath();
}

// True for the nCLR signatures from five channels up and for MCH5 to MCH8. 2CLR, 3CLR and 4CLR are
// not listed and give false, as do RGB and CMYK.
bool qmrk_ColorProfileIF::isMultiChannelSpace(quint32 space)
{
    switch (space) {
    case eColorSpace_5CLR: case eColorSpace_6CLR: case eColorSpace_7CLR: case eColorSpace_8CLR:
    case eColorSpace_9CLR: case eColorSpace_ACLR: case eColorSpace_BCLR: case eColorSpace_CCLR:
    case eColorSpace_DCLR: case eColorSpace_ECLR: case eColorSpace_FCLR:
    case eColorSpace_MCH5: case eColorSpace_MCH6: case eColorSpace_MCH7: case eColorSpace_MCH8:
        return true;
    default:
        return false;
    }
}

// For one channel and for 5 to 15 this undoes colorSpaceFromChannels(): 12 gives 'CCLR', and
// 'CCLR' gives 12 again.
int qmrk_ColorProfileIF::colorChannelsFromSpace(quint32 space)
{
    switch (space) {
    case eColorSpace_Gray: return 1;
    case eColorSpace_RGB: case eColorSpace_Lab: case eColorSpace_XYZ: case eColorSpace_CMY: return 3;
    case eColorSpace_CMYK: return 4;
    case eColorSpace_5CLR: case eColorSpace_MCH5: return 5;
    case eColorSpace_6CLR: case eColorSpace_MCH6: return 6;
    case eColorSpace_7CLR: case eColorSpace_MCH7: return 7;
    case eColorSpace_8CLR: case eColorSpace_MCH8: return 8;
    case eColorSpace_9CLR: return 9;
    case eColorSpace_ACLR: return 10;
    case eColorSpace_BCLR: return 11;
    case eColorSpace_CCLR: return 12;
    case eColorSpace_DCLR: return 13;
    case eColorSpace_ECLR: return 14;
    case eColorSpace_FCLR: return 15;
    // Zero means that no count is listed for the signature, as for Luv, HSV or 2CLR, so callers
    // must test for it before they divide or allocate by the result.
    default: return 0;
    }
}

namespace {

// '5CLR' .. '9CLR', 'ACLR' .. 'FCLR' for 5 .. 15 channels.
quint32 nColorSpace(int n)
{
    // The digit is hexadecimal in upper case: 9 gives '9', 10 gives 'A' and 15 gives 'A' + 5 =
    // 'F'. Callers keep n within 5 to 15.
    const char digit = n < 10 ? char('0' + n) : char('A' + n - 10);
    // The first character goes into the top byte, as in qmrk_sig(), so n = 5 gives 0x35434C52,
    // equal to eColorSpace_5CLR.
    return (quint32(quint8(digit)) << 24) | (quint32('C') << 16) | (quint32('L') << 8) | quint32('R');
}

} // namespace

qmrk_ColorProfileIF::eColorSpace qmrk_ColorProfileIF::colorSpaceFromChannels(int channels)
{
    if (channels == 1)
        return eColorSpace_Gray;
    // For 5 to 8 channels an MCH signature exists as well; this function answers with the CLR one,
    // and colorSpacesFromChannels() gives both.
    if (channels >= 5 && channels <= 15)
        return eColorSpace(nColorSpace(channels));
    return eColorSpace_None;  // 2 to 4 channels are ambiguous
}

QSet<quint32> qmrk_ColorProfileIF::colorSpacesFromChannels(int channels)
{
    if (channels == 1)
        return {eColorSpace_Gray};
    if (channels == 3)
        return {eColorSpace_XYZ, eColorSpace_Lab, eColorSpace_RGB, eColorSpace_CMY};
    if (channels == 4)
        return {eColorSpace_CMYK};
    // The digit of "MCH0" is the lowest byte of the number, so adding the count changes just that
    // character: 0x30 + 6 = 0x36 makes 'MCH6'. This holds up to 9; the range here ends at 8, the
    // last MCH signature of the enum.
    if (channels >= 5 && channels <= 8)
        return {nColorSpace(channels), qmrk_sig("MCH0") + quint32(channels)};
    if (channels >= 9 && channels <= 15)
        return {nColorSpace(channels)};
    // The set is not empty even for counts without a known space, such as 0, 2 or 16: it then
    // holds the blank signature.
    return {eColorSpace_None};
}

// The flag is dropped and no state is kept, so it makes no difference when or how often this is
// called.
void qmrk_ColorProfileIF::setOpenModeReadOnly(bool)
{
}

bool qmrk_ColorProfileIF::ShotWhite::operator==(const ShotWhite& o) const
{
    // The light and the neutral count only where their flags are set, so leftover numbers behind a
    // cleared flag do not make two shots differ. The flags are compared first, which is why
    // testing this object's flag is enough for both. The numbers are compared exactly, without a
    // tolerance.
    return std::equal(camera, camera + 3, o.camera) && std::equal(reference, reference + 3, o.reference)
           && hasLight == o.hasLight && (!hasLight || std::equal(light, light + 3, o.light))
           && hasNeutral == o.hasNeutral && (!hasNeutral || std::equal(neutral, neutral + 3, o.neutral))
           && std::equal(rawWhite, rawWhite + 3, o.rawWhite);
}
