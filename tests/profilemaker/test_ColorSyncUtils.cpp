// The ColorSync bridge against ArgyllCMS (xicclu on argyll-ref's version 2 profiles, iccdump -v3
// of a LittleCMS-made lut16 profile; data/colorsync/gen_refs.sh), NumPy (the inverse colorant
// matrix) and LittleCMS (the generic profiles are identities); its tag readers on malformed tags.
#include "ColorSync_Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ColorScience/IccSignature.h"
#include "ColorScience/Curves.h"

namespace {

// Runs the CS_ functions on real, edited and malformed profiles and compares the results with
// reference tables, with LittleCMS or with values worked out by hand. Most conversions go through
// a standing world: an Init call sets it up for a profile, calls on colours then use it in place,
// and a DeInit call ends it, after which the colour calls tested here report kCSNoWorld. Tests
// that edit a profile work on a copy in memory, so the data files stay as they are. The folder of
// the generic profiles is state of the whole program, so a test that changes it has to put it
// back.
const std::string kArgyllRef = "/usr/share/color/argyll/ref/";
const std::string kSRGB = kArgyllRef + "sRGB.icm";
const std::string kClay = kArgyllRef + "ClayRGB1998.icm";
const std::string kData = VX_TEST_DATA_DIR "/colorsync/";

// The generic profiles of the whole program go into one temporary folder.
const QTemporaryDir& nullFolder()
{
    static QTemporaryDir dir;
    // The static initializer runs its lambda once, so later calls of nullFolder() return the
    // folder but do not set it again. A test that points the bridge elsewhere must restore the
    // folder itself. The directory lives until the program ends and is then removed with its
    // contents.
    static const bool set = [] {
        CS_SetNullProfileFolder(dir.path().toUtf8().constData());
        return true;
    }();
    (void)set;
    return dir;
}

class ColorSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before the check for the reference profiles, so the folder is set even when this
        // test is skipped. A skip in SetUp keeps the test body from running.
        nullFolder();
        if (!QFileInfo::exists(QString::fromStdString(kSRGB)) || !QFileInfo::exists(QString::fromStdString(kClay)))
            GTEST_SKIP() << "argyll-ref is not installed";
    }
};

// The meaning of the two triples depends on the kind of line: for sRGB_lab, in is RGB from 0 to 1
// and out is Lab, while for lab2clay, in is Lab and out is RGB from 0 to 1.
struct RefLine
{
    double in[3], out[3];
};

// Lines of xicclu_refs.txt of one kind.
std::vector<RefLine> refs(const std::string& kind)
{
    std::ifstream f(kData + "xicclu_refs.txt");
    std::vector<RefLine> lines;
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream s(line);
        std::string k;
        RefLine r;
        s >> k >> r.in[0] >> r.in[1] >> r.in[2] >> r.out[0] >> r.out[1] >> r.out[2];
        // The order of the file is kept, and tests rely on it: they pair line i of one kind with
        // line i of another as the same colour.
        if (k == kind) lines.push_back(r);
    }
    return lines;
}

// Device values from 0 to 1 become 16-bit ones, rounded to the nearest step: 0.5 gives 32767.5 and
// so 32768. Nothing is clamped, so a value outside 0 to 1 would wrap in the conversion to
// uint16_t.
CSColor rgbColor(const double* v)
{
    CSColor c;
    for (int k = 0; k < 3; ++k) c.c[k] = uint16_t(std::lround(v[k] * 65535.0));
    return c;
}

// The encoding is left to the bridge's own CS_EncodeLab, so results read back with CS_DecodeLab
// pass through both halves of its Lab encoding.
CSColor labColor(const double* v)
{
    CSColor c;
    CS_EncodeLab({float(v[0]), float(v[1]), float(v[2])}, &c);
    return c;
}

// The plain Euclidean distance in Lab (CIE 1976), so the limits in the tests are in Lab units.
double deltaE(const LABCol& a, const double* b)
{
    return std::sqrt((a.L - b[0]) * (a.L - b[0]) + (a.a - b[1]) * (a.a - b[1]) + (a.b - b[2]) * (a.b - b[2]));
}

// Device values within 1/255 of xicclu's, or, where the device curve is steep (near 0 under a
// pure power), values whose Lab (through LittleCMS) lies within 0.02 of the Lab asked for.
class DeviceCheck
{
public:
    explicit DeviceCheck(const std::string& profile)
    {
        cmsHPROFILE p = cmsOpenProfileFromFile(profile.c_str(), "r");
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        // The transform keeps what it needs, so the profiles can be closed right after it is made.
        // cmsFLAGS_NOOPTIMIZE stops LittleCMS from replacing the exact steps with a resampled
        // table, whose error could exceed the 0.02 allowed below.
        m_toLab = cmsCreateTransform(p, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                     cmsFLAGS_NOOPTIMIZE);
        cmsCloseProfile(p);
        cmsCloseProfile(lab);
    }
    ~DeviceCheck() { cmsDeleteTransform(m_toLab); }
    // The device comparison comes first and settles most of the range; the Lab comparison is the
    // second chance. With a power of 2.2, device 0.005 against an expected 0 misses 1/255
    // (0.0039), but its luminance is about 8.7e-6 and its L* about 0.008, so it passes. lab must
    // therefore be the colour that was asked for, not the one the profile can reach.
    void expect(const CSColor& c, const double* expected, const double* lab, const std::string& what) const
    {
        bool near = true;
        for (int k = 0; k < 3; ++k) near = near && std::fabs(c.c[k] / 65535.0 - expected[k]) <= 1.0 / 255.0;
        if (near) return;
        const double rgb[3] = {c.c[0] / 65535.0, c.c[1] / 65535.0, c.c[2] / 65535.0};
        cmsCIELab out;
        cmsDoTransform(m_toLab, rgb, &out, 1);
        EXPECT_LT(deltaE({float(out.L), float(out.a), float(out.b)}, lab), 0.02)
            << what << ": " << rgb[0] << " " << rgb[1] << " " << rgb[2] << " for " << expected[0] << " "
            << expected[1] << " " << expected[2];
    }

private:
    cmsHTRANSFORM m_toLab = nullptr;
};

// The 16-bit Lab of the world layer holds a*, b* within -128 .. 128.
bool encodable(const double* lab)
{
    return std::fabs(lab[1]) < 127.9 && std::fabs(lab[2]) < 127.9;
}

// Takes ownership of the raw pointer the bridge hands out. A failed open is recorded here without
// ending the test, so callers assert the result before using it.
std::unique_ptr<CSProfile> open(const std::string& path)
{
    CSProfile* p = nullptr;
    EXPECT_EQ(CS_OpenProfilePath(path.c_str(), &p), 0) << path;
    return std::unique_ptr<CSProfile>(p);
}

// The profile is built from bytes read here and has no tie to its file, so tests can write tags
// and header fields without changing the data that other tests read.
std::unique_ptr<CSProfile> copyOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return CSProfile::openBytes(QByteArray(bytes.data(), int(bytes.size())));
}

// Builds a tag's raw content: the words in big-endian order, as ICC files store them, then the
// tail bytes unchanged. The word 256 becomes 00 00 01 00, and a 'curv' signature, a zero and a
// count make the 12 bytes that stand before the curve's entries.
QByteArray tagBytes(std::initializer_list<uint32_t> words, std::initializer_list<uint8_t> tail = {})
{
    QByteArray t;
    for (uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8) t.append(char(w >> s));
    for (uint8_t b : tail) t.append(char(b));
    return t;
}

} // namespace

TEST_F(ColorSyncTest, GenericProfilesAreIdentitiesInLittleCms)
{
    ASSERT_EQ(CS_PrepareNullProfile("(c) test"), 0);
    ASSERT_EQ(CS_PrepareNullXYZProfile("(c) test"), 0);
    std::string lab, xyz;
    ASSERT_EQ(CS_GetNullProfilePath(&lab), 0);
    ASSERT_EQ(CS_GetNullXYZProfilePath(&xyz), 0);
    EXPECT_EQ(QFileInfo(QString::fromStdString(lab)).absolutePath(), QDir(nullFolder().path()).absolutePath());
    EXPECT_EQ(QFileInfo(QString::fromStdString(lab)).fileName(), "Generic Lab Profile.icc");
    EXPECT_EQ(QFileInfo(QString::fromStdString(xyz)).fileName(), "Generic XYZ Profile.icc");

    // LittleCMS opens the written files itself, so the check covers what is on disk and not only
    // the bridge's own view of it.
    cmsHPROFILE abstractLab = cmsOpenProfileFromFile(lab.c_str(), "r");
    cmsHPROFILE abstractXYZ = cmsOpenProfileFromFile(xyz.c_str(), "r");
    ASSERT_TRUE(abstractLab && abstractXYZ);
    cmsHPROFILE labProfile = cmsCreateLab2Profile(nullptr);
    cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
    // The generic profile is the source and a built-in profile of the same space the destination,
    // so each colour passes through the generic profile's table or steps once and has to come out
    // as it went in.
    cmsHTRANSFORM tl = cmsCreateTransform(abstractLab, TYPE_Lab_DBL, labProfile, TYPE_Lab_DBL, 0, cmsFLAGS_NOOPTIMIZE);
    cmsHTRANSFORM tx = cmsCreateTransform(abstractXYZ, TYPE_XYZ_DBL, xyzProfile, TYPE_XYZ_DBL, 0, cmsFLAGS_NOOPTIMIZE);
    ASSERT_TRUE(tl && tx);
    for (const cmsCIELab in : {cmsCIELab{0, 0, 0}, cmsCIELab{50, -20, 30}, cmsCIELab{96, 60, -90}}) {
        cmsCIELab out;
        cmsDoTransform(tl, &in, &out, 1);
        EXPECT_NEAR(out.L, in.L, 0.01);
        EXPECT_NEAR(out.a, in.a, 0.01);
        EXPECT_NEAR(out.b, in.b, 0.01);
    }
    // XYZ here is on a scale where Y is 1 for white; the second colour is the D50 white itself.
    for (const cmsCIEXYZ in : {cmsCIEXYZ{0.1, 0.2, 0.3}, cmsCIEXYZ{0.9642, 1.0, 0.8249}}) {
        cmsCIEXYZ out;
        cmsDoTransform(tx, &in, &out, 1);
        EXPECT_NEAR(out.X, in.X, 1e-3);
        EXPECT_NEAR(out.Y, in.Y, 1e-3);
        EXPECT_NEAR(out.Z, in.Z, 1e-3);
    }
    cmsDeleteTransform(tl);
    cmsDeleteTransform(tx);
    for (cmsHPROFILE p : {abstractLab, abstractXYZ, labProfile, xyzProfile}) cmsCloseProfile(p);
}

TEST_F(ColorSyncTest, DeviceToLabAndXYZMatchXicclu)
{
    uint32_t space = 0;
    for (const char* name : {"sRGB", "ClayRGB1998"}) {
        const std::string path = kArgyllRef + name + ".icm";
        // On the second turn both worlds are set up again without a DeInit between, so a new Init
        // has to replace the profile of the one before; otherwise the ClayRGB1998 lines would be
        // compared with sRGB results.
        ASSERT_EQ(CS_InitDevice2Lab(path.c_str(), &space, "(c)", 1), 0);
        EXPECT_EQ(space, iccSignature("RGB "));
        ASSERT_EQ(CS_InitDevice2XYZ(path.c_str(), &space, "(c)", 1), 0);
        for (const RefLine& r : refs(std::string(name) + "_lab")) {
            // Colours whose a* or b* does not fit the 16-bit encoding are left out, since the
            // bridge could only return them cut off.
            if (!encodable(r.out)) continue;
            CSColor c = rgbColor(r.in);
            // Source and destination are the same colour, so the conversion must read a colour
            // completely before it writes it.
            ASSERT_EQ(CS_Device2Lab(&c, &c, 1), 0);
            EXPECT_LT(deltaE(CS_DecodeLab(c), r.out), 0.02) << name << " " << r.in[0] << " " << r.in[1] << " " << r.in[2];
        }
        for (const RefLine& r : refs(std::string(name) + "_xyz")) {
            CSColor c = rgbColor(r.in);
            ASSERT_EQ(CS_Device2XYZ(&c, &c, 1), 0);
            // 16-bit XYZ holds 1.0 as 32768, which leaves room for values up to almost 2. The
            // tolerance of 2e-4 is between six and seven of these steps.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.c[k] / 32768.0, r.out[k], 2e-4) << name;
        }
    }
    CS_DeInitDevice2Lab();
    CS_DeInitDevice2XYZ();
    CSColor c;
    EXPECT_EQ(CS_Device2Lab(&c, &c, 1), kCSNoWorld);
    EXPECT_EQ(CS_Device2XYZ(&c, &c, 1), kCSNoWorld);
}

TEST_F(ColorSyncTest, LabToDestinationAndDeviceToDeviceMatchXicclu)
{
    uint32_t space = 0;
    ASSERT_EQ(CS_InitLab2Dest(kClay.c_str(), &space, "(c)", 1, false), 0);
    ASSERT_EQ(CS_InitDevice2Device(kSRGB.c_str(), kClay.c_str(), &space, 1), 0);
    const std::vector<RefLine> lab2clay = refs("lab2clay"), srgb2clay = refs("srgb2clay");
    // The loop runs over this list and takes line i of srgb2clay with it, so an empty or shortened
    // reference file must stop the test here and not let it pass with nothing compared.
    ASSERT_EQ(lab2clay.size(), 64u);
    const DeviceCheck clay(kClay);
    for (size_t i = 0; i < lab2clay.size(); ++i) {
        const double* lab = lab2clay[i].in;  // the Lab of sRGB colour i
        CSColor c = labColor(lab);
        ASSERT_EQ(CS_Lab2Dest(&c, &c, 1), 0);
        clay.expect(c, lab2clay[i].out, lab, "Lab2Dest");
        CSColor once = labColor(lab);
        // This overload takes the profile's path and needs no Init. It is called between uses of
        // the standing world, whose result in the next turn must not be disturbed by it.
        ASSERT_EQ(CS_Lab2Dest(kClay.c_str(), &space, "(c)", &once, &once, 1, 1), 0);
        clay.expect(once, lab2clay[i].out, lab, "one-shot Lab2Dest");
        CSColor d = rgbColor(srgb2clay[i].in);
        ASSERT_EQ(CS_Device2Device(&d, &d, 1), 0);
        // The Lab of sRGB colour i also serves as the target here, because the device colour d is
        // that same sRGB colour.
        clay.expect(d, srgb2clay[i].out, lab, "Device2Device");
    }
    CS_DeInitLab2Dest();
    CS_DeInitDevice2Device();
    CSColor c;
    EXPECT_EQ(CS_Lab2Dest(&c, &c, 1), kCSNoWorld);
}

TEST_F(ColorSyncTest, ChainsOfThreeAndFourProfilesMatchXicclu)
{
    const auto clay = open(kClay);
    ASSERT_TRUE(clay);
    uint32_t space = 0;
    ASSERT_EQ(CS_InitDevice2Device2Lab(kSRGB.c_str(), kClay.c_str(), &space, "(c)", 1, 1), 0);
    const std::vector<RefLine> round = refs("lab2clay2lab"), srgb = refs("sRGB_lab");
    // Both lists are indexed by the same i below: round[i].in is the Lab of the sRGB colour
    // srgb[i].in, so the two routes through ClayRGB1998 must end at the same round[i].out.
    ASSERT_EQ(round.size(), srgb.size());
    for (int profiles : {3, 4}) {
        // The overload with two more arguments builds the chain of four; both chains are held to
        // the same expected colours. The second Init replaces the first world without a DeInit.
        ASSERT_EQ(profiles == 3 ? CS_InitLab2Dest2Lab(clay.get()) : CS_InitLab2Dest2Lab(clay.get(), 1, 0), 0);
        for (size_t i = 0; i < round.size(); ++i) {
            CSColor c = labColor(round[i].in);
            ASSERT_EQ(CS_Lab2Dest2Lab(&c, &c, 1), 0);
            EXPECT_LT(deltaE(CS_DecodeLab(c), round[i].out), 0.02) << profiles << " profiles, colour " << i;
            // The device chain does not change between the two turns, so it is compared only in
            // the first.
            if (profiles == 3) {
                CSColor d = rgbColor(srgb[i].in);
                ASSERT_EQ(CS_Device2Device2Lab(&d, &d, 1), 0);
                EXPECT_LT(deltaE(CS_DecodeLab(d), round[i].out), 0.02) << "Device2Device2Lab colour " << i;
            }
        }
    }
    CS_DeInitLab2Dest2Lab();
    CS_DeInitDevice2Device2Lab();
}

TEST_F(ColorSyncTest, SingleColoursOfTheDisplay)
{
    // Without a display profile the display is sRGB.
    const RGBCol white = {255, 255, 255};
    XYZCol xyz;
    // The scales differ between these calls: CS_RGB2XYZ takes RGB from 0 to 255 and gives XYZ with
    // white at Y 100, here D50, while CS_RGB2Lab below takes RGB from 0 to 1.
    ASSERT_EQ(CS_RGB2XYZ(0, &white, &xyz), 0);
    EXPECT_NEAR(xyz.X, 96.42, 0.1);
    EXPECT_NEAR(xyz.Y, 100.0, 0.1);
    EXPECT_NEAR(xyz.Z, 82.49, 0.1);
    LABCol lab;
    const RGBCol grey = {0.5f, 0.5f, 0.5f};
    ASSERT_EQ(CS_RGB2Lab(0, &grey, &lab), 0);
    // sRGB 0.5 is 0.2140 in linear light, and 116 times its cube root less 16 gives 53.39.
    EXPECT_NEAR(lab.L, 53.39, 0.1);
    EXPECT_NEAR(lab.a, 0.0, 0.05);
    RGBCol rgb;
    const XYZCol mid = {20.52f, 21.26f, 17.54f};
    ASSERT_EQ(CS_XYZ2RGB(0, &mid, &rgb), 0);
    // The way back returns RGB from 0 to 255. A linear value of about 0.2126 is 0.4985 in sRGB, or
    // 127.1, which the tolerance of 1 covers.
    EXPECT_NEAR(rgb.R, 127.5, 1.0);
    EXPECT_NEAR(rgb.G, 127.5, 1.0);
    EXPECT_NEAR(rgb.B, 127.5, 1.0);
}

TEST_F(ColorSyncTest, LutCurvesMatchIccdump)
{
    const auto p = open(kData + "lut16.icc");
    ASSERT_TRUE(p);
    std::map<std::string, std::vector<double>> dumped;
    std::ifstream f(kData + "lut16_curves.txt");
    std::string kind;
    int index;
    double v[3];
    // Each row of the dump holds one entry for three channels, so the flat list runs channel by
    // channel within an entry.
    while (f >> kind >> index >> v[0] >> v[1] >> v[2])
        for (int k = 0; k < 3; ++k) dumped[kind].push_back(v[k]);
    for (bool a2b : {true, false}) {
        ProfCurves curves{};
        bool found = false;
        uint32_t size = 0;
        ASSERT_EQ(CS_ReadCurvesFromProfile(p.get(), 0, a2b, &curves, &found, &size), 0);
        ASSERT_TRUE(found);
        EXPECT_EQ(curves.lutType, iccSignature("mft2"));
        ASSERT_EQ(curves.channels, 3u);
        ASSERT_EQ(curves.entries, 256u);
        // A2B0's input curves; B2A0 holds the same pipeline, whose output curves iccdump lists.
        const std::vector<double>& expected = dumped[a2b ? "in" : "out"];
        ASSERT_EQ(expected.size(), 768u);
        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t j = 0; j < 256; ++j) {
                // The profile's curves lie one whole channel after the other, two bytes an entry,
                // high byte first. Entry 2 of channel 1 starts at byte 2 * (256 + 2) = 516, while
                // the dump has it at index 2 * 3 + 1 = 7.
                const uint8_t* e = curves.data.data() + 2 * (c * 256 + j);
                // One 16-bit step is about 1.5e-5, so a tolerance of 1e-9 asks for exactly the
                // same stored number.
                EXPECT_NEAR(((e[0] << 8) | e[1]) / 65535.0, expected[j * 3 + c], 1e-9);
            }
    }
    // Intents above 3 name no tag.
    ProfCurves none{};
    // Starts as true, so the check below proves that the call itself cleared it. A missing tag is
    // not an error here: the status stays 0 and only found tells.
    bool found = true;
    EXPECT_EQ(CS_ReadCurvesFromProfile(p.get(), 4, true, &none, &found, nullptr), 0);
    EXPECT_FALSE(found);
}

TEST_F(ColorSyncTest, AbsoluteIntentUsesTheColorimetricTagsAndA2BFallsBack)
{
    auto p = copyOf(kData + "lut16.icc");
    ASSERT_TRUE(p);
    QByteArray a2b0;
    ASSERT_EQ(p->element(iccSignature("A2B0"), &a2b0), 0);
    // A2B2 missing: the table of A2B0.
    CSLutRecord record;
    ASSERT_EQ(CS_ReadA2BxFromProfile(p.get(), 2, &record), 0);
    EXPECT_EQ(record.gridPoints, 5);
    EXPECT_EQ(record.inputs, 3);
    // 256 entries of two bytes.
    EXPECT_EQ(record.inputCurveBytes, 512);
    ASSERT_EQ(record.clut.size(), 5u * 5 * 5 * 3 * 2);
    // In a lut16 tag the input curves start at byte 52. Three curves of 512 bytes follow, so the
    // grid starts at byte 1588 and holds 5 * 5 * 5 * 3 * 2 = 750 bytes.
    EXPECT_EQ(0, std::memcmp(record.clut.data(), a2b0.constData() + 52 + 3 * 512, record.clut.size()));
    EXPECT_EQ(CS_ReadA2BxFromProfile(p.get(), 4, &record), kCSFileErr);

    // An A2B1 / B2A1 pair whose curves differ from A2B0's: intent 3 reads and writes them.
    ASSERT_EQ(p->setElement(iccSignature("A2B1"), a2b0), 0);
    ASSERT_EQ(p->setElement(iccSignature("B2A1"), a2b0), 0);
    // Three channels of four 8-bit entries, 12 bytes in all, although the tags hold 256 entries of
    // 16 bits; the write has to convert them to the tag's own form.
    ProfCurves flat{iccSignature("RGB "), iccSignature("mft1"), 3, 4, 12, {0, 100, 200, 255, 0, 100, 200, 255, 0, 100, 200, 255}};
    // One call changes both tags of the pair, the input curves of A2B1 and the output curves of
    // B2A1, which is why out1 is compared with in1 below. It also sets the intent in the header.
    ASSERT_EQ(CS_WriteCurvesToProfile(p.get(), 3, true, &flat), 0);
    EXPECT_EQ(p->header().renderingIntent, 3u);
    ProfCurves in1{}, out1{}, in0{};
    bool found = false;
    ASSERT_EQ(CS_ReadCurvesFromProfile(p.get(), 3, true, &in1, &found, nullptr), 0);
    ASSERT_TRUE(found);
    ASSERT_EQ(CS_ReadCurvesFromProfile(p.get(), 3, false, &out1, &found, nullptr), 0);
    ASSERT_EQ(CS_ReadCurvesFromProfile(p.get(), 0, true, &in0, &found, nullptr), 0);
    // 4 entries of 8 bits into 256 of 16 bits: ramps of 64 steps, widened by 257.
    const uint8_t* e = in1.data.data();
    EXPECT_EQ((e[0] << 8) | e[1], 0);
    // 256 entries over 4 make 64 for each source entry, so entry 32 lies halfway between 0 and 100
    // and holds 50, widened to 50 * 257 = 12850.
    EXPECT_EQ((e[2 * 32] << 8) | e[2 * 32 + 1], 50 * 257);
    EXPECT_EQ((e[2 * 64] << 8) | e[2 * 64 + 1], 100 * 257);
    // After the last source entry, at 192, there is nothing to ramp to, so the value 255 is held
    // to the end.
    EXPECT_EQ((e[2 * 255] << 8) | e[2 * 255 + 1], 255 * 257);
    EXPECT_EQ(out1.data, in1.data);
    EXPECT_NE(in0.data, in1.data);  // A2B0 untouched
}

TEST(ColorSyncCurves, CopyLutsResamplesAndScales)
{
    struct Case
    {
        const char* name;
        uint32_t srcType, n;
        std::vector<uint8_t> src;
        uint32_t dstType, m;
        std::vector<uint8_t> expected;
    };
    const uint32_t m1 = iccSignature("mft1"), m2 = iccSignature("mft2");
    const std::vector<Case> cases = {
        {"8 to 8, 4 to 8", m1, 4, {0, 100, 200, 255}, m1, 8, {0, 50, 100, 150, 200, 227, 255, 255}},
        {"8 to 8, 8 to 4", m1, 8, {0, 1, 2, 3, 4, 5, 6, 7}, m1, 4, {0, 2, 4, 6}},
        {"16 to 8, high byte", m2, 2, {0x12, 0x34, 0xAB, 0xCD}, m1, 2, {0x12, 0xAB}},
        {"8 to 16, times 257", m1, 2, {0x00, 0x80}, m2, 2, {0x00, 0x00, 0x80, 0x80}},
        {"16 to 16, big-endian", m2, 4, {0, 0, 0x10, 0, 0x20, 0, 0x30, 0}, m2, 2, {0, 0, 0x20, 0}},
        {"16 to 16, ramp", m2, 2, {0, 0, 0x01, 0}, m2, 4, {0, 0, 0, 0x80, 0x01, 0, 0x01, 0}},
        {"not a multiple: the rest repeats", m1, 2, {10, 20}, m1, 5, {10, 15, 20, 20, 20}},
    };
    for (const Case& c : cases) {
        // The output has exactly the expected length and is filled with 0xEE, so an entry that is
        // never written shows up in the comparison.
        std::vector<uint8_t> out(c.expected.size(), 0xEE);
        ASSERT_EQ(CS_CopyLuts(1, c.srcType, c.n, c.src.data(), 1, c.dstType, c.m, out.data()), 0) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
    uint8_t one[4] = {};
    // The source has two curves and the destination one; unequal counts are refused with status 1.
    EXPECT_EQ(CS_CopyLuts(2, m1, 1, one, 1, m1, 1, one), 1);
}

TEST(ColorSyncCurves, InterpolationAndCurveRecords)
{
    const uint16_t table[3] = {0, 1000, 3000};
    // Positions outside the table take its end values, and 1.5 lies halfway between 1000 and 3000.
    // An empty table gives 0, and so does NaN, which passes no comparison and so would slip by a
    // simple range check and become an undefined index.
    EXPECT_DOUBLE_EQ(CS_Interpolate_1D_LUT(-5.0, table, 3, 0), 0.0);
    EXPECT_DOUBLE_EQ(CS_Interpolate_1D_LUT(1.5, table, 3, 0), 2000.0);
    EXPECT_DOUBLE_EQ(CS_Interpolate_1D_LUT(9.0, table, 3, 0), 3000.0);
    EXPECT_DOUBLE_EQ(CS_Interpolate_1D_LUT(1.0, table, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(CS_Interpolate_1D_LUT(NAN, table, 3, 0), 0.0);

    short status = 0;
    Curves identity(256, &status);
    ASSERT_EQ(status, 0);
    const float ends[2] = {0.0f, 100.0f};
    // Two control points, at 0 and 100 on both axes, make the straight line.
    identity.mControls(ends, ends, 2);
    Curves* curves[3] = {&identity, &identity, &identity};
    ProfCurves record{iccSignature("RGB "), iccSignature("mft2"), 3, 16, 96, std::vector<uint8_t>(96, 0)};
    ASSERT_EQ(CS_PutCurvesIntoProfCurves(curves, 3, &record, false), 0);
    // The curve's table entries average its samples over each entry: within half a step.
    for (int j = 0; j < 16; ++j)
        EXPECT_NEAR((record.data[2 * j] << 8) | record.data[2 * j + 1], j * 65535.0 / 15, 65535.0 / 30) << j;
    EXPECT_EQ(CS_PutCurvesIntoProfCurves(curves, 2, &record, false), kCSTooFewCurves);
    EXPECT_EQ(CS_PutCurvesIntoProfCurves(curves, 3, nullptr, false), kCSTagMissing);
}

TEST(ColorSyncDisplay, IlluminantCodesAtTheirEdges)
{
    // Each upper edge still belongs to the band below it: 3500 gives 1 and 3500.5 gives 8. The
    // codes do not rise with the temperature.
    const std::vector<std::pair<float, short>> cases = {
        {2000, 1}, {3500, 1}, {3500.5f, 8}, {4500, 8}, {4500.5f, 4}, {5250, 4}, {5250.5f, 5},
        {6000, 5}, {6000.5f, 6}, {7000, 6}, {7000.5f, 7}, {12000, 7}};
    for (const auto& [kelvin, code] : cases) EXPECT_EQ(CS_IlluminantCode(kelvin), code) << kelvin;
}

TEST(ColorSyncDisplay, ComputeLutsOfAGammaProfile)
{
    auto p = copyOf(kData + "trc22.icc");
    ASSERT_TRUE(p);
    float gammas[3], matrix[9], temperature = 0;
    short illuminant = 0;
    uint8_t table[1024] = {};
    ASSERT_EQ(CS_ComputeLUTs(p.get(), gammas, &illuminant, matrix, table, &temperature), 0);
    // 2.2 * 256 is 563.2, stored as 563 = 2 * 256 + 51, and 563 / 256 is 2.19921875.
    for (float g : gammas) EXPECT_FLOAT_EQ(g, 2.19921875f);  // u8Fixed8: bytes 2, 51
    // The table has four bytes for each of 256 levels and holds the inverse of the profile's
    // curve: 128 / 255 to the power 1 / 2.2 is 0.731, or 186 of 255.
    EXPECT_EQ(table[4 * 128], 186);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(temperature, 5000.0f);  // no 'lumi'
    // 5000 lies in the band above 4500 and up to 5250, whose code is 4.
    EXPECT_EQ(illuminant, 4);
    std::ifstream f(kData + "matrix_ref.txt");
    for (int i = 0; i < 9; ++i) {
        double expected;
        ASSERT_TRUE(f >> expected);
        EXPECT_NEAR(matrix[i], expected, 1e-5) << i;
    }

    // A 256-entry identity curve inverts to the identity.
    QByteArray curve = tagBytes({iccSignature("curv"), 0, 256});
    for (int i = 0; i < 256; ++i) {
        // i * 257 has the byte i in both halves, so entry i is i / 255 of full scale exactly,
        // written high byte first.
        curve.append(char((i * 257) >> 8));
        curve.append(char(i * 257));
    }
    ASSERT_EQ(CS_ProfWriteTagPtr(p.get(), iccSignature("gTRC"), curve.constData(), uint32_t(curve.size())), 0);
    ASSERT_EQ(CS_ComputeLUTs(p.get(), gammas, &illuminant, matrix, table, &temperature), 0);
    // Only the green curve was replaced, and green is the second of the four bytes of a level.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[4 * i + 1], i);
    EXPECT_EQ(CS_ComputeLUTs(nullptr, gammas, &illuminant, matrix, table, &temperature), kCSNoProfile);
}

TEST(ColorSyncDisplay, LuminanceWhite)
{
    // lut16.icc: 'lumi' (0, 160, 0), D50 'wtpt', no 'chad' (the identity).
    auto p = copyOf(kData + "lut16.icc");
    ASSERT_TRUE(p);
    // red starts at -1, a value no colorant was read into, so that an untouched result can be told
    // from a zero one.
    XYZCol white{}, red{-1, -1, -1}, green{}, blue{};
    float chromaticity[2] = {};
    float chad[9];
    bool b2a0 = false;
    ASSERT_EQ(CS_GetProfStats(p.get(), &white, chromaticity, &red, &green, &blue, chad, &b2a0), 0);
    // The white is D50 scaled to the luminance of 160: 0.9642 * 160 is 154.27 and 0.8249 * 160 is
    // 131.98.
    EXPECT_NEAR(white.X, 154.27, 0.01);
    EXPECT_NEAR(white.Y, 160.0, 0.01);
    EXPECT_NEAR(white.Z, 131.98, 0.01);
    EXPECT_NEAR(chromaticity[0], 0.3457, 1e-3);
    EXPECT_TRUE(b2a0);
    EXPECT_EQ(red.X, -1);  // no colorant tags: untouched

    // Colorants are signed s15Fixed16.
    const QByteArray negative = tagBytes({iccSignature("XYZ "), 0, uint32_t(-32768), 65536, 0});
    ASSERT_EQ(CS_ProfWriteTagPtr(p.get(), iccSignature("rXYZ"), negative.constData(), 20), 0);
    ASSERT_EQ(CS_GetProfStats(p.get(), &white, chromaticity, &red, &green, &blue, chad, &b2a0), 0);
    EXPECT_FLOAT_EQ(red.X, -0.5f);
    EXPECT_FLOAT_EQ(red.Y, 1.0f);
}

TEST(ColorSyncTags, ReadersStayInsideTheirTags)
{
    auto p = copyOf(kData + "trc22.icc");
    ASSERT_TRUE(p);
    const uint32_t desc = iccSignature("desc");
    // Size query, exact read, wrong size.
    uint32_t size = 0;
    // A null buffer only asks for the size. The read that follows must pass exactly that size: one
    // byte more is refused with kCSTagSize, although the buffer's content would fit.
    ASSERT_EQ(CS_ProfReadTagIntoPtr(p.get(), desc, nullptr, &size), 0);
    EXPECT_GT(size, 12u);
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(CS_ProfReadTagIntoPtr(p.get(), desc, buffer.data(), &size), 0);
    uint32_t wrong = size + 1;
    EXPECT_EQ(CS_ProfReadTagIntoPtr(p.get(), desc, buffer.data(), &wrong), kCSTagSize);
    EXPECT_EQ(CS_ProfReadTagIntoPtr(p.get(), iccSignature("zzzz"), buffer.data(), &size), kCSTagMissing);
    EXPECT_EQ(CS_ProfReadTagIntoPtr(nullptr, desc, buffer.data(), &size), kCSNoProfile);
    std::string name;
    ASSERT_EQ(CS_GetRealProfileName(p.get(), &name), 0);

    struct Case
    {
        const char* what;
        const char* tag;
        QByteArray bytes;
    };
    // The tail bytes are 15 inputs, 3 outputs and 255 grid points. 255 to the power 15 is about
    // 1e36, beyond any 64-bit integer, so a reader that multiplies without checking gets a
    // wrapped, perhaps small, size. The 40 zero bytes complete the 52-byte head of a lut16 tag.
    QByteArray hugeLut = tagBytes({iccSignature("mft2"), 0}, {15, 3, 255, 0});
    hugeLut.append(QByteArray(40, '\0'));
    const std::vector<Case> cases = {
        {"desc count beyond the tag", "desc", tagBytes({iccSignature("desc"), 0, 0x7FFFFFFF}, {'a', 'b'})},
        {"description of another type", "desc", tagBytes({iccSignature("mluc"), 0, 0, 12})},
        {"lut of 255^15 points", "A2B0", hugeLut},
        {"lut of one entry per curve", "A2B0", tagBytes({iccSignature("mft2"), 0}, {3, 3, 2, 0})},
        {"TRC count beyond the tag", "rTRC", tagBytes({iccSignature("curv"), 0, 0xFFFFFFFF}, {1, 0})},
        {"TRC of 3 entries", "rTRC", tagBytes({iccSignature("curv"), 0, 3}, {0, 0, 0x80, 0, 0xFF, 0xFF})},
        {"XYZ of another size", "rXYZ", tagBytes({iccSignature("XYZ "), 0, 1})},
        {"lumi of another size", "lumi", tagBytes({iccSignature("XYZ "), 0})},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one malformed tag cannot hide the effect of the next.
        auto q = copyOf(kData + "trc22.icc");
        ASSERT_TRUE(q);
        // iccSignature takes an array of four characters and the closing zero, and the table holds
        // plain pointers. Each tag name in it must therefore have exactly four characters.
        const uint32_t tag = iccSignature(*reinterpret_cast<const char(*)[5]>(c.tag));
        ASSERT_EQ(CS_ProfWriteTagPtr(q.get(), tag, c.bytes.constData(), uint32_t(c.bytes.size())), 0) << c.what;
        std::string text;
        ProfCurves curves{};
        bool found = false;
        CSLutRecord record;
        float gammas[3], matrix[9], temperature;
        short illuminant;
        uint8_t table[1024];
        XYZCol white{}, rgb[3]{};
        float chroma[2], chad[9];
        bool b2a0;
        // All five readers run on each malformed profile, but only those that read the altered tag
        // have their status checked below. The others just have to return.
        const short name = CS_GetRealProfileName(q.get(), &text);
        const short read = CS_ReadCurvesFromProfile(q.get(), 0, true, &curves, &found, nullptr);
        const short a2b = CS_ReadA2BxFromProfile(q.get(), 0, &record);
        const short luts = CS_ComputeLUTs(q.get(), gammas, &illuminant, matrix, table, &temperature);
        const short stats = CS_GetProfStats(q.get(), &white, chroma, &rgb[0], &rgb[1], &rgb[2], chad, &b2a0);
        const std::string tagName = c.tag;
        if (tagName == "desc") {
            EXPECT_EQ(name, kCSTagSize) << c.what;
        } else if (tagName == "A2B0") {
            EXPECT_EQ(read, kCSTagSize) << c.what;
            EXPECT_EQ(a2b, kCSTagSize) << c.what;
        } else if (tagName == "rTRC") {
            EXPECT_NE(luts, 0) << c.what;
        } else if (tagName == "rXYZ") {
            EXPECT_EQ(luts, kCSTagSize) << c.what;
        } else if (tagName == "lumi") {
            EXPECT_EQ(stats, kCSTagSize) << c.what;
        }
    }
}

TEST_F(ColorSyncTest, FilesAndFolders)
{
    // The generic profile folder: a slash is added, an empty folder keeps the last one.
    CS_SetNullProfileFolder("/some/folder");
    std::string path;
    ASSERT_EQ(CS_GetNullProfilePath(&path), 0);
    EXPECT_EQ(path, "/some/folder/Generic Lab Profile.icc");
    // A folder that already ends in a backslash gets no slash added.
    CS_SetNullProfileFolder("C:\\profiles\\");
    ASSERT_EQ(CS_GetNullProfilePath(&path), 0);
    EXPECT_EQ(path, "C:\\profiles\\Generic Lab Profile.icc");
    CS_SetNullProfileFolder("");
    CS_SetNullProfileFolder(nullptr);
    ASSERT_EQ(CS_GetNullProfilePath(&path), 0);
    EXPECT_EQ(path, "C:\\profiles\\Generic Lab Profile.icc");
    // Puts back the folder shared by the whole program, since nullFolder() sets it only once;
    // later tests would otherwise prepare their generic profiles under the Windows path above.
    CS_SetNullProfileFolder(nullFolder().path().toUtf8().constData());

    // A missing generic profile is written when it is needed.
    ASSERT_EQ(CS_GetNullXYZProfilePath(&path), 0);
    // The file may exist from an earlier test, so it is removed first; only then does its presence
    // show that the Prepare call wrote it.
    QFile::remove(QString::fromStdString(path));
    ASSERT_EQ(CS_PrepareNullXYZProfile("(c)"), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));

    // The user's profile folder is named, not made.
    QTemporaryDir home;
    // The variable belongs to the whole process, so its value is kept and put back after the
    // check. An empty value is restored as unset.
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    std::string user;
    ASSERT_EQ(CS_GetSystemProfilePath(&user), 0);
    EXPECT_EQ(user, home.path().toStdString() + "/icc/");
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/icc"));
    if (old.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", old);
    std::string displayPath = "unchanged";
    ASSERT_EQ(CS_GetSystemProfilePath(0, &displayPath), 0);
    EXPECT_EQ(displayPath, "unchanged");  // the display profile is used by its bytes

    // Reading and saving whole profiles; failures are statuses.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(CS_ReadProfileIntoHandle(kSRGB.c_str(), &bytes), 0);
    EXPECT_EQ(bytes.size(), 3268u);
    // The failed read is given the vector that already holds the profile. The save below still
    // expects 3268 bytes, so a failure must leave the earlier content alone.
    EXPECT_NE(CS_ReadProfileIntoHandle((home.path() + "/missing.icc").toUtf8().constData(), &bytes), 0);
    const std::string saved = home.path().toStdString() + "/saved.icc";
    ASSERT_EQ(CS_SaveProfileToDisk(saved.c_str(), bytes), 0);
    EXPECT_EQ(QFileInfo(QString::fromStdString(saved)).size(), 3268);
    EXPECT_NE(CS_SaveProfileToDisk((home.path() + "/no/such/folder/x.icc").toUtf8().constData(), bytes), 0);

    // The 'targ' text of a profile.
    auto p = copyOf(kData + "trc22.icc");
    // The length of 13 leaves out the closing zero of the literal, so the tag's text ends without
    // one, and the reader has to take its end from the tag's size.
    const QByteArray targ = tagBytes({iccSignature("text"), 0}) + QByteArray("CGATS.17\nEND\n", 13);
    ASSERT_EQ(CS_ProfWriteTagPtr(p.get(), iccSignature("targ"), targ.constData(), uint32_t(targ.size())), 0);
    const std::string withTarg = home.path().toStdString() + "/targ.icc";
    const std::vector<uint8_t> pb(p->bytes().begin(), p->bytes().end());
    ASSERT_EQ(CS_SaveProfileToDisk(withTarg.c_str(), pb), 0);
    const std::string text = home.path().toStdString() + "/targ.txt";
    ASSERT_EQ(CS_SaveTargTagToTextFile(withTarg.c_str(), text.c_str()), 0);
    std::ifstream t(text);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(t)), {}), "CGATS.17\nEND\n");
    // sRGB.icm has no such tag, which is reported as kCSFileErr.
    EXPECT_EQ(CS_SaveTargTagToTextFile(kSRGB.c_str(), text.c_str()), kCSFileErr);
}

TEST_F(ColorSyncTest, SoftProofTableOfSRGBIsNearTheIdentity)
{
    std::vector<float> out(17 * 17 * 17 * 3, -1.0f);
    // A grid needs at least two points a side, and the buffer three floats a node. One point, or a
    // buffer one float short, is refused before anything is written, as the untouched -1 shows.
    EXPECT_EQ(CS_Create3DLut(0, kSRGB.c_str(), 1, 1, out.data(), out.size()), kCSBadGrid);
    EXPECT_EQ(CS_Create3DLut(0, kSRGB.c_str(), 1, 17, out.data(), out.size() - 1), kCSBadGrid);
    EXPECT_EQ(out[0], -1.0f);
    ASSERT_EQ(CS_Create3DLut(0, kSRGB.c_str(), 1, 17, out.data(), out.size()), 0);
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const int v[3] = {r, g, b};
                // Red changes slowest and blue fastest, with three floats a node: node (1, 0, 0)
                // starts at 17 * 17 * 3 = 867.
                const float* o = &out[size_t(((r * 17 + g) * 17 + b) * 3)];
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(o[k], std::min(255, v[k] * 16) / 255.0, 2.0 / 255.0) << r << " " << g << " " << b;
            }
    ASSERT_EQ(CS_Create3DLut(0, kSRGB.c_str(), 4, 2, out.data(), out.size()), 0);
    // With two points a side, float 21 is the red of node 7, which is (1, 1, 1), the white corner.
    // The buffer may be larger than the 24 floats this grid needs.
    EXPECT_NEAR(out[21], 1.0, 2.0 / 255.0);
}

TEST(ColorSyncPlatform, HeaderWriteBackChangesOnlyTheHeaderFields)
{
    auto p = copyOf(kData + "trc22.icc");
    ASSERT_TRUE(p);
    const QByteArray before = p->bytes();
    vx_platform::ColorSyncHeader h = p->header();
    h.renderingIntent = 3;
    // Clears bits 16 and 17 and sets bit 17 alone, keeping the other flags.
    h.flags = (h.flags & ~0x30000u) | 0x20000u;
    h.size = 1;  // the declared size stays the profile's own
    ASSERT_EQ(p->setHeader(h), 0);
    const QByteArray after = p->bytes();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(p->header().renderingIntent, 3u);
    EXPECT_EQ(p->header().flags & 0x30000u, 0x20000u);
    EXPECT_EQ(p->header().size, uint32_t(before.size()));
    // In an ICC header the flags take bytes 44 to 47 and the rendering intent bytes 64 to 67. The
    // three comparisons cover everything around them, tags included.
    EXPECT_EQ(after.left(44), before.left(44));
    EXPECT_EQ(after.mid(48, 16), before.mid(48, 16));
    EXPECT_EQ(after.mid(68), before.mid(68));
    // LittleCMS sees the new header.
    EXPECT_EQ(cmsGetHeaderRenderingIntent(p->handle()), 3u);
}

TEST(ColorSyncPlatform, ChainsTakeTwoToFourProfilesEachByItsIntent)
{
    auto lab = CSProfile::defaultProfileBySpace(iccSignature("Lab "));
    auto device = copyOf(kData + "trc22.icc");
    ASSERT_TRUE(lab && device);
    // One profile and five are just outside the range of two to four. The world gets plain
    // pointers, and the unique_ptrs above keep owning the profiles.
    const CSProfile* one[1] = {lab.get()};
    const CSProfile* five[5] = {lab.get(), device.get(), device.get(), device.get(), lab.get()};
    int status = 0;
    EXPECT_FALSE(vx_platform::ColorSyncMatchWorld::concatColorWorld(one, 1, &status));
    EXPECT_EQ(status, vx_platform::csWorldParamErr);
    EXPECT_FALSE(vx_platform::ColorSyncMatchWorld::concatColorWorld(five, 5, &status));
    // Lab through the device back to Lab: a device colour survives; a colour outside the device
    // gamut comes back clipped.
    const CSProfile* three[3] = {lab.get(), device.get(), lab.get()};
    auto world = vx_platform::ColorSyncMatchWorld::concatColorWorld(three, 3, &status);
    ASSERT_TRUE(world) << status;
    EXPECT_EQ(world->sourceSpace(), iccSignature("Lab "));
    EXPECT_EQ(world->destinationSpace(), iccSignature("Lab "));
    CSColor colours[2];
    CS_EncodeLab({50, 10, -10}, &colours[0]);
    CS_EncodeLab({50, -120, 120}, &colours[1]);
    // Both colours are converted in place by one call, so the expected values are written out
    // again below.
    ASSERT_EQ(world->matchColors(colours, 2), 0);
    const double inside[3] = {50, 10, -10}, outside[3] = {50, -120, 120};
    EXPECT_LT(deltaE(CS_DecodeLab(colours[0]), inside), 0.05);
    EXPECT_GT(deltaE(CS_DecodeLab(colours[1]), outside), 20.0);
}
