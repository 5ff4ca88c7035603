// Match worlds: the platform encodings, world creation, colours against ArgyllCMS (a colour engine
// that shares no code with LittleCMS), image matching over any layout, and the world mutex.

#include "qmrk_ColorImage.h"
#include "ColorSpaces.h"
#include "qmrk_ColorProfile.h"
#include "qmrk_ColorWorld.h"
#include "vx_wait.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using W = qmrk_ColorWorld;
using C = qmrk_ColorimetryIF;
using Img = std::unique_ptr<qmrk_ColorImageIF>;
using Prof = std::unique_ptr<qmrk_ColorProfileIF>;
using World = std::unique_ptr<qmrk_ColorWorldIF>;
// Relative colorimetric maps the source white onto the destination white, which is why the tests
// can expect sRGB white to give L* 100 with a* and b* at 0.
constexpr auto kRel = qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric;

// CIE 1976 colour difference, the straight-line distance in Lab: (50, 0, 0) against (50, 3, 4)
// gives 5. The tolerances of 0.5 and 0.1 in the tests below are in this unit.
double deltaE76(const C::LabColor& a, const C::LabColor& b)
{
    return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

// Reads one 16-bit sample at row r, column c, channel k, in the machine's own byte order. It is
// meant for images with 16-bit storage; on an 8-bit image it would run into the neighbouring
// sample.
quint16 word(const qmrk_ColorImageIF& im, int r, int c, int k)
{
    quint16 v;
    // data() hands out a byte pointer, so the two bytes are copied instead of read through a cast
    // pointer, which could break alignment and aliasing rules.
    std::memcpy(&v, im.data(r, c, k), 2);
    return v;
}

// A profile of another kind than the platform's ICC profiles (as a DNG camera profile is).
class ForeignProfile : public qmrk_ColorProfile
{
public:
    // The answers are chosen so that only the kind of profile is unusual: it calls itself valid,
    // an input profile, RGB over XYZ. When CreationRules sees it refused, an invalid profile or an
    // odd colour space is therefore not the explanation.
    bool isDCP() const override { return true; }
    bool isValid() const override { return true; }
    eColorSpace dataColorSpace() const override { return eColorSpace_RGB; }
    eColorSpace profileConnectionSpace() const override { return eColorSpace_XYZ; }
    eProfileClass profileClass() const override { return eProfileClass_Input; }
    QString description() const override { return QString(); }
    QByteArray buffer() const override { return QByteArray(); }
    QString path() const override { return QString(); }
    // The tag accessors report failure and leave their output arguments alone, so a caller must
    // look at the return value before using them.
    bool getMatrixTag(eTagID, double[3][3]) const override { return false; }
    bool getTextTag(eTagID, QString&) const override { return false; }
    bool getXYZTag(eTagID, xyzColor&, int*) const override { return false; }
    bool setXYZTag(eTagID, const xyzColor&, int*) override { return false; }
    bool getTRCTag(eTagID, std::vector<int>&, double*) const override { return false; }
    bool setTRCTag(eTagID, double) override { return false; }
    bool getProfileTag(quint32, quint32*, void*, int*) const override { return false; }
    bool setProfileTag(quint32, quint32*, void*, int*) override { return false; }
};

} // namespace

// Pins the 16-bit scales that the image tests further down rely on when they turn Lab and XYZ
// values into sample words.
TEST(MatchWorld, EncodingsAndClamping)
{
    EXPECT_EQ(W::encodeUnit(1.0), 65535);
    EXPECT_EQ(W::encodeUnit(0.5), 32768); // 32767.5 rounds up
    EXPECT_EQ(W::encodeUnit(0.0), 0);
    // XYZ uses 327.68 steps per unit, so that 100 becomes 32768: 96.422 x 327.68 = 31595.6,
    // rounded to 31596, and 82.521 x 327.68 = 27040.5, just under the half, gives 27040.
    EXPECT_EQ(W::encodeXYZ(96.422), 31596);
    EXPECT_EQ(W::encodeXYZ(100.0), 32768);
    EXPECT_EQ(W::encodeXYZ(82.521), 27040);
    // L* spreads 0 to 100 over 0 to 65535, so 50 is 32767.5 and rounds up to 32768.
    EXPECT_EQ(W::encodeL(50.0), 32768);
    // a* and b* use 256 steps per unit with an offset of 128: -128 gives 0, and 0 gives 128 x 256
    // = 32768. This differs from the L* scale, so the two encoders can't be swapped.
    EXPECT_EQ(W::encodeAB(-128.0), 0);
    EXPECT_EQ(W::encodeAB(0.0), 32768);
    EXPECT_DOUBLE_EQ(W::decodeL(65535), 100.0);
    EXPECT_DOUBLE_EQ(W::decodeAB(32768), 0.0);
    EXPECT_DOUBLE_EQ(W::decodeAB(0), -128.0);
    EXPECT_DOUBLE_EQ(W::decodeXYZ(32768), 100.0);
    EXPECT_DOUBLE_EQ(W::decodeUnit(65535), 1.0);
    // Out of range: held at the ends instead of keeping the low 16 bits.
    struct Case
    {
        quint16 got, expected;
        const char* what;
    };
    // The first row is the tightest one: (128 + 128) x 256 = 65536 is a single step too far, and
    // its low 16 bits would be 0, turning the strongest a* into the weakest. XYZ 200 hits the same
    // 65536. NaN compares false with every bound, so it needs a defined result too, and that is 0.
    const Case cases[] = {
        {W::encodeAB(128.0), 65535, "a* 128"},     {W::encodeAB(300.0), 65535, "a* 300"},
        {W::encodeAB(-200.0), 0, "a* -200"},       {W::encodeUnit(1.001), 65535, "rgb 1.001"},
        {W::encodeUnit(-0.1), 0, "rgb -0.1"},      {W::encodeXYZ(200.0), 65535, "XYZ 200"},
        {W::encodeXYZ(-3.0), 0, "XYZ -3"},         {W::encodeL(104.0), 65535, "L* 104"},
        {W::encodeL(std::nan("")), 0, "L* NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

// Covers which profile pairs and intents give a world, and the conversion helpers that answer 0
// for something they cannot map.
TEST(MatchWorld, CreationRules)
{
    Prof srgb(qmrk_ColorProfileIF::createSRGBProfile());
    Prof lab(qmrk_ColorProfileIF::createLabProfile());
    ASSERT_TRUE(srgb && lab);
    ForeignProfile camera;
    // Black point compensation is refused even though both profiles are good. Wrapping the result
    // in World means that a pointer returned against expectation is still freed.
    EXPECT_FALSE(World(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), lab.get(),
                                                           qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetricBPC)));
    EXPECT_FALSE(World(qmrk_ColorWorldIF::createMatchWorld(nullptr, lab.get(), kRel)));
    EXPECT_FALSE(World(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), nullptr, kRel)));
    // The foreign profile is tried on each side in turn, since source and destination both have to
    // be profiles the platform can use.
    EXPECT_FALSE(World(qmrk_ColorWorldIF::createMatchWorld(&camera, lab.get(), kRel)));
    EXPECT_FALSE(World(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), &camera, kRel)));
    // Intents 0 to 3 all have to produce a valid world for the same pair that was refused with the
    // compensation intent above.
    for (int intent = 0; intent < 4; ++intent) {
        World w(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), lab.get(),
                                                    qmrk_ColorWorldIF::eRenderingIntent(intent)));
        ASSERT_TRUE(w) << intent;
        EXPECT_TRUE(w->isValid());
    }
    // Compares addresses: code that locks through the interface must hold the very same mutex as
    // code that uses the static member directly.
    EXPECT_EQ(qmrk_ColorWorldIF::mutex(), &qmrk_ColorWorld::sMutex);
    // 7 lies outside the four intents accepted above and falls back to 0.
    EXPECT_EQ(qmrk_ColorWorld_OSX::convertRenderingIntent(7), 0u);
    EXPECT_EQ(qmrk_ColorWorld_OSX::convertColorSpace(kRGB, 2), 0x6901u);
    EXPECT_EQ(qmrk_ColorWorld_OSX::convertColorSpace(qmrk_ColorProfileIF::eColorSpace_CMYK, 1), 0x0802u);
    EXPECT_EQ(qmrk_ColorWorld_OSX::convertColorSpace(qmrk_ColorProfileIF::eColorSpace_MCH6, 1), 0x2312u);
    // A result of 0 means there is no platform layout. It depends on both arguments: 5CLR has none
    // here while MCH6 does, and Gray has none when the second argument is 4.
    EXPECT_EQ(qmrk_ColorWorld_OSX::convertColorSpace(qmrk_ColorProfileIF::eColorSpace_5CLR, 2), 0u);
    EXPECT_EQ(qmrk_ColorWorld_OSX::convertColorSpace(qmrk_ColorProfileIF::eColorSpace_Gray, 4), 0u);
}

// Sends the same colours through a match world and through xicclu and compares them in order. The
// test is skipped, not failed, where the tool is missing.
TEST(MatchWorld, SrgbToLabAgreesWithArgyll)
{
    const QString xicclu = QStandardPaths::findExecutable(QStringLiteral("xicclu"));
    if (xicclu.isEmpty())
        GTEST_SKIP() << "ArgyllCMS's xicclu is not installed (Debian package argyll)";
    Prof srgb(qmrk_ColorProfileIF::createSRGBProfile());
    Prof lab(qmrk_ColorProfileIF::createLabProfile());
    World w(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), lab.get(), kRel));
    ASSERT_TRUE(w);

    std::vector<C::rgbColor> rgb;
    // Seven levels per channel give 7 x 7 x 7 = 343 colours. Blue changes fastest, so the first
    // entry is black and the last is white, which the checks on ours.back() depend on.
    const double steps[] = {0.0, 0.1, 0.25, 0.5, 0.73, 0.9, 1.0};
    for (double r : steps)
        for (double g : steps)
            for (double b : steps)
                rgb.push_back({r, g, b});
    std::vector<C::LabColor> ours(rgb.size());
    ASSERT_TRUE(w->matchColors(rgb.data(), ours.data(), int(rgb.size())));

    // ArgyllCMS reads version 2 profiles; our built-in sRGB is one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("srgb.icc"));
    {
        // The inner block matters: the file object is destroyed at its end, which flushes and
        // closes the file before xicclu opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(srgb->buffer());
    }
    QByteArray input;
    // One line per colour, with a dot as the decimal separator whatever the locale, because
    // QByteArray::number formats in the C locale.
    for (const C::rgbColor& c : rgb)
        input += QByteArray::number(c.r, 'f', 6) + ' ' + QByteArray::number(c.g, 'f', 6) + ' '
               + QByteArray::number(c.b, 'f', 6) + '\n';
    QProcess p;
    // The options ask for the forward table, relative colorimetric intent and Lab output, so that
    // the result is comparable with a world made with kRel.
    p.start(xicclu, {QStringLiteral("-v0"), QStringLiteral("-ff"), QStringLiteral("-ir"),
                     QStringLiteral("-pl"), path});
    ASSERT_TRUE(p.waitForStarted());
    p.write(input);
    // xicclu reads its input until end of file. Without closing the channel it would go on waiting
    // and the next line would run into its timeout.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(kVxWaitMs));
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    size_t n = 0;
    double worst = 0.0;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Output is matched to colours by position. Blank lines, such as the piece after the last
        // newline, have fewer than three fields and are passed over; the test on n keeps extra
        // lines from indexing past the end of ours.
        if (f.size() < 3 || n >= ours.size())
            continue;
        const C::LabColor argyll{f[0].toDouble(), f[1].toDouble(), f[2].toDouble()};
        const double dE = deltaE76(argyll, ours[n]);
        worst = std::max(worst, dE);
        EXPECT_LT(dE, 0.5) << "rgb " << rgb[n].r << " " << rgb[n].g << " " << rgb[n].b;
        ++n;
    }
    // Without this count, an empty or shortened output would pass, because the comparison loop
    // would simply run fewer times.
    EXPECT_EQ(n, ours.size());
    std::printf("sRGB -> Lab against xicclu: worst dE76 %.4f over %zu colours\n", worst, n);
    // White is L* 100, a*, b* 0 in a D50 connection space.
    EXPECT_NEAR(ours.back().L, 100.0, 0.01);
    EXPECT_NEAR(ours.back().a, 0.0, 0.01);
}

// Exercises matchColors for the different value types, including round trips, in-place use and
// calls that must be refused.
TEST(MatchWorld, ColourListsAndTheirFailures)
{
    Prof srgb(qmrk_ColorProfileIF::createSRGBProfile());
    Prof xyz(qmrk_ColorProfileIF::createXYZProfile());
    Prof lab(qmrk_ColorProfileIF::createLabProfile());
    Prof adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    World toXYZ(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), xyz.get(), kRel));
    World fromXYZ(qmrk_ColorWorldIF::createMatchWorld(xyz.get(), srgb.get(), kRel));
    World toLab(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), lab.get(), kRel));
    World fromLab(qmrk_ColorWorldIF::createMatchWorld(lab.get(), srgb.get(), kRel));
    World rgbToRgb(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), adobe.get(), kRel));
    ASSERT_TRUE(toXYZ && fromXYZ && toLab && fromLab && rgbToRgb);

    // sRGB red in XYZ (D50, Bradford-adapted primaries): 43.61, 22.25, 1.39.
    const C::rgbColor red{1.0, 0.0, 0.0};
    // Starts at -1, a value the conversion does not deliver, so a call that returned true without
    // writing would be noticed.
    C::XYZColor x{-1, -1, -1};
    ASSERT_TRUE(toXYZ->matchColors(&red, &x, 1));
    EXPECT_NEAR(x.X, 43.61, 0.05);
    EXPECT_NEAR(x.Y, 22.25, 0.05);
    EXPECT_NEAR(x.Z, 1.39, 0.05);
    C::rgbColor back{-1, -1, -1};
    // Feeds the XYZ result just obtained back in, so this step checks the inverse world and
    // depends on the one before.
    ASSERT_TRUE(fromXYZ->matchColors(&x, &back, 1));
    EXPECT_NEAR(back.r, 1.0, 2e-3);
    EXPECT_NEAR(back.g, 0.0, 2e-3);

    // Lab -> rgb -> Lab round trip of in-gamut colours.
    const C::LabColor labs[] = {{50, 10, -20}, {80, -5, 30}, {30, 20, 10}, {100, 0, 0}};
    C::rgbColor rgbs[4];
    ASSERT_TRUE(fromLab->matchColors(labs, rgbs, 4));
    C::LabColor again[4];
    // Takes the rgb values from the previous call, so the error measured is that of both
    // directions together. White is among the colours, right at the edge of the gamut.
    ASSERT_TRUE(toLab->matchColors(rgbs, again, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(deltaE76(labs[i], again[i]), 0.1) << i;

    // rgb -> rgb in place and out of place agree.
    C::rgbColor a[2] = {{0.2, 0.5, 0.8}, {1, 1, 1}}, b[2];
    // The copying call has to come first: the in-place call below overwrites a, and b must be made
    // from the original values. Exact equality is expected, since both start from the same
    // numbers.
    ASSERT_TRUE(rgbToRgb->matchColors(a, b, 2));
    ASSERT_TRUE(rgbToRgb->matchColors(a, 2));
    EXPECT_EQ(a[0].r, b[0].r);
    EXPECT_EQ(a[0].b, b[0].b);
    EXPECT_NEAR(a[1].g, 1.0, 1e-4);

    // Count 0, missing arrays, and a pair of value types the world does not have: false, output
    // untouched.
    C::LabColor untouched{-7, -7, -7};
    EXPECT_FALSE(toLab->matchColors(&red, &untouched, 0));
    // The cast tells the compiler which value type is meant; a bare nullptr has no element type to
    // select the Lab overload with.
    EXPECT_FALSE(toLab->matchColors(&red, static_cast<C::LabColor*>(nullptr), 1));
    EXPECT_EQ(untouched.L, -7);
    EXPECT_FALSE(toXYZ->matchColors(&red, &untouched, 1)); // the world delivers XYZ, not Lab
    EXPECT_EQ(untouched.L, -7);
    const C::cmykColor cmyk{0.1, 0.2, 0.3, 0.4};
    // The world takes RGB, so four-channel input is refused although the output type is the right
    // one.
    EXPECT_FALSE(toLab->matchColors(&cmyk, &untouched, 1));
    EXPECT_EQ(untouched.a, -7);
}

// Runs matchImage over different bit depths, channel orders and colour spaces, and uses
// matchColors or a second image as the reference.
TEST(MatchWorld, ImagesInAnyLayout)
{
    Prof srgb(qmrk_ColorProfileIF::createSRGBProfile());
    Prof lab(qmrk_ColorProfileIF::createLabProfile());
    Prof adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    World w(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), lab.get(), kRel));
    ASSERT_TRUE(w);

    // An 8-bit reversed view over a QImage and the same pixels packed R, G, B give the same Lab.
    const int width = 7, height = 3;
    QImage image(width, height, QImage::Format_ARGB32);
    Img packed(qmrk_ColorImageIF::createColorImage(width, height, kRGB, 8, 3, 0, false));
    std::vector<C::rgbColor> colours;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // The factors make neighbouring pixels and channels differ, so swapped channels or a
            // wrong row step show up. Row 1, column 2 is R = 97 + 62 = 159, G = 106, B = 241.
            const int R = (r * 97 + c * 31) % 256, G = (c * 53) % 256, B = (r * 41 + 200) % 256;
            image.setPixel(c, r, qRgba(R, G, B, 255));
            *packed->data(r, c, 0) = uchar(R);
            *packed->data(r, c, 1) = uchar(G);
            *packed->data(r, c, 2) = uchar(B);
            // The list is filled row by row, so pixel (r, c) is entry r x width + c. R = 159
            // becomes 159 / 255, which encodes to 40863, the same as 159 x 257.
            colours.push_back({R / 255.0, G / 255.0, B / 255.0});
        }
    Img view(qmrk_ColorImageIF::createColorImage(image, kRGB));
    Img labA(qmrk_ColorImageIF::createColorImage(width, height, kLab, 16, 3, 0, false));
    Img labB(qmrk_ColorImageIF::createColorImage(width, height, kLab, 16, 3, 0, false));
    ASSERT_TRUE(w->matchImage(*view, *labA));
    ASSERT_TRUE(w->matchImage(*packed, *labB));
    std::vector<C::LabColor> listed(colours.size());
    ASSERT_TRUE(w->matchColors(colours.data(), listed.data(), int(colours.size())));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int k = 0; k < 3; ++k) {
                // ASSERT stops at the first differing sample, so one layout mistake does not print
                // a failure for every pixel.
                ASSERT_EQ(word(*labA, r, c, k), word(*labB, r, c, k));
            }
    // ... and agree with the colour list (8-bit samples widened by 257 are the same 16-bit values).
    for (int i = 0; i < width * height; ++i) {
        // Undoes the row-by-row numbering: entry 9 with a width of 7 is row 1, column 2.
        const int r = i / width, c = i % width;
        EXPECT_EQ(word(*labA, r, c, 0), W::encodeL(listed[size_t(i)].L));
        EXPECT_EQ(word(*labA, r, c, 1), W::encodeAB(listed[size_t(i)].a));
    }

    // In place, row by row: sRGB -> Adobe RGB on one 16-bit image equals the copy-out result.
    World rr(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), adobe.get(), kRel));
    Img a(qmrk_ColorImageIF::createColorImage(width, height, kRGB, 16, 3, 0, false));
    Img b(qmrk_ColorImageIF::createColorImage(width, height, kRGB, 16, 3, 0, false));
    ASSERT_TRUE(a->copyFrom(*packed));
    // b must be produced before the in-place call, which replaces the source pixels in a.
    ASSERT_TRUE(rr->matchImage(*a, *b));
    ASSERT_TRUE(rr->matchImage(*a, *a));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(word(*a, r, c, k), word(*b, r, c, k));

    // 12-bit source data reach the platform scaled to 16 bits: same Lab as the 16-bit image.
    Img twelve(qmrk_ColorImageIF::createColorImage(1, 1, kRGB, 12, 3, 0, false));
    Img sixteen(qmrk_ColorImageIF::createColorImage(1, 1, kRGB, 16, 3, 0, false));
    const quint16 v12[3] = {4095, 2048, 0};
    // The exact quotient is 32775.502, so 32776 is the nearest 16-bit partner of the 12-bit value
    // 2048. The ends 0 and 4095 map to 0 and 65535.
    const quint16 v16[3] = {65535, 32776, 0}; // 2048 x 65535 / 4095 = 32776.0
    for (int k = 0; k < 3; ++k) {
        std::memcpy(twelve->data(0, 0, k), &v12[k], 2);
        std::memcpy(sixteen->data(0, 0, k), &v16[k], 2);
    }
    Img l1(qmrk_ColorImageIF::createColorImage(1, 1, kLab, 16, 3, 0, false));
    Img l2(qmrk_ColorImageIF::createColorImage(1, 1, kLab, 16, 3, 0, false));
    ASSERT_TRUE(w->matchImage(*twelve, *l1));
    ASSERT_TRUE(w->matchImage(*sixteen, *l2));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(word(*l1, 0, 0, k), word(*l2, 0, 0, k));

    // Lab in 8 bits (L* 255 = 100, a*, b* 128 = 0) and XYZ in 16 bits (32768 = 1.0, the D50
    // white 0.9642, 1, 0.8249) are white in sRGB.
    Prof xyz(qmrk_ColorProfileIF::createXYZProfile());
    World fromLab(qmrk_ColorWorldIF::createMatchWorld(lab.get(), srgb.get(), kRel));
    World fromXYZ(qmrk_ColorWorldIF::createMatchWorld(xyz.get(), srgb.get(), kRel));
    ASSERT_TRUE(fromLab && fromXYZ);
    // Two pixels side by side, white and then black, so that both ends of the L* scale are checked
    // in one call.
    Img lab8(qmrk_ColorImageIF::createColorImage(2, 1, kLab, 8, 3, 0, false));
    const uchar labWhite[3] = {255, 128, 128}, labBlack[3] = {0, 128, 128};
    for (int k = 0; k < 3; ++k) {
        *lab8->data(0, 0, k) = labWhite[k];
        *lab8->data(0, 1, k) = labBlack[k];
    }
    Img rgb8(qmrk_ColorImageIF::createColorImage(2, 1, kRGB, 8, 3, 0, false));
    ASSERT_TRUE(fromLab->matchImage(*lab8, *rgb8));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(*rgb8->data(0, 0, k), 255) << k;
        EXPECT_EQ(*rgb8->data(0, 1, k), 0) << k;
    }
    // 8-bit a* and b* are u - 128: a chromatic 8-bit Lab pixel matches the same colour as a list.
    const uchar labColour[3] = {128, 128 + 40, 128 - 30};
    for (int k = 0; k < 3; ++k)
        *lab8->data(0, 0, k) = labColour[k];
    ASSERT_TRUE(fromLab->matchImage(*lab8, *rgb8));
    const C::LabColor listedLab{128 * 100.0 / 255.0, 40.0, -30.0};
    C::rgbColor listedRgb;
    ASSERT_TRUE(fromLab->matchColors(&listedLab, &listedRgb, 1));
    // The image result is rounded to whole 8-bit steps and the list result is not, hence a
    // tolerance of one step.
    EXPECT_NEAR(*rgb8->data(0, 0, 0), listedRgb.r * 255, 1.0);
    EXPECT_NEAR(*rgb8->data(0, 0, 1), listedRgb.g * 255, 1.0);
    EXPECT_NEAR(*rgb8->data(0, 0, 2), listedRgb.b * 255, 1.0);
    Img xyz16(qmrk_ColorImageIF::createColorImage(1, 1, qmrk_ColorProfileIF::eColorSpace_XYZ, 16, 3, 0, false));
    // Gives 31595, 32768 and 27030. These are rounded versions of the white point, so the result
    // may miss 65535 by a little; 40 steps are about 0.06 percent.
    const quint16 d50[3] = {W::encodeXYZ(96.42), W::encodeXYZ(100.0), W::encodeXYZ(82.49)};
    for (int k = 0; k < 3; ++k)
        std::memcpy(xyz16->data(0, 0, k), &d50[k], 2);
    Img rgb16(qmrk_ColorImageIF::createColorImage(1, 1, kRGB, 16, 3, 0, false));
    ASSERT_TRUE(fromXYZ->matchImage(*xyz16, *rgb16));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(word(*rgb16, 0, 0, k), 65535, 40) << k;

    // Sizes that differ, and a layout the platform has no code for, fail without writing.
    Img shorter(qmrk_ColorImageIF::createColorImage(width, height - 1, kLab, 16, 3, 0, false));
    EXPECT_FALSE(w->matchImage(*packed, *shorter));
    Img five(qmrk_ColorImageIF::createColorImage(width, height, qmrk_ColorProfileIF::eColorSpace_5CLR, 16, 5, 0, false));
    Img dst(qmrk_ColorImageIF::createColorImage(width, height, kLab, 16, 3, 0, false));
    // 7 x 3 pixels of three 2-byte samples are 126 bytes, filled in one go from the start of row
    // 0. This relies on the rows following each other without padding.
    std::memset(dst->data(0), 0x55, size_t(width) * height * 6);
    EXPECT_FALSE(w->matchImage(*five, *dst));
    // Two 0x55 bytes read as 0x5555 in either byte order. Looking at the first and the last sample
    // shows whether the refused call wrote at either end.
    EXPECT_EQ(word(*dst, 0, 0, 0), 0x5555);
    EXPECT_EQ(word(*dst, height - 1, width - 1, 2), 0x5555);
    // An image of the wrong colour space for the world.
    EXPECT_FALSE(w->matchImage(*packed, *a));
}

// Counts how often the world mutex is taken. These numbers are part of the expected behaviour:
// adding or merging locks in the world code changes them.
TEST(MatchWorld, MutexOncePerCallAndPerRow)
{
    Prof srgb(qmrk_ColorProfileIF::createSRGBProfile());
    Prof lab(qmrk_ColorProfileIF::createLabProfile());
    // Only differences are compared, because the counter is shared and earlier tests in the same
    // process may have raised it already.
    quint64 before = W::lockCount();
    World w(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), lab.get(), kRel));
    ASSERT_TRUE(w);
    EXPECT_EQ(W::lockCount() - before, 1u);

    std::vector<C::rgbColor> in(100, C::rgbColor{0.3, 0.4, 0.5});
    std::vector<C::LabColor> out(100);
    before = W::lockCount();
    ASSERT_TRUE(w->matchColors(in.data(), out.data(), 100));
    // One lock covers the whole list, however many colours it holds.
    EXPECT_EQ(W::lockCount() - before, 1u);

    const int rows = 37;
    Img src(qmrk_ColorImageIF::createColorImage(50, rows, kRGB, 16, 3, 0, false));
    Img dst(qmrk_ColorImageIF::createColorImage(50, rows, kLab, 16, 3, 0, false));
    before = W::lockCount();
    ASSERT_TRUE(w->matchImage(*src, *dst));
    // One lock per row, 37 here, instead of one for the whole image, so another thread can get its
    // turn between two rows.
    EXPECT_EQ(W::lockCount() - before, quint64(rows));

    // Failures before the platform call take no lock.
    before = W::lockCount();
    EXPECT_FALSE(w->matchColors(in.data(), out.data(), 0));
    EXPECT_EQ(W::lockCount(), before);

    before = W::lockCount();
    // Destroying the world takes the lock once as well, so it must not happen while the same
    // thread holds a non-recursive lock on that mutex.
    w.reset();
    EXPECT_EQ(W::lockCount() - before, 1u);
}

// Six threads share one world, mixing list and image calls, and each result is compared with a
// reference computed before the threads start.
TEST(MatchWorld, OneWorldFromManyThreads)
{
    Prof srgb(qmrk_ColorProfileIF::createSRGBProfile());
    Prof lab(qmrk_ColorProfileIF::createLabProfile());
    World w(qmrk_ColorWorldIF::createMatchWorld(srgb.get(), lab.get(), kRel));
    ASSERT_TRUE(w);
    std::vector<C::rgbColor> in;
    // Entry 5, for example, is (5/63, 58/63, 5/6).
    for (int i = 0; i < 64; ++i)
        in.push_back({i / 63.0, 1.0 - i / 63.0, (i % 7) / 6.0});
    std::vector<C::LabColor> reference(in.size());
    ASSERT_TRUE(w->matchColors(in.data(), reference.data(), int(in.size())));
    std::vector<std::thread> threads;
    // One counter per thread: each thread writes only its own element, so the counters need no
    // lock.
    std::vector<int> errors(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            Img src(qmrk_ColorImageIF::createColorImage(int(in.size()), 4, kRGB, 16, 3, 0, false));
            Img dst(qmrk_ColorImageIF::createColorImage(int(in.size()), 4, kLab, 16, 3, 0, false));
            for (int r = 0; r < 4; ++r)
                for (size_t c = 0; c < in.size(); ++c) {
                    // Each of the four rows holds the full colour list, so column c in any row
                    // must match reference[c].
                    const quint16 v[3] = {W::encodeUnit(in[c].r), W::encodeUnit(in[c].g), W::encodeUnit(in[c].b)};
                    for (int k = 0; k < 3; ++k)
                        std::memcpy(src->data(r, int(c), k), &v[k], 2);
                }
            for (int round = 0; round < 20; ++round) {
                std::vector<C::LabColor> out(in.size());
                if (!w->matchColors(in.data(), out.data(), int(in.size())))
                    ++errors[t];
                for (size_t i = 0; i < in.size(); ++i)
                    if (out[i].L != reference[i].L || out[i].b != reference[i].b)
                        ++errors[t];
                // Samples row 3, column 5, in the last row, so the whole image must have been
                // processed. The expected word is the reference L* put back into its 16-bit form.
                if (!w->matchImage(*src, *dst) || word(*dst, 3, 5, 0) != W::encodeL(reference[5].L))
                    ++errors[t];
            }
        });
    // The counters may be read only after the joins, which also make the threads' writes visible
    // here.
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(errors[t], 0) << t;
}

// createMatched builds a new image in the destination profile's colour space, taking the source
// space from the profile attached to the image.
TEST(MatchWorld, CreateMatchedImage)
{
    Prof srgb(qmrk_ColorProfileIF::createSRGBProfile());
    Prof lab(qmrk_ColorProfileIF::createLabProfile());
    Img src(qmrk_ColorImageIF::createColorImage(3, 2, kRGB, 16, 3, 0, false));
    const quint16 white = 65535;
    // Only the last pixel, row 1 and column 2, is set to white.
    for (int k = 0; k < 3; ++k)
        std::memcpy(src->data(1, 2, k), &white, 2);
    EXPECT_FALSE(Img(src->createMatched(lab.get(), kRel, nullptr))); // no attached profile
    src->setColorProfile(srgb.get());
    ASSERT_TRUE(src->colorProfile());
    // Because the image holds its own copy, srgb still owns and frees the original, and the
    // caller's profile need not outlive the image.
    EXPECT_NE(src->colorProfile(), srgb.get()); // a copy
    Img out(src->createMatched(lab.get(), kRel, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->colorSpace(), kLab);
    EXPECT_EQ(out->channels(), 3);
    EXPECT_EQ(out->bitsPerChannel(), 16);
    ASSERT_TRUE(out->colorProfile());
    EXPECT_EQ(out->colorProfile()->dataColorSpace(), kLab);
    EXPECT_NEAR(W::decodeL(word(*out, 1, 2, 0)), 100.0, 0.01);
    // This pixel was not written by the test; expecting black relies on new images starting out
    // zeroed.
    EXPECT_NEAR(W::decodeL(word(*out, 0, 0, 0)), 0.0, 0.01);
    // Passing null detaches the profile again, which returns the image to the state in which
    // createMatched gave null.
    src->setColorProfile(nullptr);
    EXPECT_FALSE(src->colorProfile());
}
