// The reader of DNG camera profile files and the interpolation of their matrices.

#include "DcpProfile.h"
#include "DcpRendering.h"

#include "ColorScience/ColorTemperature.h"
#include "ColorScience/qmrk_ColorimetryIF.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using C = qmrk_ColorimetryIF;

namespace {

// Bounds-checked access to the bytes of one file in its byte order. Every position and length is
// 64-bit, so that an offset near 2^32 plus a count cannot wrap round to a small number.
class ByteView
{
public:
    ByteView(const QByteArray& bytes, bool bigEndian)
        : mData(reinterpret_cast<const unsigned char*>(bytes.constData())),
          mSize(static_cast<quint64>(bytes.size())), mBig(bigEndian)
    {
    }

    quint64 size() const { return mSize; }
    bool within(quint64 offset, quint64 length) const
    {
        return offset <= mSize && length <= mSize - offset;
    }
    const unsigned char* at(quint64 offset) const { return mData + offset; }

    // The callers check the range first; these read without checking.
    quint16 u16(quint64 o) const
    {
        const unsigned char* p = mData + o;
        return mBig ? quint16((p[0] << 8) | p[1]) : quint16((p[1] << 8) | p[0]);
    }
    quint32 u32(quint64 o) const
    {
        const unsigned char* p = mData + o;
        return mBig ? (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]
                    : (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | p[0];
    }
    qint32 s32(quint64 o) const { return static_cast<qint32>(u32(o)); }
    float f32(quint64 o) const
    {
        const quint32 bits = u32(o);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    const unsigned char* mData;
    quint64 mSize;
    bool mBig;
};

struct Entry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    quint64 field;  // position of the value-or-offset field
};

using R = qmrk_DcpReader;

// Where an entry's data lie: as in every TIFF file, data of four bytes or less sit in the entry's
// value field itself, longer data at the offset that field holds. Raw converters and the DNG
// tools write short profile names and single floats inline.
quint64 dataPosition(const ByteView& v, const Entry& e, quint64 byteSize)
{
    return byteSize <= 4 ? e.field : quint64(v.u32(e.field));
}

// Nine signed rationals, row by row. A zero denominator makes the whole matrix unusable: the
// entry is skipped rather than filling the matrix with infinities.
bool readMatrix(const ByteView& v, const Entry& e, double m[3][3])
{
    if (e.type != R::eType_SRational || e.count != 9)
        return false;
    const quint64 offset = v.u32(e.field);
    if (!v.within(offset, 72))
        return false;
    double r[3][3];
    for (int i = 0; i < 9; ++i) {
        const qint32 num = v.s32(offset + 8 * quint64(i));
        const qint32 den = v.s32(offset + 8 * quint64(i) + 4);
        if (den == 0)
            return false;
        r[i / 3][i % 3] = double(num) / double(den);
    }
    C::copy(r, m);
    return true;
}

// One rational, signed (as the DNG tag is defined) or unsigned (as some writers store it); a zero
// denominator is refused.
bool readRational1(const ByteView& v, const Entry& e, double& value)
{
    if ((e.type != R::eType_SRational && e.type != R::eType_Rational) || e.count != 1)
        return false;
    const quint64 offset = v.u32(e.field);
    if (!v.within(offset, 8))
        return false;
    const bool sign = e.type == R::eType_SRational;
    const double num = sign ? double(v.s32(offset)) : double(v.u32(offset));
    const double den = sign ? double(v.s32(offset + 4)) : double(v.u32(offset + 4));
    if (den == 0.0)
        return false;
    value = num / den;
    return true;
}

bool readShort1(const ByteView& v, const Entry& e, int& value)
{
    if (e.type != R::eType_Short || e.count != 1)
        return false;
    value = v.u16(e.field);
    return true;
}

bool readLong1(const ByteView& v, const Entry& e, quint32& value)
{
    if (e.type != R::eType_Long || e.count != 1)
        return false;
    value = v.u32(e.field);
    return true;
}

// Three counts of a map's dimensions. Counts beyond the int range cannot describe data that fits
// in any file; they are refused so that the kept dimensions are never negative.
bool readDims(const ByteView& v, const Entry& e, std::vector<int>& dims)
{
    if (e.type != R::eType_Long || e.count != 3)
        return false;
    const quint64 offset = v.u32(e.field);
    if (!v.within(offset, 12))
        return false;
    std::vector<int> d(3);
    for (int i = 0; i < 3; ++i) {
        const quint32 n = v.u32(offset + 4 * quint64(i));
        if (n > quint32(INT_MAX))
            return false;
        d[size_t(i)] = int(n);
    }
    dims.swap(d);
    return true;
}

// count floats at the entry's offset; false for a non-finite one (a NaN would pass every
// later clamp unchanged).
bool readFloats(const ByteView& v, const Entry& e, quint32 minCount, std::vector<double>& out)
{
    if (e.type != R::eType_Float || e.count < minCount || e.count == 0)
        return false;
    const quint64 offset = dataPosition(v, e, 4 * quint64(e.count));
    if (!v.within(offset, 4 * quint64(e.count)))
        return false;
    std::vector<double> values(e.count);
    for (quint32 i = 0; i < e.count; ++i) {
        const float f = v.f32(offset + 4 * quint64(i));
        if (!std::isfinite(f))
            return false;
        values[i] = f;
    }
    out.swap(values);
    return true;
}

// Map data must hold exactly hue x saturation x value entries of three numbers.
bool readMapData(const ByteView& v, const Entry& e, const std::vector<int>& dims,
                 std::vector<double>& out)
{
    if (e.type != R::eType_Float || e.count == 0 || dims.size() != 3)
        return false;
    // Each count is below 2^31 and every partial product is checked against the 32-bit count
    // before the next factor, so nothing here overflows 64 bits.
    quint64 expected = quint64(dims[0]) * quint64(dims[1]);
    if (expected > e.count)
        return false;
    expected *= quint64(dims[2]);
    if (expected > e.count)
        return false;
    if (expected * 3 != e.count)
        return false;
    return readFloats(v, e, 1, out);
}

bool readBytes(const ByteView& v, const Entry& e, QByteArray& out)
{
    const quint64 offset = dataPosition(v, e, e.count);
    if (!v.within(offset, e.count))
        return false;
    out = QByteArray(reinterpret_cast<const char*>(v.at(offset)), int(e.count));
    return true;
}

// Handles one entry; false when a known tag's entry failed its checks.
bool readEntry(const ByteView& v, const Entry& e, qmrk_DcpData& d)
{
    switch (e.tag) {
    case R::eTag_ColorMatrix1:
        return readMatrix(v, e, d.colorMatrix1);
    case R::eTag_ColorMatrix2:
        return readMatrix(v, e, d.colorMatrix2);
    case R::eTag_ForwardMatrix1:
        return readMatrix(v, e, d.forwardMatrix1);
    case R::eTag_ForwardMatrix2:
        return readMatrix(v, e, d.forwardMatrix2);
    case R::eTag_CalibrationIlluminant1:
        return readShort1(v, e, d.lightSource1);
    case R::eTag_CalibrationIlluminant2:
        return readShort1(v, e, d.lightSource2);
    case R::eTag_ProfileName: {
        if (e.type != R::eType_Byte && e.type != R::eType_Ascii)
            return false;
        QByteArray text;
        if (!readBytes(v, e, text))
            return false;
        const int nul = text.indexOf('\0');
        d.profileName = QString::fromLatin1(nul < 0 ? text : text.left(nul));
        return true;
    }
    case R::eTag_DNGPrivateData:
        d.privateData.clear();
        return e.type == R::eType_Byte && readBytes(v, e, d.privateData);
    case R::eTag_ProfileHueSatMapDims:
        d.hueSatMapDims.clear();
        d.hueSatMapData1.clear();
        d.hueSatMapData2.clear();
        return readDims(v, e, d.hueSatMapDims);
    case R::eTag_ProfileHueSatMapData1:
        d.hueSatMapData1.clear();
        return readMapData(v, e, d.hueSatMapDims, d.hueSatMapData1);
    case R::eTag_ProfileHueSatMapData2:
        d.hueSatMapData2.clear();
        return readMapData(v, e, d.hueSatMapDims, d.hueSatMapData2);
    case R::eTag_ProfileLookTableDims:
        d.lookTableDims.clear();
        d.lookTableData.clear();
        return readDims(v, e, d.lookTableDims);
    case R::eTag_ProfileLookTableData:
        d.lookTableData.clear();
        return readMapData(v, e, d.lookTableDims, d.lookTableData);
    case R::eTag_ProfileToneCurve: {
        std::vector<double> values;
        if (!readFloats(v, e, 2, values))
            return false;
        // An odd last number has no partner. The points are added in one step: a point list
        // rebuilt per point would cost quadratic time.
        std::vector<QPointF> points;
        points.reserve(values.size() / 2);
        for (size_t i = 0; i + 1 < values.size(); i += 2)
            points.emplace_back(values[i], values[i + 1]);
        d.toneCurve.addPoints(points);
        return true;
    }
    case R::eTag_ProfileEmbedPolicy: {
        quint32 value;
        if (!readLong1(v, e, value))
            return false;
        d.embedPolicy = value < 4 ? int(value) : 0;
        return true;
    }
    case R::eTag_ProfileHueSatMapEncoding: {
        quint32 value;
        if (!readLong1(v, e, value))
            return false;
        d.hueSatMapEncoding = value < 2 ? int(value) : 0;
        return true;
    }
    case R::eTag_BaselineExposureOffset: {
        double value = 0.0;
        if (!readRational1(v, e, value))
            return false;
        d.baselineExposureOffset = value;
        return true;
    }
    case R::eTag_DefaultBlackRender: {
        quint32 value;
        if (!readLong1(v, e, value))
            return false;
        d.defaultBlackRender = value < 2 ? int(value) : 0;
        return true;
    }
    default:
        return true; // a tag the reader does not use
    }
}

} // namespace

qmrk_DcpReader::Report qmrk_DcpReader::read(const QByteArray& bytes, qmrk_DcpData& data)
{
    Report report;
    if (bytes.size() < 8) {
        report.result = eTooShort;
        return report;
    }
    const char* p = bytes.constData();
    bool big;
    if (p[0] == 'I' && p[1] == 'I')
        big = false;
    else if (p[0] == 'M' && p[1] == 'M')
        big = true;
    else {
        report.result = eBadHeader;
        return report;
    }
    const ByteView v(bytes, big);
    report.bigEndian = big;
    // The camera-profile magic 0x4352 in the file's own byte order: "IIRC" or "MMCR".
    if (v.u16(2) != 0x4352) {
        report.result = eBadHeader;
        return report;
    }
    const quint64 dir = v.u32(4);
    // Room for the entry count and one entry.
    if (!v.within(dir, 14)) {
        report.result = eBadDirectory;
        return report;
    }
    const quint32 count = v.u16(dir);
    if (count == 0) {
        report.result = eNoEntries;
        return report;
    }
    report.result = eRead;
    // Many entries may name one tag and point at one large block: each tag is read once, at
    // its first entry, so that one read costs at most a few passes over the file.
    std::vector<bool> seen(65536, false);
    for (quint32 i = 0; i < count; ++i) {
        const quint64 pos = dir + 2 + 12 * quint64(i);
        if (!v.within(pos, 12))
            break; // this and every later entry would run past the end
        ++report.entries;
        const Entry e{v.u16(pos), v.u16(pos + 2), v.u32(pos + 4), pos + 8};
        if (seen[e.tag]) {
            ++report.repeated;
            continue;
        }
        seen[e.tag] = true;
        if (!readEntry(v, e, data))
            ++report.skipped;
    }
    return report;
}

// --- interpolation by colour temperature ---

double qmrk_DcpData::weightFromTemperature(double kelvin) const
{
    return weightBetween(C::lightSourceTemperature(C::eExifLightSource(lightSource1)),
                         C::lightSourceTemperature(C::eExifLightSource(lightSource2)), kelvin);
}

double qmrk_DcpData::weightBetween(double t1, double t2, double kelvin)
{
    // A NaN or negative temperature counts as unset, like 0.
    if (t1 == 0.0 || t2 == 0.0 || !(kelvin > 0.0))
        return 0.0;
    const double a = 1.0 / t1, b = 1.0 / t2, r = 1.0 / kelvin;
    const double lo = std::min(a, b), hi = std::max(a, b);
    double c;
    if (hi <= lo || r <= lo)
        c = 0.0;
    else if (r >= hi)
        c = 1.0;
    else
        c = (r - lo) / (hi - lo);
    return a < b ? 1.0 - c : c;
}

namespace {

bool interpolate(const double m1[3][3], const double m2[3][3], double w, double out[3][3])
{
    if (C::isNull(m1)) {
        if (C::isNull(m2))
            return false;
        C::copy(m2, out);
        return true;
    }
    if (C::isNull(m2)) {
        C::copy(m1, out);
        return true;
    }
    C::addWeighted(w, m1, 1.0 - w, m2, out);
    return true;
}

} // namespace

bool qmrk_DcpData::colorMatrix(double kelvin, double m[3][3]) const
{
    return interpolate(colorMatrix1, colorMatrix2, weightFromTemperature(kelvin), m);
}

bool qmrk_DcpData::forwardMatrix(double kelvin, double m[3][3]) const
{
    return interpolate(forwardMatrix1, forwardMatrix2, weightFromTemperature(kelvin), m);
}

namespace {

// The white (XYZ, Y = 1) of the standard EXIF light sources a colour matrix is calibrated for.
bool lightSourceWhite(int lightSource, double white[3])
{
    static const struct
    {
        int code;
        double x, y;
    } kWhites[] = {
        {17, 0.44757, 0.40745}, {20, 0.33242, 0.34743}, {21, 0.31271, 0.32902},
        {22, 0.29902, 0.31485}, {23, 0.34567, 0.35850}, {24, 0.42331, 0.39866},
    };
    for (const auto& w : kWhites)
        if (w.code == lightSource) {
            qmrk_DcpRendering::whiteOfXY(w.x, w.y, white);
            return true;
        }
    return false;
}

} // namespace

// --- the rendering of a raw converter ---

namespace {

// A vector scaled to a largest component of 1; false when that component is not positive.
bool scaledToOne(double v[3])
{
    const double top = C::maxV(v);
    if (!(top > 0.0) || !std::isfinite(top))
        return false;
    C::mult(1.0 / top, v, v);
    return true;
}

// The Planckian white of a temperature (Y = 1).
void planckWhite(double kelvin, double white[3])
{
    xyYCol c{};
    PlanckStrahlungsXYZTripelRobertson(kelvin, 0.0, &c);
    qmrk_DcpRendering::whiteOfXY(c.x, c.y, white);
}

} // namespace

bool qmrk_DcpData::whiteOfNeutral(const double neutral[3], double white[3], double* kelvin) const
{
    return qmrk_DcpRendering::whiteOfNeutral([this](double t, double m[3][3]) { return colorMatrix(t, m); },
                                             neutral, white, kelvin);
}

bool qmrk_DcpData::cameraToPcs(const double neutral[3], double m[3][3]) const
{
    double white[3], kelvin = 0.0, cm[3][3];
    if (!whiteOfNeutral(neutral, white, &kelvin) || !colorMatrix(kelvin, cm))
        return false;
    // The camera's white as the matrices place it, largest component 1.
    double cameraWhite[3];
    C::mult(cm, white, cameraWhite);
    const double top = C::maxV(cameraWhite);
    if (!(top > 0.0))
        return false;
    C::mult(1.0 / top, cameraWhite, cameraWhite);

    double fm[3][3];
    if (forwardMatrix(kelvin, fm)) {
        // The forward matrix maps white-balanced camera values; camera values of one in every
        // channel land on D50.
        const double one[3] = {1.0, 1.0, 1.0};
        double sums[3];
        C::mult(fm, one, sums);
        double balance[3][3] = {}, toD50[3][3] = {}, normalised[3][3];
        for (int k = 0; k < 3; ++k) {
            if (!(cameraWhite[k] > 0.0) || sums[k] == 0.0)
                return false;
            balance[k][k] = 1.0 / cameraWhite[k];
            toD50[k][k] = qmrk_DcpRendering::kPcsWhite[k] / sums[k];
        }
        C::mult(toD50, fm, normalised);
        C::mult(normalised, balance, m);
        return true;
    }
    // Without forward matrices: the colour matrix adapted to the shot's white.
    return qmrk_DcpRendering::cameraToPcsByColorMatrix(cm, white, m);
}

bool qmrk_DcpData::neutralAt(double kelvin, double neutral[3]) const
{
    double white[3], cm[3][3];
    if (!whiteAt(kelvin, white) || !colorMatrix(qmrk_DcpRendering::temperatureOfWhite(white), cm))
        return false;
    C::mult(cm, white, neutral);
    return scaledToOne(neutral);
}

bool qmrk_DcpData::neutralOfShot(double kelvin, const double camera[3], const double reference[3],
                                 const double* light, double neutral[3]) const
{
    double white[3], cm[3][3];
    if (light)
        std::copy(light, light + 3, white);
    else if (!whiteAt(kelvin, white))
        return false;
    if (!colorMatrix(qmrk_DcpRendering::temperatureOfWhite(white), cm))
        return false;
    // The perfect white and the patch as the camera sees them under the light.
    double toLight[3][3], seen[3], perfect[3], predicted[3];
    C::getBradfordMapWhite(qmrk_DcpRendering::kPcsWhite, white, toLight);
    C::mult(toLight, reference, seen);
    C::mult(cm, white, perfect);
    C::mult(cm, seen, predicted);
    for (int c = 0; c < 3; ++c) {
        if (!(camera[c] > 0.0) || !(perfect[c] > 0.0) || !(predicted[c] > 0.0))
            return false;
        neutral[c] = camera[c] * perfect[c] / predicted[c];
    }
    return scaledToOne(neutral);
}

bool qmrk_DcpData::whiteAt(double kelvin, double white[3]) const
{
    const bool first = !C::isNull(colorMatrix1), second = !C::isNull(colorMatrix2);
    if (!first && !second)
        return false;
    const double t1 = C::lightSourceTemperature(C::eExifLightSource(lightSource1));
    const double t2 = C::lightSourceTemperature(C::eExifLightSource(lightSource2));
    // The light: the calibration light of a profile of one matrix (of two without temperatures,
    // the second, which the blend then takes alone), else the one of kelvin.
    int light = 0;
    double t = kelvin;
    if (first != second) {
        light = first ? lightSource1 : lightSource2;
        t = first ? t1 : t2;
    } else if (t1 == 0.0 || t2 == 0.0) {
        light = lightSource2;
        t = t2;
    } else if (std::fabs(kelvin - t1) < 0.5) {
        light = lightSource1;
    } else if (std::fabs(kelvin - t2) < 0.5) {
        light = lightSource2;
    }
    if (!lightSourceWhite(light, white)) {
        if (t > 0.0 && std::isfinite(t))
            planckWhite(t, white);
        else
            std::copy(qmrk_DcpRendering::kPcsWhite, qmrk_DcpRendering::kPcsWhite + 3, white);
    }
    return true;
}
