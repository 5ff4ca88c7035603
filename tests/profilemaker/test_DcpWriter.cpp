// DNG camera profiles: the directory's conformant form byte by byte, the profile of a fitted
// camera model read back by exiftool (-validate and -j -n) and by the profile library's reader,
// the dual-illuminant layout, the hue/saturation map, the grey profile and the file rules.

#include "CameraChart.h"
#include "ExiftoolSupport.h"
#include "ColorScience/ColorConversions.h"
#include "DcpProfileWriter.h"
#include "ICC_CamProf_DATA.h"
#include "PowMat.h"
#include "platform/FileBeside.h"
#include "platform/UserFolders.h"
#include "qmrk_Color/DcpProfile.h"
#include "vx_full_disk.h"
#include "vx_kill_during_save.h"
#include "vx_save_keeps_file.h"
#include "vx_test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A file that is missing or can't be opened gives an empty vector, not an error; directory() then
// reports it through its minimum size check.
std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Builds the value from single bytes, so the result doesn't depend on the byte order of the host
// or on alignment. There is no range check: the caller must know that at + 1 lies inside b.
uint16_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

// Each byte is widened to 32 unsigned bits before its shift. A plain uint8_t would be promoted to
// int, and a top byte of 0x80 or more shifted by 24 would run into the sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// One 12-byte directory record. value keeps the last four bytes as they stand: the data itself
// when it fits into four bytes, otherwise the offset of the data in the file. Which one applies
// follows from type and count.
struct Entry
{
    uint16_t tag, type;
    uint32_t count, value;
};

// The directory; checks the header, ascending tags, the next-directory offset 0, aligned data
// offsets inside the file and the NUL ending every ASCII value.
std::map<uint16_t, Entry> directory(const std::vector<uint8_t>& b)
{
    std::map<uint16_t, Entry> entries;
    // 14 bytes are the smallest directory: 8 of header, 2 for the entry count, 4 for the
    // next-directory offset. EXPECT doesn't stop the function, so the return below keeps the
    // header reads inside the vector.
    EXPECT_GE(b.size(), 14u);
    if (b.size() < 14) return entries;
    // II marks little-endian order, and RC stands where a plain TIFF has the number 42.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("IIRC"));
    EXPECT_EQ(le32(b, 4), 8u);
    const uint16_t n = le16(b, 8);
    // Records start at byte 10 and take 12 bytes each. With 4 entries the next-directory offset is
    // at 58 and the file has at least 62 bytes.
    EXPECT_LE(10 + 12u * n + 4, b.size());
    EXPECT_EQ(le32(b, 10 + 12u * n), 0u) << "next directory";
    // Starting from 0 with a strict comparison also rejects a tag that occurs twice.
    uint16_t last = 0;
    for (uint16_t i = 0; i < n; ++i) {
        const size_t at = 10 + 12u * i;
        const Entry e = {le16(b, at), le16(b, at + 2), le32(b, at + 4), le32(b, at + 8)};
        EXPECT_GT(e.tag, last) << "tags ascending";
        last = e.tag;
        // Bytes per element of the TIFF types: 2 for SHORT (3), 8 for the two rationals (5, 10), 4
        // for LONG and FLOAT (4, 11), and 1 for the rest, such as ASCII (2).
        const uint32_t unit = e.type == 3 ? 2 : (e.type == 5 || e.type == 10) ? 8 : (e.type == 4 || e.type == 11) ? 4 : 1;
        // Computed in 64 bits, since a large count times 8 would wrap in 32 bits and could then
        // pass the range check.
        const uint64_t size = uint64_t(unit) * e.count;
        // Data of up to four bytes sits in the record's own value field, 8 bytes into the record;
        // longer data is at the offset stored there.
        const size_t data = size <= 4 ? at + 8 : e.value;
        if (size > 4) {
            EXPECT_EQ(e.value % 4, 0u) << e.tag;
            EXPECT_LE(uint64_t(e.value) + size, b.size()) << e.tag;
        }
        if (e.type == 2 && data + size <= b.size()) {
            EXPECT_EQ(b[data + size - 1], 0) << "NUL of " << e.tag;
        }
        entries[e.tag] = e;
    }
    return entries;
}

// Returns the text without its NUL. Inline text is unpacked from the low byte upwards: 0x00636261
// with count 4 gives "abc". An absent tag looked up with [] yields a zeroed Entry, whose count 0
// ends in an empty string, so the comparison fails without reading the file.
std::string asciiValue(const std::vector<uint8_t>& b, const Entry& e)
{
    const size_t at = e.count <= 4 ? 0 : e.value;
    if (e.count <= 4) {
        std::string s;
        for (uint32_t k = 0; k + 1 < e.count; ++k) s.push_back(char(e.value >> (8 * k)));
        return s;
    }
    return std::string(b.begin() + long(at), b.begin() + long(at + e.count - 1));
}

// A rational takes 8 bytes and can't be inline, so value is used as an offset without looking at
// the size. Both halves are made signed before the division; otherwise -5000 / 10000 would come
// out as a huge positive number.
std::vector<double> srationals(const std::vector<uint8_t>& b, const Entry& e)
{
    std::vector<double> v;
    for (uint32_t k = 0; k < e.count; ++k)
        v.push_back(double(int32_t(le32(b, e.value + 8 * k))) / double(int32_t(le32(b, e.value + 8 * k + 4))));
    return v;
}

// Expects at least two values, since a single float would be stored inline and value would then
// not be an offset. The bits are copied with memcpy because reading them through a float pointer
// would break the aliasing rules.
std::vector<float> floatValues(const std::vector<uint8_t>& b, const Entry& e)
{
    std::vector<float> v(e.count);
    for (uint32_t k = 0; k < e.count; ++k) {
        const uint32_t bits = le32(b, e.value + 4 * k);
        std::memcpy(&v[k], &bits, 4);
    }
    return v;
}

// Camera arrays of a fitted model.
struct Camera
{
    // p holds pointers into these arrays, so a Camera has to stay where it was built: after a
    // move, p would still point into the old object.
    double matrix[27] = {}, zero[9] = {}, half[9], ones[9];
    OptimParams p{};
    // Anything but 0 means there is no fitted model. The constructor can't return a result, so
    // each test asserts on this before it uses the model.
    short status = -1;
    std::unique_ptr<PowMat> model;
    CollectData chart;

    // A linear (raw-like) render of the chart through m, fitted by the matrix from 5 % off.
    explicit Camera(const double m[9])
    {
        // The start values differ from m, so the fit has real work to do and a matrix passed
        // through unfitted isn't the exact answer.
        for (int i = 0; i < 9; ++i) half[i] = 0.5, ones[i] = 1.0, matrix[i] = m[i] * 1.05;
        p = {0, 3, 0, kOptMatrix, matrix, zero, zero, zero, half, half, ones, half, half, ones};
        model.reset(new PowMat(nullptr, &status));
        const double linear[3] = {1.0, 1.0, 1.0};
        // The model's constructor was given &status and may have changed it, so a failed render
        // sets the failure value again.
        if (!renderColorChecker(&chart, m, linear)) {
            status = -1;
            return;
        }
        model->delta_e_formula = 0;
        DeltaE_Report r{};
        status = model->mComputeMatrix(&chart, &p, &r, nullptr, 0);
    }
};

// The common starting point; tests switch single options on or off in their own copy. The
// illuminants are EXIF light source codes: 17 is standard light A, 21 is D65.
DCP_Options runOptions()
{
    DCP_Options o{};
    o.tone_curve = true;
    o.gain = 1.0f;
    o.illuminant1 = 17;
    o.illuminant2 = 21;
    o.hue_sat_map = true;
    o.map_encoding_flag = true;
    // The grid has 60 * 21 * 1 = 1260 points with three floats each, which is the 3780 that
    // LayoutCases expects.
    o.hue_divisions = 60;
    o.sat_divisions = 21;
    o.value_divisions = 1;
    return o;
}

// data is built from the addresses of p and status. Members are initialised in the order of their
// declaration, so these two must stay above it.
struct Writer
{
    PROF_STRUCTURE p{};
    short status = 0;
    ICC_CamProf_DATA data{&p, true, &status};
};

// The inverse of a 3 x 3 matrix, row by row.
std::vector<double> inverse3(const double m[9])
{
    double inv[9];
    invert3(m, inv);
    return std::vector<double>(inv, inv + 9);
}

// Largest difference of a to b after scaling a onto b (least squares).
double afterScale(const std::vector<double>& a, const std::vector<double>& b)
{
    // The factor s = ab / aa minimises the sum of (a * s - b)². For a = {1, 2} and b = {2, 4} it
    // is 10 / 5 = 2 and the difference is 0. An overall factor in a written matrix therefore
    // doesn't count as an error, but a wrong ratio between its elements does. b needs at least as
    // many elements as a.
    double ab = 0.0, aa = 0.0;
    for (size_t i = 0; i < a.size(); ++i) ab += a[i] * b[i], aa += a[i] * a[i];
    const double s = ab / aa;
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] * s - b[i]));
    return worst;
}

} // namespace

TEST(DcpWriter, DirectoryEncodings)
{
    DcpDirectory d;
    // The tags are added out of order on purpose of the check in directory(): encode() has to sort
    // them.
    d.ascii(50708, "abcd");
    d.ascii(50936, "abc");
    const double m[2] = {0.123456, -0.5};
    d.srationals(50721, m, 2);
    d.shortValue(50778, 17);
    const std::vector<uint8_t> b = d.encode();
    auto e = directory(b);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[50936].count, 4u);  // "abc" and its NUL, inline
    EXPECT_EQ(e[50936].value, 0x00636261u);
    EXPECT_EQ(e[50708].count, 5u);  // "abcd" and its NUL, at an offset
    EXPECT_EQ(asciiValue(b, e[50708]), "abcd");
    // 0.123456 * 10000 is 1234.56, so the expected 1234 shows that the numerator is cut off, not
    // rounded.
    EXPECT_EQ(int32_t(le32(b, e[50721].value)), 1234);
    EXPECT_EQ(le32(b, e[50721].value + 4), 10000u);
    // The sign is carried by the numerator; the denominator stays 10000.
    EXPECT_EQ(int32_t(le32(b, e[50721].value + 8)), -5000);
    EXPECT_EQ(e[50778].value, 17u);
    // The five bytes of "abcd" and its NUL don't fill a multiple of four, so this needs padding.
    EXPECT_EQ(b.size() % 4, 0u);
}

TEST(DcpWriter, ProfileOfAFittedCameraReadsBackInExiftoolAndOurReader)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    Camera cam(kCameraMatrix);
    ASSERT_EQ(cam.status, 0);
    Writer w;
    DCP_Options o = runOptions();
    o.exposure_offset = 0.25f;
    o.black_render = true;
    const std::string path = vxTestSandbox() + "/Cam Test.dcp";
    ASSERT_EQ(w.data.mWriteDNGProfile(path.c_str(), "Quellmarke Q1", 0, "Copyright Quellmarke", "<exif/>", "<job/>",
                                      cam.model.get(), nullptr, &o),
              0);
    // The options go in through a non-const pointer; the save must leave the caller's gain as it
    // was.
    EXPECT_EQ(o.gain, 1.0f);
    const std::vector<uint8_t> b = fileBytes(path);
    auto e = directory(b);
    // The profile name isn't passed in: it is the file's base name, space included.
    EXPECT_EQ(asciiValue(b, e[kDcpProfileName]), "Cam Test");
    EXPECT_EQ(asciiValue(b, e[kDcpUniqueCameraModel]), "Quellmarke Q1");
    EXPECT_EQ(e[kDcpCalibrationIlluminant1].value, 17u);
    EXPECT_EQ(e.count(kDcpColorMatrix2), 0u);
    EXPECT_EQ(e.count(kDcpForwardMatrix1), 0u);
    EXPECT_EQ(e.count(kDcpHueSatMapDims), 0u) << "no corrections, no identity map";
    EXPECT_EQ(e[kDcpBaselineExposureOffset].type, 10u);
    EXPECT_EQ(e[kDcpDefaultBlackRender].value, 1u);
    const std::vector<double> cm = srationals(b, e[kDcpColorMatrix1]);
    // A DNG colour matrix leads from XYZ to the camera, the fitted one from the camera to XYZ,
    // hence the inverse. The overall scale is left free.
    EXPECT_LT(afterScale(cm, inverse3(kCameraMatrix)), 1e-3);
    const std::vector<float> curve = floatValues(b, e[kDcpToneCurve]);
    // 256 points stored as x, y pairs. The first pair must be (0, 0) and the last (1, 1).
    ASSERT_EQ(curve.size(), 512u);
    EXPECT_EQ(curve[0], 0.0f);
    EXPECT_EQ(curve[1], 0.0f);
    EXPECT_EQ(curve[510], 1.0f);
    EXPECT_EQ(curve[511], 1.0f);
    // The private block: maker, then each text with its name.
    const Entry& priv = e[kDcpPrivateData];
    // The sum is 36 bytes, more than fits inline, so value is an offset in the next check.
    EXPECT_EQ(priv.count, 11u + 7 + 6 + 6 + 6);
    EXPECT_EQ(std::string(b.begin() + priv.value, b.begin() + priv.value + 10), "Quellmarke");

    // Our reader.
    qmrk_DcpData data;
    const qmrk_DcpReader::Report report = qmrk_DcpReader::read(
        QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())), data);
    EXPECT_EQ(report.result, qmrk_DcpReader::eRead);
    EXPECT_EQ(report.skipped, 0);
    EXPECT_EQ(data.profileName, QStringLiteral("Cam Test"));
    EXPECT_EQ(data.lightSource1, 17);
    EXPECT_EQ(data.defaultBlackRender, 1);
    // The file has the nine values row by row: i = 5 is row 1, column 2.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(data.colorMatrix1[i / 3][i % 3], cm[size_t(i)], 1e-9);
    EXPECT_EQ(data.toneCurve.size(), 256);

    // exiftool.
    if (!haveExiftool()) GTEST_SKIP() << "no exiftool";
    expectExiftoolValidates(path);
    const QJsonObject tags = exiftoolTags(path);
    EXPECT_EQ(tags.value(QStringLiteral("ProfileName")).toString(), QStringLiteral("Cam Test"));
    EXPECT_EQ(tags.value(QStringLiteral("UniqueCameraModel")).toString(), QStringLiteral("Quellmarke Q1"));
    EXPECT_EQ(tags.value(QStringLiteral("CalibrationIlluminant1")).toInt(), 17);
    const QStringList m = tags.value(QStringLiteral("ColorMatrix1")).toString().split(QLatin1Char(' '));
    ASSERT_EQ(m.size(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i].toDouble(), cm[size_t(i)], 1e-4);
    EXPECT_TRUE(tags.contains(QStringLiteral("ProfileToneCurve")));
    EXPECT_NEAR(tags.value(QStringLiteral("BaselineExposureOffset")).toDouble(), 0.25, 1e-4);
}

TEST(DcpWriter, LayoutCases)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    Camera cam(kCameraMatrix);
    ASSERT_EQ(cam.status, 0);
    struct Case
    {
        const char* what;
        DCP_Options o;
        // Must be listed in ascending tag number, because the tags compared with it come out of a
        // sorted map.
        std::vector<uint16_t> tags;  // exactly these
    };
    DCP_Options plain = runOptions();
    plain.tone_curve = false;
    plain.hue_sat_map = false;
    DCP_Options identity = runOptions();
    // The fitted camera has no corrections, so without this option the map would be left out even
    // with hue_sat_map set.
    identity.identity_map = true;
    DCP_Options forward = plain;
    forward.forward_matrix = true;
    // No exposure offset tag appears in the expected list: an offset below 0 isn't written.
    forward.exposure_offset = -1.0f;
    const Case cases[] = {
        {"no options, no texts", plain, {kDcpUniqueCameraModel, kDcpColorMatrix1, kDcpCalibrationIlluminant1, kDcpProfileName}},
        {"identity map and tone curve", identity,
         {kDcpUniqueCameraModel, kDcpColorMatrix1, kDcpCalibrationIlluminant1, kDcpProfileName, kDcpHueSatMapDims,
          kDcpHueSatMapData1, kDcpToneCurve, kDcpHueSatMapEncoding}},
        {"forward matrix, offset below 0", forward,
         {kDcpUniqueCameraModel, kDcpColorMatrix1, kDcpCalibrationIlluminant1, kDcpProfileName, kDcpForwardMatrix1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w;
        DCP_Options o = c.o;
        const std::string path = vxTestSandbox() + "/case.dcp";
        ASSERT_EQ(w.data.mWriteDNGProfile(path.c_str(), "Q1", 0, nullptr, nullptr, nullptr, cam.model.get(), nullptr, &o), 0);
        const std::vector<uint8_t> b = fileBytes(path);
        auto e = directory(b);
        std::vector<uint16_t> tags;
        // Collected before any lookup with [], which would add an absent tag to the map and
        // falsify the list.
        for (const auto& kv : e) tags.push_back(kv.first);
        EXPECT_EQ(tags, c.tags);
        if (e.count(kDcpHueSatMapData1)) {
            EXPECT_EQ(e[kDcpHueSatMapData1].count, 3780u);
            EXPECT_EQ(e[kDcpHueSatMapEncoding].value, 0u);
            const std::vector<float> map = floatValues(b, e[kDcpHueSatMapData1]);
            // Each grid point is a triple that starts with the hue shift and the saturation
            // factor; a shift of 0 and a factor of 1 change nothing.
            for (size_t k = 0; k < map.size(); k += 3) {
                EXPECT_EQ(map[k], 0.0f);
                EXPECT_EQ(map[k + 1], 1.0f);
            }
        }
        if (e.count(kDcpForwardMatrix1)) {
            const std::vector<double> f = srationals(b, e[kDcpForwardMatrix1]);
            const double d50[3] = {0.9642, 1.0, 0.8252};
            // A row's sum is what the matrix makes of camera white (1, 1, 1), and that must be the
            // D50 white. Three elements cut off at 1/10000 can lose up to 3e-4 together, which the
            // tolerance covers.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[size_t(3 * i)] + f[size_t(3 * i + 1)] + f[size_t(3 * i + 2)], d50[i], 5e-4);
        }
    }
}

TEST(DcpWriter, DualIlluminant)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const double tungsten[9] = {0.72, 0.17, 0.09, 0.30, 0.66, 0.04, 0.01, 0.10, 0.71};
    Camera d65(kCameraMatrix), a(tungsten);
    ASSERT_EQ(d65.status, 0);
    ASSERT_EQ(a.status, 0);
    Writer w;
    DCP_Options o = runOptions();
    o.dual_illuminant = true;
    o.forward_matrix = true;
    const std::string path = vxTestSandbox() + "/Dual.dcp";
    // The D65 model goes in first and the tungsten model second, yet the file has them the other
    // way round: the second model belongs to illuminant 1 and fills ColorMatrix1, the first fills
    // ColorMatrix2.
    ASSERT_EQ(w.data.mWriteDNGProfile(path.c_str(), "Q1", 0, nullptr, nullptr, nullptr, d65.model.get(), a.model.get(), &o), 0);
    const std::vector<uint8_t> b = fileBytes(path);
    auto e = directory(b);
    EXPECT_LT(afterScale(srationals(b, e[kDcpColorMatrix1]), inverse3(tungsten)), 1e-3);
    EXPECT_LT(afterScale(srationals(b, e[kDcpColorMatrix2]), inverse3(kCameraMatrix)), 1e-3);
    EXPECT_EQ(e[kDcpCalibrationIlluminant1].value, 17u);
    EXPECT_EQ(e[kDcpCalibrationIlluminant2].value, 21u);
    // With two illuminants no forward matrix is written, although the option is set.
    EXPECT_EQ(e.count(kDcpForwardMatrix1), 0u);
    qmrk_DcpData data;
    qmrk_DcpReader::read(QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())), data);
    EXPECT_EQ(data.lightSource2, 21);
}

TEST(DcpWriter, FileRulesAndFailures)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    Camera cam(kCameraMatrix);
    ASSERT_EQ(cam.status, 0);
    DCP_Options o = runOptions();
    // Any other path: its base name in the camera-profile folder.
    {
        Writer w;
        // The path doesn't end in .dcp, so its folder is ignored and just "Studio" is kept, for
        // the file name as well as the profile name.
        const std::string path = vxTestSandbox() + "/dcp folder/Studio.icc";
        ASSERT_EQ(w.data.mWriteDNGProfile(path.c_str(), "Q1", 0, nullptr, nullptr, nullptr, cam.model.get(), nullptr, &o), 0);
        const QString file = vx_platform::cameraProfileFolder() + QStringLiteral("/Studio.dcp");
        ASSERT_TRUE(QFile::exists(file));
        auto b = fileBytes(file.toStdString());
        EXPECT_EQ(asciiValue(b, directory(b)[kDcpProfileName]), "Studio");
    }
    // A singular model: its status, no file, an older profile unchanged.
    const std::string path = vxTestSandbox() + "/Keep.dcp";
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the save begins.
        std::ofstream(path, std::ios::binary) << "older";
        Camera flat(kCameraMatrix);
        // The model reads the matrix through the pointers in p, so a change after the fit still
        // reaches the writer. Two equal rows make the determinant 0, and the inverse that the
        // colour matrix needs doesn't exist.
        for (int c = 0; c < 3; ++c) flat.matrix[3 + c] = flat.matrix[c];  // Y row = X row
        Writer w;
        EXPECT_EQ(w.data.mWriteDNGProfile(path.c_str(), "Q1", 0, nullptr, nullptr, nullptr, flat.model.get(), nullptr, &o),
                  kPolyNoConvergenceErr);
        const std::vector<uint8_t> b = fileBytes(path);
        EXPECT_EQ(std::string(b.begin(), b.end()), "older");
    }
    // A folder that cannot be written: 1001, the older file stays.
    {
        Writer w;
        // /proc takes no new folders, not even from root, so the case fails whatever rights the
        // test runs with.
        EXPECT_EQ(w.data.mWriteDNGProfile("/proc/no such/x.dcp", "Q1", 0, nullptr, nullptr, nullptr, cam.model.get(),
                                          nullptr, &o),
                  1001);
    }
}

// A camera profile keeps what the user set on the one it replaces: its mode, its group, a link.
TEST(DcpWriter, AProfileKeepsTheModeAndLinksOfTheOlderOne)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    Camera cam(kCameraMatrix);
    ASSERT_EQ(cam.status, 0);
    DCP_Options o = runOptions();
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/dcp-keep";
    ASSERT_TRUE(QDir().mkpath(dir + "/elsewhere"));
    const std::string path = (dir + "/Studio.dcp").toStdString();
    // The helper calls the lambda for its saves and returns a list of what went wrong; true means
    // the save succeeded.
    const QStringList faults = vxSaveKeepsModeAndLinks(QString::fromStdString(path), dir + "/elsewhere", [&] {
        Writer w;
        return w.data.mWriteDNGProfile(path.c_str(), "Q1", 0, nullptr, nullptr, nullptr, cam.model.get(), nullptr, &o) == 0;
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// A camera profile saved on a disk that cannot hold it: the older one stays whole, the save's
// reason is there for the message; a kill at any moment of the save leaves the older or the new
// profile, whole.
TEST(DcpWriter, AFullDiskOrAKillKeepsTheOlderProfile)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    Camera cam(kCameraMatrix);
    ASSERT_EQ(cam.status, 0);
    DCP_Options o = runOptions();
    const QString base = QString::fromStdString(vxTestSandbox()) + "/dcp-full";
    // An ASSERT inside this lambda leaves just the lambda, so the kill part below still runs after
    // a failure here.
    vxOnEachFullDisk(base, [&](VxFullDisk& disk, const QString& dir) {
        const std::string path = (dir + "/Studio.dcp").toStdString();
        Writer w;
        ASSERT_EQ(w.data.mWriteDNGProfile(path.c_str(), "Q1", 0, nullptr, nullptr, nullptr, cam.model.get(), nullptr, &o), 0);
        const std::vector<uint8_t> older = fileBytes(path);
        ASSERT_TRUE(disk.fill(0));
        // The other model name makes the new profile differ from the older one, so a replaced file
        // would show in the byte comparison.
        EXPECT_EQ(w.data.mWriteDNGProfile(path.c_str(), "Q2", 0, nullptr, nullptr, nullptr, cam.model.get(), nullptr, &o),
                  1001);
        EXPECT_EQ(vx_platform::lastSaveFailure(), disk.error());
        EXPECT_EQ(fileBytes(path), older);
        // No half-written or temporary file may be left beside the profile.
        EXPECT_EQ(disk.files(), QStringList{"Studio.dcp"});
    });

    const QString dir = base + "/kill";
    QDir().mkpath(dir);
    const QString target = dir + "/Studio.dcp";
    QVector<QByteArray> versions;
    // Index 0 is the Q1 profile and index 1 the Q2 profile; the lambda below must use the same
    // numbering. Comparing whole files also relies on equal input giving equal bytes.
    for (const char* model : {"Q1", "Q2"}) {
        Writer w;
        ASSERT_EQ(w.data.mWriteDNGProfile(target.toLocal8Bit().constData(), model, 0, nullptr, nullptr, nullptr,
                                          cam.model.get(), nullptr, &o),
                  0);
        versions << vxReadFile(target);
    }
    const QStringList faults = vxKillDuringSaves(target, versions, [&](int version) {
        Writer w;
        // A failed save ends the process at once through _exit, without exit handlers or
        // destructors, and its code 3 tells it from a normal end.
        if (w.data.mWriteDNGProfile(target.toLocal8Bit().constData(), version ? "Q2" : "Q1", 0, nullptr, nullptr,
                                    nullptr, cam.model.get(), nullptr, &o)
            != 0)
            _exit(3);
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

TEST(DcpWriter, GreyProfile)
{
    std::vector<float> curve(256);
    for (int i = 0; i < 256; ++i) curve[size_t(i)] = std::pow(i / 255.0f, 0.8f);
    std::vector<char> buffer(20000);
    // Goes in as the room in the buffer and comes back as the bytes used, so it has to be set
    // again before each call.
    unsigned size = unsigned(buffer.size());
    ASSERT_EQ(DCP_Gray_Create(buffer.data(), &size, "Q1", "Grey", "Copyright", curve.data(), 256), 0);
    const std::vector<uint8_t> b(buffer.begin(), buffer.begin() + size);
    auto e = directory(b);
    EXPECT_EQ(e.size(), 4u);
    EXPECT_EQ(asciiValue(b, e[kDcpProfileName]), "Grey");
    const std::vector<float> t = floatValues(b, e[kDcpToneCurve]);
    ASSERT_EQ(t.size(), 512u);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_EQ(t[511], 1.0f);
    // Pairs again: the y of point 128 is at index 257, here (128 / 255)^0.8, about 0.576.
    EXPECT_FLOAT_EQ(t[2 * 128 + 1], curve[128]);
    // Without a model: no UniqueCameraModel; a buffer too small: -50, nothing written.
    size = unsigned(buffer.size());
    ASSERT_EQ(DCP_Gray_Create(buffer.data(), &size, nullptr, "Grey", nullptr, nullptr, 0), 0);
    EXPECT_EQ(directory(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size)).size(), 1u);
    // Far too small, as the 512 floats of the curve alone take 2048 bytes.
    unsigned small = 16;
    EXPECT_EQ(DCP_Gray_Create(buffer.data(), &small, "Q1", "Grey", nullptr, curve.data(), 256), -50);

    const std::string path = vxTestSandbox() + "/Grey.dcp";
    // The call without a model left the size of its tiny profile here, too little for the full
    // one.
    size = unsigned(buffer.size());
    ASSERT_EQ(DCP_Gray_Create(buffer.data(), &size, "Q1", "Grey", "Copyright", curve.data(), 256), 0);
    std::ofstream(path, std::ios::binary).write(buffer.data(), size);
    if (!haveExiftool()) GTEST_SKIP() << "no exiftool";
    expectExiftoolValidates(path);
}
