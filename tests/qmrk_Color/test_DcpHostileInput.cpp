// DNG camera profiles made to be slow or to pass for what they are not, each read within a second
// of processor time. Many directory entries naming one tag and one large block are read once; what is no camera profile (garbage after the
// magic, JPEG bytes named .dcp, a truncated file, one over the size limit, one without a colour
// matrix) is invalid; every profile of Debian's rawtherapee-data stays valid.

#include "DcpProfile.h"
#include "DcpTestWriter.h"
#include "qmrk_ColorProfileDCP.h"

#include <gtest/gtest.h>

#include "vx_cpu_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>

using R = qmrk_DcpReader;
using D = qmrk_ColorProfileDCP;
using P = qmrk_ColorProfileIF;
using Ptr = std::unique_ptr<P>;

namespace {

const auto& kCM = kDcpSampleColorMatrix;

QByteArray goodProfile(bool big = false)
{
    DcpTestWriter w(big);
    w.addMatrix(R::eTag_ColorMatrix1, kCM);
    w.addShort(R::eTag_CalibrationIlluminant1, 21);
    w.addText(R::eTag_ProfileName, "Good");
    w.addFloats(R::eTag_ProfileToneCurve, {0, 0, 1, 1});
    return w.bytes();
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes, qint64 size = -1)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // A sparse tail: a large file without the disk space or the time to write it.
    if (size > bytes.size()) {
        EXPECT_TRUE(f.resize(size));
    }
    return f.fileName();
}

} // namespace

TEST(DcpHostileInput, ValidityMeansAReadDirectoryWithAColourMatrix)
{
    QTemporaryDir dir;
    QByteArray garbage = "IIRC";
    quint32 state = 99;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1664525u + 1013904223u;
        garbage += char(state >> 24);
    }
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010101004800480000ffdb004300") + QByteArray(600, '\x11');
    const QByteArray good = goodProfile();
    DcpTestWriter forwardOnly;
    forwardOnly.addMatrix(R::eTag_ForwardMatrix1, kCM);
    DcpTestWriter grey; // as the grey profile run writes it: a name and a tone curve
    grey.addText(R::eTag_ProfileName, "Grey");
    grey.addFloats(R::eTag_ProfileToneCurve, {0, 0, 0.5f, 0.6f, 1, 1});
    const int entriesEnd = 8 + 2 + 12 * 4; // the good profile's directory, without its data

    const struct
    {
        const char* what;
        std::function<D()> make;
        bool valid;
    } cases[] = {
        {"a good profile from bytes", [&] { return D(good); }, true},
        {"a good big-endian profile", [&] { return D(goodProfile(true)); }, true},
        {"a good profile from its file", [&] { return D(writeFile(dir, "good.dcp", good)); }, true},
        {"a grey profile: tone curve, no matrix", [&] { return D(grey.bytes()); }, true},
        {"garbage after the magic", [&] { return D(garbage); }, false},
        {"garbage after the magic, from a file", [&] { return D(writeFile(dir, "garbage.dcp", garbage)); }, false},
        {"JPEG bytes named .dcp", [&] { return D(writeFile(dir, "photo.dcp", jpeg)); }, false},
        {"truncated in the header", [&] { return D(good.left(7)); }, false},
        {"truncated in the directory", [&] { return D(writeFile(dir, "cut1.dcp", good.left(20))); }, false},
        {"truncated after the directory", [&] { return D(writeFile(dir, "cut2.dcp", good.left(entriesEnd))); }, false},
        {"a forward matrix but no colour matrix", [&] { return D(forwardOnly.bytes()); }, false},
        {"over the size limit", [&] { return D(writeFile(dir, "huge.dcp", good, D::cMaxFileSize + 1)); }, false},
    };
    for (const auto& c : cases) {
        VxCpuClock clock;
        const D profile = c.make();
        EXPECT_EQ(profile.isValid(), c.valid) << c.what;
        EXPECT_LT(clock.elapsed(), 1000) << c.what;
        // The factories apply the same rule.
        if (!profile.path().isEmpty())
            EXPECT_EQ(Ptr(D::createProfile(profile.path())) != nullptr, c.valid) << c.what;
        else
            EXPECT_EQ(Ptr(D::createProfile(profile.buffer())) != nullptr, c.valid) << c.what;
    }
}

TEST(DcpHostileInput, RepeatedTagsAreReadOnce)
{
    // 65,535 entries of one tag, all pointing at one block of 64 KiB (0.9 MB in all): read once
    // each this is over a minute of work. The first entry is the one read.
    const struct
    {
        const char* what;
        quint16 tag;
        quint16 type;
        std::function<void(const qmrk_DcpData&)> check;
    } cases[] = {
        {"tone curve", R::eTag_ProfileToneCurve, R::eType_Float,
         [](const qmrk_DcpData& d) { EXPECT_EQ(d.toneCurve.size(), 8192); }},
        {"hue/saturation map", R::eTag_ProfileHueSatMapData1, R::eType_Float,
         [](const qmrk_DcpData& d) { EXPECT_EQ(d.hueSatMapData1.size(), 16383u); }},
        {"private data", R::eTag_DNGPrivateData, R::eType_Byte,
         [](const qmrk_DcpData& d) { EXPECT_EQ(d.privateData.size(), 65532); }},
        {"profile name", R::eTag_ProfileName, R::eType_Ascii,
         [](const qmrk_DcpData& d) { EXPECT_EQ(d.profileName.size(), 65532); }},
    };
    for (const auto& c : cases) {
        DcpTestWriter w;
        const quint32 count = c.type == R::eType_Float ? (c.tag == R::eTag_ProfileToneCurve ? 16384 : 16383) : 65532;
        w.addLongs(R::eTag_ProfileHueSatMapDims, {43, 127, 1}); // 43 x 127 x 3 = 16383 floats
        QByteArray block(65536, 'A');
        if (c.type == R::eType_Float) // increasing numbers: every tone-curve point its own x
            for (int i = 0; i < 16384; ++i) {
                const float f = float(i);
                std::memcpy(block.data() + 4 * i, &f, 4);
            }
        w.addData(c.tag, c.type, count, block);
        for (int i = 0; i < 65533; ++i)
            w.addRaw(c.tag, c.type, count, 0);
        QByteArray bytes = w.bytes();
        // Every repeated entry points at the first one's block.
        const QByteArray field = bytes.mid(8 + 2 + 12 + 8, 4);
        for (int i = 2; i < 65535; ++i)
            bytes.replace(8 + 2 + 12 * i + 8, 4, field);
        ASSERT_LT(bytes.size(), 1000000);

        VxCpuClock clock;
        qmrk_DcpData d;
        const R::Report rep = R::read(bytes, d);
        EXPECT_LT(clock.elapsed(), 1000) << c.what;
        EXPECT_EQ(rep.result, R::eRead) << c.what;
        EXPECT_EQ(rep.entries, 65535) << c.what;
        EXPECT_EQ(rep.repeated, 65533) << c.what;
        EXPECT_EQ(rep.skipped, 0) << c.what;
        c.check(d);
    }
}

TEST(DcpHostileInput, RawTherapeeProfilesStayValid)
{
    const QDir folder(QStringLiteral("/usr/share/rawtherapee/dcpprofiles"));
    const QStringList files = folder.entryList({"*.dcp"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "rawtherapee-data is not installed";
    for (const QString& file : files) {
        const D profile(folder.filePath(file));
        EXPECT_TRUE(profile.isValid()) << qPrintable(file);
        EXPECT_EQ(profile.readReport().repeated, 0) << qPrintable(file);
        EXPECT_EQ(profile.dataColorSpace(), qmrk_ColorProfileIF::eColorSpace_RGB) << qPrintable(file);
    }
}
