/*
 * Works out private data, saved bytes, colorants and tone curves from virtual tag and byte reads
 * that a concrete profile class supplies. The three getColorants forms end in the one with
 * separate pointers, which does the tag reads. getTRCs first reads the three curves, then
 * separates stated gammas from tables and hands the tables to estimateGamma and isLstarTable.
 * Nothing is cached here between calls. The static functions pass their arguments and results
 * straight through.
 */
#include "qmrk_ColorProfile.h"

#include "LstarCurve.h"

#include "qmrk_ColorProfile_OSX.h"
#include "platform/FileBeside.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

QByteArray qmrk_ColorProfile::privateData() const
{
    // The same layout as a camera profile's private-data block: the maker's name, then tag name
    // and text pairs, joined by single NUL bytes.
    QList<QByteArray> parts{QByteArrayLiteral("Quellmarke")};
    const eTagID tags[] = {eTag_Exif, eTag_wofl, eTag_targ};
    const char* names[] = {"Exif", "wofl", "targ"};
    for (int i = 0; i < 3; ++i) {
        QString text;
        if (getTextTag(tags[i], text)) {
            // A tag that cannot be read drops both its name and its text, so what follows the
            // maker's name stays in pairs.
            parts << QByteArray(names[i]) << text.toUtf8();
        }
    }
    if (parts.size() == 1)
        return QByteArray();
    QByteArray joined;
    for (int i = 0; i < parts.size(); ++i) {
        // The separator goes before every part but the first, so the block has no closing NUL.
        // With only Exif present and the text "A" it is 10 + 1 + 4 + 1 + 1 = 17 bytes.
        if (i > 0)
            joined.append('\0');
        joined.append(parts[i]);
    }
    return joined;
}

bool qmrk_ColorProfile::save(const QString& destination) const
{
    if (destination.isEmpty())
        return false;
    // The bytes are taken in full before the destination is touched, and land by an atomic
    // rename: saving onto the profile's own file, or failing half-way, never loses a file.
    QByteArray bytes;
    const QString own = path();
    if (!own.isEmpty() && QFileInfo(own).isFile()) {
        QFile f(own);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bytes = f.readAll();
        // A short read would otherwise replace the destination with a truncated profile.
        if (bytes.size() != f.size())
            return false;
    } else {
        bytes = buffer();
    }
    if (bytes.isEmpty())
        return false;
    return vx_platform::isSaved(vx_platform::saveFileBeside(destination, bytes));
}

// A null pointer skips that colorant, so a caller may ask for one or two, and the skipped tag need
// not exist. A failed read stops the loop, and colorants read before it stay written.
bool qmrk_ColorProfile::getColorants(xyzColor* r, xyzColor* g, xyzColor* b) const
{
    xyzColor* out[3] = {r, g, b};
    const eTagID tags[3] = {eTag_redColorant, eTag_greenColorant, eTag_blueColorant};
    for (int i = 0; i < 3; ++i)
        if (out[i] && !getXYZTag(tags[i], *out[i], nullptr))
            return false;
    return true;
}

bool qmrk_ColorProfile::getColorants(xyzColor* three) const
{
    if (!three)
        return false;
    return getColorants(&three[0], &three[1], &three[2]);
}

bool qmrk_ColorProfile::getColorants(double m[3][3]) const
{
    if (!m)
        return false;
    // Reading into a local array keeps m unchanged when a tag is missing.
    xyzColor c[3];
    if (!getColorants(c))
        return false;
    // Columns are the colorants: the matrix takes linear RGB to XYZ.
    for (int j = 0; j < 3; ++j) {
        m[0][j] = c[j].X;
        m[1][j] = c[j].Y;
        m[2][j] = c[j].Z;
    }
    return true;
}

// The table {0, 16384, 65535} has one usable entry, x = 0.5 and y about 0.25, which gives -0.602 /
// -0.301 = 2.0.
double qmrk_ColorProfile::estimateGamma(const std::vector<int>& table)
{
    // For y = x^g on normalised coordinates, log y = g log x at every entry; the ratio of the
    // summed logarithms is g for any table length. Entries of 0 (log undefined) and the end
    // points (log 0 on both axes) carry no information.
    const size_t n = table.size();
    if (n < 3)
        return 0.0;
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    for (size_t j = 1; j + 1 < n; ++j) {
        const double y = table[j] / 65535.0;
        // A clipped inner entry at 65535 has log y = 0 but a non-zero log x, so counting it would
        // pull the estimate towards 0.
        if (y <= 0.0 || y >= 1.0)
            continue;
        sumX += std::log10(double(j) / double(n - 1));
        sumY += std::log10(y);
        ++count;
    }
    // A table with no usable entry, such as {0, 65535, 65535}, ends here before the division.
    if (count == 0 || sumX == 0.0 || sumY == 0.0)
        return 0.0;
    return sumY / sumX;
}

// The reference entry is computed for the table's own length and the match is exact: one entry off
// by a single step makes the answer false.
bool qmrk_ColorProfile::isLstarTable(const std::vector<int>& table)
{
    const size_t n = table.size();
    if (n < 2)
        return false;
    for (size_t j = 0; j < n; ++j)
        if (table[j] != int(lstarCurveEntry(j, n)))
            return false;
    return true;
}

bool qmrk_ColorProfile::getTRCs(std::vector<int> curves[3], double* gammas, bool* isGamma, bool* isLstar) const
{
    // The given outputs are cleared before the first return, so no values from an earlier call
    // survive. If green fails, red's curve stays filled while the gammas and flags are still 0 and
    // false.
    for (int i = 0; i < 3; ++i) {
        if (curves)
            curves[i].clear();
        if (gammas)
            gammas[i] = 0.0;
        if (isGamma)
            isGamma[i] = false;
        if (isLstar)
            isLstar[i] = false;
    }
    if (!curves)
        return false;
    const eTagID tags[3] = {eTag_redTRC, eTag_greenTRC, eTag_blueTRC};
    double local[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i)
        if (!getTRCTag(tags[i], curves[i], &local[i]))
            return false;
    for (int i = 0; i < 3; ++i) {
        // A positive value is the gamma the tag read reported, so it is passed on as it is with
        // isGamma set. A table gets an estimate and leaves isGamma false, which tells the two
        // apart.
        if (local[i] > 0.0) {
            if (gammas)
                gammas[i] = local[i];
            if (isGamma)
                isGamma[i] = true;
            continue;
        }
        // A channel with neither gamma nor table keeps 0 and false, and the call still succeeds.
        if (curves[i].empty())
            continue;
        if (gammas)
            gammas[i] = estimateGamma(curves[i]);
        if (isLstar)
            isLstar[i] = isLstarTable(curves[i]);
    }
    return true;
}

// --- statics: forwarded to the platform class ---

qmrk_ColorProfileIF* qmrk_ColorProfile::createProfile(const QByteArray& bytes)
{
    return qmrk_ColorProfile_OSX::createProfile(bytes);
}

qmrk_ColorProfileIF* qmrk_ColorProfile::createProfile(const QString& path)
{
    return qmrk_ColorProfile_OSX::createProfile(path);
}

qmrk_ColorProfileIF* qmrk_ColorProfile::createProfile(const qmrk_ColorProfileIF& other)
{
    return qmrk_ColorProfile_OSX::createProfile(other);
}

qmrk_ColorProfileIF* qmrk_ColorProfile::createSysProfile()
{
    return qmrk_ColorProfile_OSX::createSysProfile();
}

qmrk_ColorProfileIF* qmrk_ColorProfile::createMonitorProfile(const QPoint& screenPoint)
{
    return qmrk_ColorProfile_OSX::createMonitorProfile(screenPoint);
}

qmrk_ColorProfileIF* qmrk_ColorProfile::createMonitorProfileFromId(uint displayId)
{
    return qmrk_ColorProfile_OSX::createMonitorProfileFromId(displayId);
}

bool qmrk_ColorProfile::getSysProfile(uint deviceId, QString* path, int* status)
{
    return qmrk_ColorProfile_OSX::getSysProfile(deviceId, path, status);
}

bool qmrk_ColorProfile::setSysProfile(uint deviceId, QString path, int* status)
{
    return qmrk_ColorProfile_OSX::setSysProfile(deviceId, path, status);
}

QString qmrk_ColorProfile::profileBasePath(eProfileDomain domain)
{
    return qmrk_ColorProfile_OSX::profileBasePath(domain);
}

QString qmrk_ColorProfile::profileBasePath_qmrk(eProfileType type)
{
    return qmrk_ColorProfile_OSX::profileBasePath_qmrk(type);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfile::getProfileList(const SignatureSet& classes,
                                                                   const SignatureSet& spaces)
{
    return qmrk_ColorProfile_OSX::getProfileList(classes, spaces);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfile::getInputProfileList(const SignatureSet& spaces)
{
    return qmrk_ColorProfile_OSX::getInputProfileList(spaces);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfile::getOutputProfileList(const SignatureSet& spaces)
{
    return qmrk_ColorProfile_OSX::getOutputProfileList(spaces);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfile::getColorSpaceProfileList(const SignatureSet& spaces)
{
    return qmrk_ColorProfile_OSX::getColorSpaceProfileList(spaces);
}

QString qmrk_ColorProfile::profileGenericRGBPath()
{
    return qmrk_ColorProfile_OSX::profileGenericRGBPath();
}

QString qmrk_ColorProfile::profileIsoCoatedCMYKPath()
{
    return qmrk_ColorProfile_OSX::profileIsoCoatedCMYKPath();
}
