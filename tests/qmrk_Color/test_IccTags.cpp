// Tag reads and edits of ICC profiles, malformed profiles, and saving.

#include "IccTestProfiles.h"
#include "qmrk_ColorProfileIF.h"
#include "qmrk_ColorProfile_OSX.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using P = qmrk_ColorProfileIF;
using Ptr = std::unique_ptr<P>;
using xyz = qmrk_ColorimetryIF::xyzColor;
using icctest::sig;

namespace {

// Two bytes, high byte first as ICC data needs: 563 is 0x0233 and becomes 02 33, which a one-entry
// curve reads as 2 + 51/256 = 2.19921875.
QByteArray u16(int v)
{
    QByteArray b(2, '\0');
    b[0] = char(v >> 8);
    b[1] = char(v & 0xff);
    return b;
}

// The 32-bit counterpart of u16, used below for the counts, lengths and offsets inside hand-built
// elements.
QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    icctest::be32(b.data(), v);
    return b;
}

// The count is written as given and is not derived from entries, so a test can declare more
// entries than it stores. Padding adds zero bytes after the entries to lengthen the element
// without changing its count.
QByteArray curv(quint32 count, const QVector<int>& entries, int padding = 0)
{
    QByteArray p = u32(count);
    for (int e : entries)
        p += u16(e);
    return icctest::element("curv", p + QByteArray(padding, '\0'));
}

// Samples x^g at n even steps from 0 to 1, rounded to the nearest 16-bit value. With n = 3 and g =
// 2 the middle entry is floor(0.25 * 65535 + 0.5) = 16384. n must be at least 2, because the step
// divides by n - 1.
QByteArray gammaTable(int n, double g)
{
    QVector<int> e;
    for (int i = 0; i < n; ++i)
        e << int(std::floor(std::pow(double(i) / (n - 1), g) * 65535.0 + 0.5));
    return curv(quint32(n), e);
}

// Gives access to the LittleCMS side of a profile, which the interface does not offer. The pointer
// still belongs to p, and it is null when the object is of another class.
const qmrk_ColorProfile_OSX* icc(const Ptr& p)
{
    return dynamic_cast<const qmrk_ColorProfile_OSX*>(p.get());
}

// The checks every profile we write or edit must pass, independent of our reader: the declared
// size is the data size, every tag lies inside, the required tags are there, LittleCMS opens it,
// and a version 4 profile carries the MD5 ID of the current ICC rule.
void expectSoundProfile(const QByteArray& b, const std::vector<quint32>& required)
{
    // 128 header bytes plus the 4-byte tag count: the fixed offsets read below rely on this
    // length. A failed ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_GE(b.size(), 132);
    EXPECT_EQ(icctest::rd32(b, 0), quint32(b.size()));
    QVector<quint32> present;
    for (const icctest::TagEntry& t : icctest::tagTable(b)) {
        // The sum is taken in 64 bits, since a large offset plus a size could wrap in 32 bits and
        // look as if it lay inside the data.
        EXPECT_LE(quint64(t.offset) + t.size, quint64(b.size()));
        present << t.sig;
    }
    for (quint32 r : required)
        EXPECT_TRUE(present.contains(r)) << std::hex << r;
    cmsHPROFILE h = cmsOpenProfileFromMem(b.constData(), cmsUInt32Number(b.size()));
    EXPECT_TRUE(h);
    if (h)
        cmsCloseProfile(h);
    // Byte 8 holds the major version. The profile ID is the MD5 of the whole profile with the
    // flags (44), the rendering intent (64) and the ID field itself (84) set to zero, so the same
    // three fields are cleared in a copy before hashing and comparing.
    if (quint8(b[8]) >= 4) {
        QByteArray zeroed = b;
        zeroed.replace(44, 4, QByteArray(4, '\0'));
        zeroed.replace(64, 4, QByteArray(4, '\0'));
        zeroed.replace(84, 16, QByteArray(16, '\0'));
        EXPECT_EQ(b.mid(84, 16).toHex(), QCryptographicHash::hash(zeroed, QCryptographicHash::Md5).toHex());
    }
}

const std::vector<quint32> kMatrixShaperTags = {sig("desc"), sig("cprt"), sig("wtpt"), sig("rXYZ"), sig("gXYZ"),
                                                sig("bXYZ"), sig("rTRC"), sig("gTRC"), sig("bTRC")};

// Linear RGB -> PCS XYZ through the profile's current LittleCMS handle, no optimisation.
cmsCIEXYZ toXYZ(const Ptr& p, const double rgb[3])
{
    cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
    // The handle is fetched and the transform built anew on each call, so an edit made just before
    // is part of the result. Without optimisation LittleCMS evaluates the curves and matrix
    // themselves, which the tight tolerances of the callers need.
    cmsHTRANSFORM t = cmsCreateTransform(icc(p)->profileRef()->handle(), TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    // Stays negative if no transform could be made, so a caller's comparison with a positive value
    // fails instead of passing on leftover data.
    cmsCIEXYZ out{-1, -1, -1};
    if (t) {
        cmsDoTransform(t, rgb, &out, 1);
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(xyzProfile);
    return out;
}

} // namespace

// Each curve form is planted as a raw element under its own tag, then read back with getTRCTag. A
// count of 0 is the identity, a count of 1 a gamma in 8.8 fixed point, and a larger count a table.
TEST(IccTags, CurvesWithZeroOneAndManyEntries)
{
    const QByteArray bytes = icctest::makeRgbProfile(2.1, [](cmsHPROFILE h) {
        // The two padding bytes make this element 14 bytes long, longer than the 12-byte one under
        // 'lumi' that is refused for its length.
        icctest::writeRaw(h, "rTRC", curv(0, {}, 2));                 // identity: no gamma, no table
        icctest::writeRaw(h, "gTRC", curv(1, {563}));                 // u8Fixed8 563 = 2.19921875
        icctest::writeRaw(h, "bTRC", curv(3, {0, 32768, 65535}));
        // Declares 1000 entries but stores 6 bytes of them, so the reader has to limit the count
        // by the element's size.
        icctest::writeRaw(h, "kTRC", curv(1000, {0, 1000, 2000}));    // count beyond the element
        icctest::writeRaw(h, "lumi", curv(1, {}));                    // 12 bytes: too short
    });
    Ptr p(P::createProfile(bytes));
    ASSERT_TRUE(p);
    // Both outputs start with values no curve here yields, to show that a failed read of the
    // identity curve resets them to an empty table and gamma 0.
    std::vector<int> c{7};
    double g = -1;
    EXPECT_FALSE(p->getTRCTag(P::eTag_redTRC, c, &g));
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(g, 0.0);
    ASSERT_TRUE(p->getTRCTag(P::eTag_greenTRC, c, &g));
    EXPECT_EQ(g, 2.19921875);
    EXPECT_TRUE(c.empty());
    ASSERT_TRUE(p->getTRCTag(P::eTag_blueTRC, c, &g));
    EXPECT_EQ(c, (std::vector<int>{0, 32768, 65535}));
    EXPECT_EQ(g, 0.0);
    ASSERT_TRUE(p->getTRCTag(P::eTag_grayTRC, c, &g));
    EXPECT_EQ(c, (std::vector<int>{0, 1000, 2000})) << "only the stored entries";
    EXPECT_FALSE(p->getTRCTag(P::eTag_luminance, c, &g));
    EXPECT_FALSE(p->getTRCTag(P::eTag_mediaWhitePoint, c, &g)) << "another type";

    // getTRCs fails as a whole when one channel is the identity curve.
    std::vector<int> curves[3];
    // Red is the identity curve and has neither gamma nor table, so the call fails although green
    // and blue are readable. The two flag arrays are optional and may be null.
    double gammas[3] = {9, 9, 9};
    EXPECT_FALSE(p->getTRCs(curves, gammas, nullptr, nullptr));
}

// getTRCs estimates a gamma from a sampled table, whereas getTRCTag reports 0 for one. The
// estimate has to hold for any table length, not just for one common size.
TEST(IccTags, GammaOfTablesOfAnyLength)
{
    for (int n : {256, 1024, 4096}) {
        for (double gamma : {1.8, 2.2}) {
            const QByteArray bytes = icctest::makeRgbProfile(2.1, [&](cmsHPROFILE h) {
                icctest::writeRaw(h, "rTRC", gammaTable(n, gamma));
                icctest::writeRaw(h, "gTRC", gammaTable(n, gamma));
                icctest::writeRaw(h, "bTRC", gammaTable(n, gamma));
            });
            Ptr p(P::createProfile(bytes));
            ASSERT_TRUE(p);
            std::vector<int> curves[3];
            double gammas[3];
            bool isGamma[3], isLstar[3];
            ASSERT_TRUE(p->getTRCs(curves, gammas, isGamma, isLstar));
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(gammas[i], gamma, 0.01) << n << " entries";
                // The flag stays false even though the table follows a power law: the curve is
                // stored as samples, and these are returned in full beside the estimate.
                EXPECT_FALSE(isGamma[i]);
                EXPECT_FALSE(isLstar[i]);
                EXPECT_EQ(int(curves[i].size()), n);
            }
        }
    }
}

// getProfileTag is called twice: with a null buffer it only reports the size, then it copies into
// a buffer of that size. On the second call size is an input too, the room in the buffer.
TEST(IccTags, RawTagAccess)
{
    Ptr p(P::createSRGBProfile());
    ASSERT_TRUE(p);
    quint32 size = 0;
    int status = -1;
    ASSERT_TRUE(p->getProfileTag(sig("wtpt"), &size, nullptr, &status));
    // An XYZ element is 4 bytes of type, 4 reserved and three 4-byte numbers, which puts Y at
    // offset 12. There 65536 stands for 1.0 in s15Fixed16.
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(status, 0);
    QByteArray buf(int(size), '\0');
    ASSERT_TRUE(p->getProfileTag(sig("wtpt"), &size, buf.data(), &status));
    EXPECT_EQ(buf.left(4), QByteArray("XYZ "));
    EXPECT_EQ(icctest::rd32(buf, 12), 65536u) << "Y = 1.0";

    // One byte less than the 20 needed. The fill of 'x' would reveal a partial copy.
    QByteArray small(19, 'x');
    quint32 smallSize = 19;
    EXPECT_FALSE(p->getProfileTag(sig("wtpt"), &smallSize, small.data(), &status));
    EXPECT_EQ(small, QByteArray(19, 'x')) << "nothing copied";

    // The return value alone tells that the tag is absent. Status starts at -1 to prove that the
    // call sets it to 0.
    size = 77;
    status = -1;
    EXPECT_FALSE(p->getProfileTag(sig("targ"), &size, nullptr, &status));
    EXPECT_EQ(status, 0) << "an absent tag is no error";
}

// privateData joins a fixed prefix and a name and text for each private tag with single zero
// bytes, and puts none at the end. Without private tags the result is empty, prefix included.
TEST(IccTags, PrivateDataLayouts)
{
    struct Case { std::vector<std::pair<const char*, QByteArray>> tags; QByteArray expected; };
    // The explicit lengths are needed because a QByteArray made from a bare literal would end at
    // the first zero byte. For the first text they add up as 10 + 1 + 4 + 1 + 7 = 23. The
    // one-letter "w" makes an element of 8 + 1 + 1 = 10 bytes, just long enough to be kept.
    const Case cases[] = {
        {{}, QByteArray()},
        {{{"targ", "IT8.7/2"}}, QByteArray("Quellmarke\0targ\0IT8.7/2", 23)},
        {{{"Exif", "Canon"}, {"wofl", "job 7"}, {"targ", "CC24"}},
         QByteArray("Quellmarke\0Exif\0Canon\0wofl\0job 7\0targ\0CC24", 42)},
        // An empty text element (9 bytes) is below the 10 a text tag needs: left out.
        {{{"wofl", "w"}, {"Exif", QByteArray("")}}, QByteArray("Quellmarke\0wofl\0w", 17)},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = icctest::makeRgbProfile(2.1, [&](cmsHPROFILE h) {
            for (const auto& t : c.tags)
                icctest::writeRaw(h, t.first, icctest::textElement(t.second));
        });
        Ptr p(P::createProfile(bytes));
        ASSERT_TRUE(p);
        // Compared as hex so that the embedded zero bytes can be seen when a case fails.
        EXPECT_EQ(p->privateData().toHex(), c.expected.toHex());
    }
}

// Reads the colorants through each getColorants overload, then goes through the matrix, text and
// XYZ readers with good, short, mistyped and absent tags. What a failed call leaves in its outputs
// and status is part of what is checked.
TEST(IccTags, ColorantsMatricesTextsAndXYZStatus)
{
    Ptr srgb(P::createSRGBProfile());
    ASSERT_TRUE(srgb);
    double m[3][3];
    ASSERT_TRUE(srgb->getColorants(m));
    xyz r;
    ASSERT_TRUE(srgb->getXYZTag(P::eTag_redColorant, r, nullptr));
    EXPECT_EQ(m[0][0], r.X);  // red in the first column
    EXPECT_EQ(m[1][0], r.Y);
    EXPECT_EQ(m[2][0], r.Z);
    // Columns sum to the D50 white: linear RGB (1, 1, 1) is the PCS white.
    const double d50[3] = {0.9642, 1.0, 0.8249};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m[i][0] + m[i][1] + m[i][2], d50[i], 2e-4);
    xyz three[3];
    ASSERT_TRUE(srgb->getColorants(three));
    EXPECT_EQ(three[2].Z, m[2][2]);
    // The cast selects the overload that takes an array of three colours. A null array is refused,
    // while the overload with separate pointers, called next, accepts null for colours that are
    // not wanted.
    EXPECT_FALSE(srgb->getColorants(static_cast<xyz*>(nullptr)));
    EXPECT_TRUE(srgb->getColorants(nullptr, nullptr, &three[0]));

    // A version 4 profile from LittleCMS carries the Bradford D65 -> D50 'chad' (Lindbloom's
    // matrix; his D50 Z of 0.82521 against the ICC's 0.8249 moves the last row by 5e-4).
    const QByteArray v4 = icctest::makeRgbProfile(4.3, [](cmsHPROFILE h) {
        icctest::writeRaw(h, "targ", icctest::textElement("CC24"));
        // The private tags serve as carriers for damaged elements. A 3x3 matrix needs 8 + 9 * 4 =
        // 44 bytes, and this element has 16.
        icctest::writeRaw(h, "wofl", icctest::element("sf32", QByteArray(8, '\0')));  // too short
        icctest::writeRaw(h, "Exif", icctest::element("XYZ ", QByteArray(8, '\0')));  // 16 bytes
    });
    Ptr p(P::createProfile(v4));
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->getMatrixTag(P::eTag_chromaticAdaptation, m));
    EXPECT_NEAR(m[0][0], 1.0478112, 1e-4);
    EXPECT_NEAR(m[0][2], -0.0501270, 1e-4);
    EXPECT_NEAR(m[2][2], 0.7521316, 1e-3);
    // A null destination is allowed and turns the call into a test for a readable matrix.
    EXPECT_TRUE(p->getMatrixTag(P::eTag_chromaticAdaptation, nullptr));
    EXPECT_FALSE(p->getMatrixTag(P::eTag_wofl, m));
    EXPECT_FALSE(p->getMatrixTag(P::eTag_mediaWhitePoint, m));

    QString text = QStringLiteral("kept");
    ASSERT_TRUE(p->getTextTag(P::eTag_targ, text));
    EXPECT_EQ(text, QStringLiteral("CC24"));
    // Unlike getTRCTag, which empties its table on failure, getTextTag must leave the caller's
    // string alone. The preset text shows this.
    text = QStringLiteral("kept");
    EXPECT_FALSE(p->getTextTag(P::eTag_wofl, text));
    EXPECT_EQ(text, QStringLiteral("kept"));

    int status = 0;
    xyz v;
    EXPECT_FALSE(p->getXYZTag(P::eTag_Exif, v, &status));
    EXPECT_EQ(status, 1) << "shorter than 20 bytes";
    EXPECT_FALSE(p->getXYZTag(P::eTag_targ, v, &status));
    // "CC24" gives 8 + 4 + 1 = 13 bytes, so this tag is both too short and of another type, and
    // status 1 shows which check comes first.
    EXPECT_EQ(status, 1) << "13 bytes: the length is checked before the type";
    EXPECT_FALSE(p->getXYZTag(P::eTag_copyright, v, &status));
    EXPECT_EQ(status, 3) << "another type";
    EXPECT_FALSE(p->getXYZTag(P::eTag_luminance, v, &status));
    // Here an absent tag does set an error status, whereas getProfileTag reports 0 for one.
    EXPECT_NE(status, 0) << "absent";
    // setXYZTag changes an existing tag only: it fails on an absent one and does not create it.
    EXPECT_FALSE(p->setXYZTag(P::eTag_luminance, v, &status));
    EXPECT_NE(status, 0);
}

// The description is read from the 'mluc' type and from the older 'desc' type. Damaged or missing
// descriptions must neither stop the profile from opening nor yield anything but an empty string.
TEST(IccTags, Descriptions)
{
    // Version 4: the first multi-localised record, whatever its language.
    const QByteArray v4 = icctest::makeRgbProfile(4.3, [](cmsHPROFILE h) {
        cmsMLU* mlu = cmsMLUalloc(nullptr, 2);
        cmsMLUsetWide(mlu, "de", "DE", L"Farbr\u00e4ume");
        cmsMLUsetWide(mlu, "en", "US", L"Colour spaces");
        cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
        cmsMLUfree(mlu);
    });
    Ptr p(P::createProfile(v4));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->description(), QString::fromUtf8("Farbr\xc3\xa4ume"));

    struct Case { QByteArray desc; QString expected; };
    // One record of 12 bytes for "enUS" whose 8 bytes of text are said to start at 0xFFFFFFF0, far
    // outside the element.
    QByteArray badRecord = u32(1) + u32(12) + QByteArray("enUS") + u32(8) + u32(0xFFFFFFF0u);
    // In order: no tag at all, a sound 'desc', a text length of 0, a length of 500 with 6 bytes
    // stored, a record pointing outside, a record announced but not stored, and a type that is not
    // a description. Only the second gives text.
    const Case cases[] = {
        {QByteArray(), QString()},
        {icctest::element("desc", u32(6) + QByteArray("Hello\0", 6) + QByteArray(80, '\0')), QStringLiteral("Hello")},
        {icctest::element("desc", u32(0) + QByteArray(80, '\0')), QString()},
        {icctest::element("desc", u32(500) + QByteArray("Hello\0", 6)), QString()},
        {icctest::element("mluc", badRecord), QString()},
        {icctest::element("mluc", u32(1) + u32(12)), QString()},
        {icctest::element("text", QByteArray("plain\0", 6)), QString()},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = icctest::makeRgbProfile(2.1, [&](cmsHPROFILE h) {
            if (c.desc.isEmpty())
                cmsWriteTag(h, cmsSigProfileDescriptionTag, nullptr);  // removes it
            else
                icctest::writeRaw(h, "desc", c.desc);
        });
        Ptr q(P::createProfile(bytes));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->description(), c.expected) << c.desc.left(16).toHex().constData();
    }
}

// Edits are checked three ways: read back through the tag getters, seen in a fresh transform, and
// in the serialised buffer, which must remain a sound profile.
TEST(IccTags, EditsReachTransformsAndKeepSharedTags)
{
    // Adobe RGB (1998): the three TRCs share one element.
    Ptr adobe(P::createAdobeRGBProfile());
    ASSERT_TRUE(adobe);
    // The edit has to give red an element of its own. Writing into the shared one would change
    // green and blue as well, which the reads below would show.
    ASSERT_TRUE(adobe->setTRCTag(P::eTag_redTRC, 1.0));
    std::vector<int> c;
    double g = 0;
    ASSERT_TRUE(adobe->getTRCTag(P::eTag_redTRC, c, &g));
    EXPECT_EQ(g, 1.0);
    ASSERT_TRUE(adobe->getTRCTag(P::eTag_greenTRC, c, &g));
    EXPECT_EQ(g, 2.19921875) << "green keeps the shared curve";
    ASSERT_TRUE(adobe->getTRCTag(P::eTag_blueTRC, c, &g));
    EXPECT_EQ(g, 2.19921875);
    // Red 0.5 is now linear: X = 0.5 x 0.609741; green 0.5 still goes through gamma 2.2.
    const double red[3] = {0.5, 0, 0}, green[3] = {0, 0.5, 0};
    EXPECT_NEAR(toXYZ(adobe, red).X, 0.5 * 0.609741, 1e-3);
    // 0.5^2.19921875 is about 0.2178, so Y is about 0.136. Had green become linear like red, Y
    // would be about 0.313, far outside the tolerance.
    EXPECT_NEAR(toXYZ(adobe, green).Y, std::pow(0.5, 2.19921875) * 0.625671, 1e-3);
    expectSoundProfile(adobe->buffer(), kMatrixShaperTags);

    // A colorant edit: rounding halves upwards to s15Fixed16, seen by the next transform.
    Ptr srgb(P::createSRGBProfile());
    ASSERT_TRUE(srgb);
    int status = -1;
    // Z lies exactly between two steps of 1/65536, so it tells the rounding direction: 1.5 steps
    // are stored as 2, where truncation would give 1.
    ASSERT_TRUE(srgb->setXYZTag(P::eTag_redColorant, xyz{0.5, 0.25, 1.5 / 65536}, &status));
    EXPECT_EQ(status, 0);
    xyz r;
    ASSERT_TRUE(srgb->getXYZTag(P::eTag_redColorant, r, nullptr));
    EXPECT_EQ(r.Z, 2.0 / 65536);
    // Full red alone selects the first matrix column, so the result is the edited colorant itself
    // whatever the red curve does between its ends.
    const double one[3] = {1, 0, 0};
    EXPECT_NEAR(toXYZ(srgb, one).X, 0.5, 1e-4);
    EXPECT_NEAR(toXYZ(srgb, one).Y, 0.25, 1e-4);
    expectSoundProfile(srgb->buffer(), kMatrixShaperTags);
    // Offset 80 is the creator field of the header.
    EXPECT_EQ(icctest::rd32(srgb->buffer(), 80), sig("qmrk")) << "the header survives the re-serialisation";

    // Version 4: the profile ID follows the edit.
    Ptr v4(P::createProfile(icctest::makeRgbProfile(4.3)));
    ASSERT_TRUE(v4);
    const QByteArray before = v4->buffer();
    ASSERT_TRUE(v4->setXYZTag(P::eTag_mediaWhitePoint, xyz{0.9642, 1.0, 0.8249}, &status));
    quint32 size = 5;
    QByteArray targ = icctest::textElement("ColorChecker 24");
    // The assignment yields size itself, so the call receives its address already holding the
    // element's 24 bytes (8 + 15 characters + 1).
    ASSERT_TRUE(v4->setProfileTag(sig("targ"), &(size = quint32(targ.size())), targ.data(), &status));
    const QByteArray after = v4->buffer();
    // The ID must differ from the earlier one and must not be blank either, since zeros would mean
    // that it was dropped and not recomputed.
    EXPECT_NE(after.mid(84, 16), before.mid(84, 16));
    EXPECT_NE(after.mid(84, 16), QByteArray(16, '\0'));
    expectSoundProfile(after, kMatrixShaperTags);
    QString text;
    ASSERT_TRUE(v4->getTextTag(P::eTag_targ, text));
    EXPECT_EQ(text, QStringLiteral("ColorChecker 24"));
}

// setProfileTag on a profile opened from a path also writes the file. A second object opened from
// the same path proves it, as it shares no memory with the first.
TEST(IccTags, SetProfileTagCommitsToTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.icc");
    {
        // The inner block closes the file, and so flushes it, before createProfile reads it by
        // path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(icctest::makeRgbProfile(2.1));
    }
    Ptr p(P::createProfile(path));
    ASSERT_TRUE(p);
    // An uncommitted edit stays in memory.
    ASSERT_TRUE(p->setTRCTag(P::eTag_redTRC, 2.0));
    QByteArray targ = icctest::textElement("IT8");
    quint32 size = quint32(targ.size());
    int status = -1;
    ASSERT_TRUE(p->setProfileTag(sig("targ"), &size, targ.data(), &status));
    EXPECT_EQ(status, 0);
    Ptr reread(P::createProfile(path));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->privateData(), QByteArray("Quellmarke\0targ\0IT8", 19));
    expectSoundProfile(reread->buffer(), kMatrixShaperTags);
}

// Each case damages one thing in a profile known to open, so a refusal can be put down to that
// damage. createProfile must answer with null.
TEST(IccTags, MalformedProfilesOpenAsInvalid)
{
    const QByteArray good = icctest::makeRgbProfile(2.1);
    ASSERT_TRUE(Ptr(P::createProfile(good)));
    const int n = int(icctest::rd32(good, 128));
    // Overwrites one 32-bit field in a copy, leaving good intact for the next case.
    auto patched = [&](int at, quint32 v) {
        QByteArray b = good;
        icctest::be32(b.data() + at, v);
        return b;
    };
    struct Case { QByteArray bytes; const char* what; };
    // The tag count is at 128 and the first table entry at 132, with its signature, then its
    // offset at 136 and size at 140. Entries are 12 bytes apart, so 136 + 12 * (n - 1) is the
    // offset field of the last one.
    const Case cases[] = {
        {good.left(good.size() - 1), "truncated by one byte"},
        {good.left(200), "truncated inside the tag data"},
        {good.left(131), "shorter than header and tag count"},
        {patched(0, quint32(good.size()) + 4), "declared size beyond the data"},
        {patched(0, 100), "declared size below the header"},
        {patched(36, sig("acsq")), "wrong magic"},
        {patched(128, 0x7FFFFFFF), "tag count beyond the data"},
        {patched(128, quint32((good.size() - 132) / 12 + 1)), "tag table one entry too long"},
        {patched(136, quint32(good.size())), "tag offset at the end"},
        {patched(140, quint32(good.size())), "tag size beyond the end"},
        {patched(136, 0xFFFFFFF0u), "offset + size wraps in 32 bits"},
        {patched(136 + 12 * (n - 1), 0), "tag data inside the header"},
        {QByteArray(good.size(), '\0'), "zeros"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Ptr(P::createProfile(c.bytes))) << c.what;

    // Bytes after the declared size (padding of an embedded profile) are not part of it.
    Ptr padded(P::createProfile(good + QByteArray(13, '\x55')));
    ASSERT_TRUE(padded);
    // The buffer is cut to the declared size, so the 13 extra bytes would not be written out by a
    // later save.
    EXPECT_EQ(padded->buffer(), good);
}

// Covers saving onto the file the profile came from, to a new file, to places that cannot be
// written, and from a profile that never had a file.
TEST(IccTags, SaveNeverLosesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("own.icc");
    const QByteArray bytes = icctest::makeRgbProfile(2.1);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Ptr p(P::createProfile(path));
    ASSERT_TRUE(p);
    // Gives an empty array when the file cannot be opened, so a missing file fails the comparisons
    // with real contents.
    auto contents = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(p->save(path)) << "onto its own file";
    EXPECT_EQ(contents(path), bytes);
    EXPECT_TRUE(p->save(dir.filePath("copy.icc")));
    EXPECT_EQ(contents(dir.filePath("copy.icc")), bytes);
    EXPECT_FALSE(p->save(dir.filePath("missing/folder/x.icc")));
    EXPECT_FALSE(p->save(QString()));
    // A failed save leaves an existing destination as it was.
    const QString target = dir.filePath("target.icc");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Without write permission on the folder no new file can be made in it, although target.icc
    // itself stays writable. The save must then report failure and not fall back on overwriting
    // the old file in place.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(dir.path()).isWritable()) {  // root ignores permissions
        EXPECT_FALSE(p->save(target));
        EXPECT_EQ(contents(target), QByteArray("old"));
    }
    // Write permission has to return before the next save into this folder, and for QTemporaryDir
    // to be able to remove its contents.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Ptr mem(P::createZentaRGBProfile());
    ASSERT_TRUE(mem);
    EXPECT_TRUE(mem->save(dir.filePath("z.icc")));
    EXPECT_EQ(contents(dir.filePath("z.icc")), mem->buffer());
}
