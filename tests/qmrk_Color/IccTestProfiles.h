// Small ICC profiles for the tests, made with LittleCMS, and byte-level helpers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <lcms2.h>

#include <cstring>
#include <functional>

namespace icctest {

inline QByteArray saveToBytes(cmsHPROFILE h)
{
    cmsUInt32Number n = 0;
    QByteArray out;
    if (cmsSaveProfileToMem(h, nullptr, &n)) {
        out.resize(int(n));
        if (!cmsSaveProfileToMem(h, out.data(), &n))
            out.clear();
    }
    return out;
}

// An sRGB-like matrix/shaper profile of the given version, edited by 'edit' before saving. The
// three curves are separate objects, so no tag is linked to another and any can be replaced.
inline QByteArray makeRgbProfile(double version, const std::function<void(cmsHPROFILE)>& edit = {})
{
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    const cmsFloat64Number srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curves[3];
    for (auto& c : curves)
        c = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsHPROFILE made = cmsCreateRGBProfile(&d65, &primaries, curves);
    for (auto& c : curves)
        cmsFreeToneCurve(c);
    // Edits go to a profile read back from its bytes: LittleCMS 2.14 frees a raw tag written over
    // a tag it built itself as if it were the built object.
    cmsSetProfileVersion(made, version);
    const QByteArray first = saveToBytes(made);
    cmsCloseProfile(made);
    cmsHPROFILE h = cmsOpenProfileFromMem(first.constData(), cmsUInt32Number(first.size()));
    if (edit)
        edit(h);
    const QByteArray bytes = saveToBytes(h);
    cmsCloseProfile(h);
    return bytes;
}

inline void be32(char* p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

inline QByteArray element(const char* type, const QByteArray& payload)
{
    QByteArray e(8, '\0');
    std::memcpy(e.data(), type, 4);
    return e + payload;
}

inline QByteArray textElement(const QByteArray& text)
{
    return element("text", text + QByteArray(1, '\0'));
}

inline void writeRaw(cmsHPROFILE h, const char* sig, const QByteArray& data)
{
    const cmsTagSignature s = cmsTagSignature((quint32(quint8(sig[0])) << 24) | (quint32(quint8(sig[1])) << 16)
                                              | (quint32(quint8(sig[2])) << 8) | quint32(quint8(sig[3])));
    cmsWriteRawTag(h, s, data.constData(), cmsUInt32Number(data.size()));
}

// The tag table of a profile: signature -> (offset, size), with bounds checked by the caller.
struct TagEntry
{
    quint32 sig, offset, size;
};

inline quint32 rd32(const QByteArray& b, int at)
{
    const auto* u = reinterpret_cast<const quint8*>(b.constData() + at);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
}

inline QVector<TagEntry> tagTable(const QByteArray& b)
{
    QVector<TagEntry> t;
    const quint32 n = rd32(b, 128);
    for (quint32 i = 0; i < n; ++i)
        t.append({rd32(b, int(132 + 12 * i)), rd32(b, int(136 + 12 * i)), rd32(b, int(140 + 12 * i))});
    return t;
}

constexpr quint32 sig(const char (&s)[5])
{
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8)
         | quint32(quint8(s[3]));
}

} // namespace icctest
