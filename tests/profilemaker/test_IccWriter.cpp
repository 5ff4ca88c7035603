// The general ICC writer: tag order and encodings byte by byte, version 2 lut16 Lab, version 4
// lutAtoB XYZ with its MD5 profile ID, the matrix/TRC form, checked by LittleCMS, ArgyllCMS and
// md5sum.

#include "ColorScience/IccSignature.h"
#include "ICC_CamProf_DATA.h"
#include "ICC_ProfileWriter.h"
#include "ICC_Templates.h"
#include "IccTestSupport.h"
#include "PolyData.h"
#include "PolyTestSupport.h"
#include "platform/FileBeside.h"
#include "vx_full_disk.h"
#include "vx_save_keeps_file.h"
#include "vx_test_env.h"
#include "vx_wait.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// An asymmetric device-to-XYZ matrix (rows X, Y, Z; columns R, G, B).
const float kM[9] = {0.52f, 0.31f, 0.12f, 0.27f, 0.66f, 0.07f, 0.03f, 0.11f, 0.69f};

// A profile record and the data object built on it, set up for one test. The record is declared
// first and so destroyed last, which keeps it alive for as long as the data object may refer to
// it.
struct Record
{
    std::unique_ptr<PROF_STRUCTURE> p{new PROF_STRUCTURE{}};
    std::unique_ptr<ICC_CamProf_DATA> data;

    // Any pcs other than "XYZ " gives Lab. Class, colour spaces and table type are filled in
    // before the data object is built, because it gets the record in its constructor; white,
    // matrix and colorants follow.
    Record(const char* pcs, bool mab, bool fullGrid = false)
    {
        p->profile_class = iccSignature("scnr");
        p->device_space = iccSignature("RGB ");
        p->pcs = std::strcmp(pcs, "XYZ ") == 0 ? iccSignature("XYZ ") : iccSignature("Lab ");
        p->a2b0_is_mab = mab;
        p->luts[0].type = iccSignature("mft2");
        std::strcpy(p->description, "Test profile");
        // The status starts at -1, so the 0 checked below must have been stored by the
        // constructor.
        short status = -1;
        data.reset(new ICC_CamProf_DATA(p.get(), &status, fullGrid));
        EXPECT_EQ(status, 0);
        const float white[3] = {0.9642f, 1.0f, 0.8249f};
        std::copy(white, white + 3, p->media_white);
        // The matrix is stored row by row, the colorants colour by colour. Green therefore takes
        // kM[1], kM[4] and kM[7], that is 0.31, 0.66 and 0.11.
        std::copy(kM, kM + 9, p->p1mx_matrix);
        // Colorant i is column i of the matrix.
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) p->colorant[c][k] = kM[k * 3 + c];
    }
    // Sets the first entry of the three curves, a gamma in thousandths. The memory is not
    // allocated in this struct, so the data object must have been built first.
    void gamma(uint16_t v)
    {
        for (int c = 0; c < 3; ++c) p->trc[c][0] = v;
    }
    // Writes the profile to the sandbox and returns the bytes read back from disk. By default it
    // passes texts for Exif and wofl; null for either leaves that tag out. The last two arguments
    // of mWriteProfile serve the buffer form and stay null.
    std::vector<uint8_t> write(const std::string& name, bool matrixOnly, bool p1mx, bool v4, const char* info = "<exif/>",
                               const char* job = "<job/>", char* copyright = nullptr)
    {
        char defaultCopyright[] = "Copyright Quellmarke";
        const std::string path = vxTestSandbox() + "/" + name;
        EXPECT_EQ(data->mWriteProfile(path.c_str(), iccSignature("qmrk"), copyright ? copyright : defaultCopyright, info,
                                      job, matrixOnly, p1mx, v4, nullptr, nullptr),
                  0);
        return readBytes(path);
    }
};

// Returns the signatures as the tag table lists them, which says nothing about where the data
// lies.
std::vector<std::string> tagOrder(const std::vector<uint8_t>& b)
{
    std::vector<std::string> order;
    for (const TagEntry& t : tagTable(b)) order.push_back(t.sig);
    return order;
}

// The order-1 polynomial table of kM (via the Lab model) in luts[0].
void fillLabTable(Record& r)
{
    // The order counts: the table is announced, then memory is allocated, and last the model fills
    // luts[0]. A fatal check in here leaves this helper but not the test that called it.
    r.data->mHasA2B0_Tbl(true);
    ASSERT_EQ(r.data->mAllocate(), 0);
    short status = 0;
    PolyData model(1, &status);
    std::vector<double> m(kM, kM + 9);
    MatrixPtr t = makeMatrix(3, 3, m);
    float ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    model.mSetTransform(t.get(), ones);
    ASSERT_EQ(model.mComputeCLUT(nullptr, &r.p->luts[0], ones, iccSignature("RGB ")), 0);
}

} // namespace

TEST(IccWriter, EncoderByteCases)
{
    struct Gamma
    {
        unsigned short entry;
        uint8_t hi, lo;
    };
    for (const Gamma& g : {Gamma{1000, 0x01, 0x00}, Gamma{2200, 0x02, 0x33}, Gamma{1800, 0x01, 0xCD}}) {
        char buf[16];
        unsigned int size = 0;
        unsigned short e = g.entry;
        CreateTRC(buf, 1, &e, &size);
        // Type and reserved bytes, count and one gamma make 14 bytes, and this writer reports the
        // size padded to 16. The scanner template gives the same curve as 14.
        EXPECT_EQ(size, 16u);
        EXPECT_EQ(std::string(buf, 4), "curv");
        EXPECT_EQ(uint8_t(buf[11]), 1);
        EXPECT_EQ(uint8_t(buf[12]), g.hi) << g.entry;
        EXPECT_EQ(uint8_t(buf[13]), g.lo) << g.entry;
    }
    char buf[64];
    unsigned int size = 0;
    // No entries at all is valid: the curve then ends after its count of zero, at 12 bytes.
    CreateTRC(buf, 0, nullptr, &size);
    EXPECT_EQ(size, 12u);
    unsigned short three[3] = {0, 0x8000, 0xFFFF};
    CreateTRC(buf, 3, three, &size);
    // Three entries need 12 + 6 = 18 bytes, padded to 20. Entry 1 begins at 12 + 2 = 14, where the
    // high byte of 8000h is expected.
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(uint8_t(buf[14]), 0x80);

    char text[] = "ab\xC3\xA9";  // 3 UTF-16 code units
    // The buffer comes from MlucSize, which therefore must not be smaller than what CreateMluc
    // writes.
    std::vector<char> mluc(MlucSize(text));
    CreateMluc(text, mluc.data(), &size);
    // The header of 16 bytes and one record of 12 put the text at 28. Three units of two bytes end
    // at 34, padded to 36. The length is counted in bytes, hence 6, and the third unit is at 32.
    EXPECT_EQ(size, 36u);
    EXPECT_EQ(std::string(mluc.data() + 16, 4), "enUS");
    EXPECT_EQ(uint8_t(mluc[23]), 6);
    EXPECT_EQ(uint8_t(mluc[27]), 28);
    EXPECT_EQ(uint8_t(mluc[32]), 0x00);
    EXPECT_EQ(uint8_t(mluc[33]), 0xE9);
}

TEST(IccWriter, Version2LabRunTagOrderAndLittleCMS)
{
    Record r("Lab ", false);
    fillLabTable(r);
    // The target is given as the path of a file.
    ASSERT_EQ(r.data->mSetTarget(vxWriteSandboxFile("t.cie", "CGATS.17\n").c_str()), 0);
    const std::vector<uint8_t> b = r.write("v2lab.icc", false, false, false);
    const std::vector<std::string> order = {"desc", "targ", "cprt", "Exif", "wofl", "wtpt", "bkpt", "rXYZ",
                                            "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC", "A2B0", "A2B1"};
    EXPECT_EQ(tagOrder(b), order);
    const std::vector<TagEntry> tags = tagTable(b);
    // The tag table has room for 20 entries whatever their number: 128 bytes of header, 4 for the
    // count and 20 * 12 make 372. The 15 tags here would need just 312.
    EXPECT_EQ(tags[0].offset, 372u);
    // A2B1 points at the bytes of A2B0, so the table is stored once. That is why the check below,
    // that the data lies without gaps, stops before the last tag.
    EXPECT_EQ(tags[14].offset, tags[13].offset);
    EXPECT_EQ(tags[14].size, tags[13].size);
    for (size_t i = 1; i < 14; ++i) EXPECT_EQ(tags[i].offset, tags[i - 1].offset + tags[i - 1].size) << i;
    for (const TagEntry& t : tags) EXPECT_EQ(t.offset % 4, 0u);
    EXPECT_EQ(be32(b, 8), 0x02000000u);
    EXPECT_EQ(sigText(b, 4), "appl");
    EXPECT_EQ(sigText(b, 40), "APPL");
    EXPECT_EQ(sigText(b, 80), "qmrk");
    EXPECT_EQ(sigText(b, 20), "Lab ");
    // The profile ID came with version 4; in version 2 these header bytes are reserved and must be
    // zero.
    for (int i = 84; i < 100; ++i) EXPECT_EQ(b[size_t(i)], 0) << "profile ID of version 2";
    // Without fullGrid the table has 32 points per axis, so the node formulas below divide by 31.
    EXPECT_EQ(b[tags[13].offset + 10], 32);  // grid points
    expectLittleCMSReads(b, {"desc", "cprt", "wtpt", "A2B0", "A2B1", "targ"});

    // LittleCMS maps the grid nodes to the table's Lab.
    const std::string path = vxTestSandbox() + "/v2lab.icc";
    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_16, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_NE(t, nullptr);
    const auto* grid = static_cast<const uint16_t*>(r.p->luts[0].grid);
    // Red rises while green falls and blue goes at half speed, so a swap of axes would show. For i
    // = 5 the node is (5, 26, 2) and the index ((5 * 32 + 26) * 32 + 2) * 3 = 17862.
    for (int i : {0, 5, 17, 31}) {
        const uint16_t* v = &grid[size_t(((i * 32 + 31 - i) * 32 + i / 2) * 3)];
        const cmsUInt16Number rgb[3] = {cmsUInt16Number(i * 65535.0 / 31 + 0.5),
                                        cmsUInt16Number((31 - i) * 65535.0 / 31 + 0.5),
                                        cmsUInt16Number((i / 2) * 65535.0 / 31 + 0.5)};
        cmsCIELab got, want;
        const cmsUInt16Number w[3] = {v[0], v[1], v[2]};
        // The lut16 holds Lab in the version 2 encoding, so the table values are decoded that way
        // before they are compared.
        cmsLabEncoded2FloatV2(&want, w);
        cmsDoTransform(t, rgb, &got, 1);
        EXPECT_NEAR(got.L, want.L, 0.01) << i;
        EXPECT_NEAR(got.a, want.a, 0.01) << i;
        EXPECT_NEAR(got.b, want.b, 0.01) << i;
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);

    if (argyllTool("iccdump").isEmpty()) GTEST_SKIP() << "ArgyllCMS is not installed (Debian package argyll)";
    const QString dump = iccdump(path);
    EXPECT_TRUE(dump.contains(QStringLiteral("Lut16"))) << dump.left(3000).toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Test profile")));
}

TEST(IccWriter, Version4XYZRunMapsThroughTheMatrixAndGamma)
{
    Record r("XYZ ", true);
    // The gamma and the matrix set by the constructor are the two parts of the model that the
    // expected values below are computed from.
    r.gamma(2200);
    ASSERT_EQ(r.data->mSetCLUT_XYZ(&r.p->a2b0_mab, iccSignature("RGB ")), 0);
    ASSERT_EQ(r.data->mSetTarget(vxWriteSandboxFile("t4.cie", "CGATS.17\n").c_str()), 0);
    const std::vector<uint8_t> b = r.write("v4xyz.icc", false, false, true);
    // With an XYZ table in version 4 the list has no colorant or curve tags, unlike the version 2
    // run above.
    const std::vector<std::string> order = {"desc", "targ", "cprt", "Exif", "wofl", "wtpt", "bkpt", "A2B0", "A2B1"};
    EXPECT_EQ(tagOrder(b), order);
    // Here the tag table has room for 21 entries: 132 + 21 * 12 = 384.
    EXPECT_EQ(tagTable(b)[0].offset, 384u);
    // The major version is in the first byte and the minor one in the upper half of the second, so
    // 0430h at the start means 4.3.
    EXPECT_EQ(be32(b, 8), 0x04300000u);
    EXPECT_EQ(sigText(b, tagTable(b)[0].offset), "mluc");
    EXPECT_EQ(sigText(b, tagTable(b)[7].offset), "mAB ");
    expectLittleCMSReads(b, {"desc", "cprt", "wtpt", "A2B0"});

    const std::string path = vxTestSandbox() + "/v4xyz.icc";
    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_NEAR(cmsGetProfileVersion(in), 4.3, 1e-9);
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_NE(t, nullptr);
    // The pure colours test the columns of the matrix one by one, white their sum, black a
    // possible offset, and the mixtures the gamma.
    for (const auto& rgb : std::vector<std::vector<double>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0.5, 0.25, 0.75},
                                                            {0.1, 0.9, 0.3}, {0, 0, 0}}) {
        const double in3[3] = {rgb[0], rgb[1], rgb[2]};
        cmsCIEXYZ out;
        cmsDoTransform(t, in3, &out, 1);
        // The gamma is applied to each channel first, then the matrix row. For 0.5, 0.25, 0.75 the
        // X is 0.52 * 0.2176 + 0.31 * 0.0474 + 0.12 * 0.5311, about 0.192.
        double want[3];
        for (int k = 0; k < 3; ++k)
            want[k] = kM[k * 3] * std::pow(rgb[0], 2.2) + kM[k * 3 + 1] * std::pow(rgb[1], 2.2) +
                      kM[k * 3 + 2] * std::pow(rgb[2], 2.2);
        EXPECT_NEAR(out.X, want[0], 1e-3) << rgb[0] << " " << rgb[1] << " " << rgb[2];
        EXPECT_NEAR(out.Y, want[1], 1e-3) << rgb[0] << " " << rgb[1] << " " << rgb[2];
        EXPECT_NEAR(out.Z, want[2], 1e-3) << rgb[0] << " " << rgb[1] << " " << rgb[2];
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(xyz);
    cmsCloseProfile(in);
}

TEST(IccWriter, Version4ProfileIdIsTheMD5OfTheProfile)
{
    Record r("XYZ ", true);
    ASSERT_EQ(r.data->mSetCLUT_XYZ(&r.p->a2b0_mab, iccSignature("RGB ")), 0);
    std::vector<uint8_t> b = r.write("id.icc", false, true, true);
    // The ID is copied out before its bytes are zeroed below, because the sum has to be taken over
    // a profile without it.
    const std::vector<uint8_t> id(b.begin() + 84, b.begin() + 100);
    EXPECT_NE(id, std::vector<uint8_t>(16, 0));
    // ICC.1:2010: MD5 over the whole profile with flags (44-47), rendering intent (64-67) and the
    // ID (84-99) set to zero, computed by md5sum.
    std::fill(b.begin() + 44, b.begin() + 48, 0);
    std::fill(b.begin() + 64, b.begin() + 68, 0);
    std::fill(b.begin() + 84, b.begin() + 100, 0);
    QProcess md5;
    md5.start(QStringLiteral("md5sum"), QStringList());
    ASSERT_TRUE(md5.waitForStarted());
    md5.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
    // md5sum reads its standard input to the end, so it would not answer until the channel is
    // closed.
    md5.closeWriteChannel();
    ASSERT_TRUE(md5.waitForFinished(kVxWaitMs));
    // The first 32 characters are the sum in hex digits; the rest of the line names the input.
    const QByteArray hex = md5.readAllStandardOutput().left(32);
    EXPECT_EQ(hex, QByteArray(reinterpret_cast<const char*>(id.data()), 16).toHex());
    // LittleCMS agrees that the ID is right.
    cmsHPROFILE p = cmsOpenProfileFromFile((vxTestSandbox() + "/id.icc").c_str(), "r");
    ASSERT_NE(p, nullptr);
    cmsUInt8Number stored[16];
    cmsGetHeaderProfileID(p, stored);
    EXPECT_EQ(std::memcmp(stored, id.data(), 16), 0);
    cmsCloseProfile(p);
    // The P1MX tag: 'data', 00 01 00 00, then the matrix as big-endian floats.
    const std::vector<TagEntry> tags = tagTable(readBytes(vxTestSandbox() + "/id.icc"));
    EXPECT_EQ(tags.back().sig, "P1MX");
    // Nine floats of four bytes take 36 of the 48 bytes, which leaves 12 for the rest of the tag.
    EXPECT_EQ(tags.back().size, 48u);
}

TEST(IccWriter, Version2MatrixTRC)
{
    Record r("Lab ", false);
    r.gamma(2200);
    r.p->colorant[1][0] = -0.25f;  // a negative colorant value is written as FFFFC000h
    const std::vector<uint8_t> b = r.write("matrix.icc", true, false, false, nullptr, nullptr);
    const std::vector<std::string> order = {"desc", "cprt", "wtpt", "bkpt", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"};
    EXPECT_EQ(tagOrder(b), order);
    // The record asks for Lab, but a matrix/TRC profile can only connect through XYZ, so the
    // header must say XYZ while the record keeps its own value.
    EXPECT_EQ(sigText(b, 20), "XYZ ");
    EXPECT_EQ(r.p->pcs, iccSignature("Lab ")) << "the writer leaves the record as it is";
    // Tag 5 is gXYZ, and its X follows 8 bytes of type header. That is the -0.25 put into the
    // green colorant above.
    EXPECT_EQ(be32(b, tagTable(b)[5].offset + 8), 0xFFFFC000u);
    expectLittleCMSReads(b, {"desc", "cprt", "wtpt", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"});

    // The real green value goes back in, and the same file is written again, so that LittleCMS
    // reads a plain matrix.
    r.p->colorant[1][0] = kM[1];
    const std::string path = vxTestSandbox() + "/matrix.icc";
    r.write("matrix.icc", true, false, false, nullptr, nullptr);
    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_NE(t, nullptr);
    // Full red passes the gamma as 1, so the result is the first column of the matrix: 0.52, 0.27,
    // 0.03.
    const double red[3] = {1, 0, 0};
    cmsCIEXYZ out;
    cmsDoTransform(t, red, &out, 1);
    EXPECT_NEAR(out.X, kM[0], 1e-3);
    EXPECT_NEAR(out.Y, kM[3], 1e-3);
    EXPECT_NEAR(out.Z, kM[6], 1e-3);
    cmsDeleteTransform(t);
    cmsCloseProfile(xyz);
    cmsCloseProfile(in);

    if (argyllTool("iccdump").isEmpty()) GTEST_SKIP() << "ArgyllCMS is not installed (Debian package argyll)";
    const QString dump = iccdump(path);
    // The gamma 2.2 is stored as 563 / 256, which is exactly 2.19921875, so this is the number
    // ArgyllCMS prints.
    EXPECT_TRUE(dump.contains(QStringLiteral("2.19921875"))) << dump.left(3000).toStdString();
}

TEST(IccWriter, DescriptionsAndTexts)
{
    Record r("Lab ", false);
    // 70 characters: ASCII keeps all, the ScriptCode part 66 with a count of 67.
    std::memset(r.p->description, 0, sizeof r.p->description);
    // The ASCII count includes the NUL, hence 71. The ScriptCode field is 67 bytes long, so the
    // last of its 66 letters is at +65 and a zero follows at +66.
    std::memset(r.p->description, 'D', 70);
    std::vector<uint8_t> b = r.write("desc70.icc", true, false, false, nullptr, nullptr);
    TagEntry desc = tagTable(b)[0];
    EXPECT_EQ(be32(b, desc.offset + 8), 71u);
    EXPECT_EQ(b[desc.offset + 12 + 71 + 10], 67);
    EXPECT_EQ(b[desc.offset + 12 + 71 + 11 + 65], 'D');
    EXPECT_EQ(b[desc.offset + 12 + 71 + 11 + 66], 0);

    r.p->description[0] = 0;
    b = r.write("desc0.icc", true, false, false, nullptr, nullptr);
    desc = tagTable(b)[0];
    // An empty description still has its NUL: 90 bytes of fixed parts and 1 make 91, padded to 92.
    EXPECT_EQ(desc.size, 92u);
    EXPECT_EQ(be32(b, desc.offset + 8), 1u);

    // A description without NUL in its 256 bytes and a long copyright (clean under ASan).
    std::memset(r.p->description, 'x', sizeof r.p->description);
    std::string longText(100000, 'c');
    for (bool v4 : {false, true}) {
        b = r.write(v4 ? "long4.icc" : "long2.icc", true, false, v4, longText.c_str(), nullptr, &longText[0]);
        // Version 2: ASCII count 257; version 4: 256 UTF-16 code units.
        EXPECT_EQ(be32(b, tagTable(b)[0].offset + (v4 ? 20 : 8)), v4 ? 512u : 257u);
        expectLittleCMSReads(b, {"desc", "cprt"});
    }
}

// A profile saved on a disk that cannot hold it: the older profile stays whole and the save's
// reason is there for the message (the writer's own code is only "not written").
TEST(IccWriter, AFullDiskKeepsTheOlderProfileAndTellsWhy)
{
    Record r("Lab ", false);
    char copyright[] = "c";
    const QString base = QString::fromStdString(vxTestSandbox()) + "/icc-full";
    vxOnEachFullDisk(base, [&](VxFullDisk& disk, const QString& dir) {
        const std::string path = (dir + "/Camera.icc").toStdString();
        ASSERT_EQ(r.data->mWriteProfile(path.c_str(), iccSignature("qmrk"), copyright, nullptr, nullptr, true, false, false,
                                        nullptr, nullptr),
                  0);
        const std::vector<uint8_t> older = readBytes(path);
        ASSERT_TRUE(disk.fill(0));
        // This save asks for version 4, while the profile on disk is version 2. The two would
        // differ, so equal bytes below show that the older file was not touched.
        EXPECT_EQ(r.data->mWriteProfile(path.c_str(), iccSignature("qmrk"), copyright, nullptr, nullptr, true, false,
                                        true, nullptr, nullptr),
                  kIccWriteErr);
        EXPECT_EQ(vx_platform::lastSaveFailure(), disk.error());
        EXPECT_EQ(readBytes(path), older);
        EXPECT_EQ(disk.files(), QStringList{"Camera.icc"});
    });
}

// A profile keeps what the user set on the one it replaces: its mode, its group, a link to it.
TEST(IccWriter, AProfileKeepsTheModeAndLinksOfTheOlderOne)
{
    Record r("Lab ", false);
    char copyright[] = "c";
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/icc-keep";
    ASSERT_TRUE(QDir().mkpath(dir + "/elsewhere"));
    const std::string path = (dir + "/Camera.icc").toStdString();
    // The helper decides when to save and looks at the file itself; the callback just has to save
    // to the same path and report success as true.
    const QStringList faults = vxSaveKeepsModeAndLinks(QString::fromStdString(path), dir + "/elsewhere", [&] {
        return r.data->mWriteProfile(path.c_str(), iccSignature("qmrk"), copyright, nullptr, nullptr, true, false, false,
                                     nullptr, nullptr)
               == 0;
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

TEST(IccWriter, BufferFormAndFailedTargets)
{
    Record r("Lab ", false);
    char copyright[] = "c";
    std::vector<unsigned char> buffer(200, 0xEE);
    unsigned long length = buffer.size();
    // A null path selects the buffer. The length goes in as the room available and comes back as
    // the bytes used. 200 bytes are too few, so the call refuses and leaves the buffer as it was.
    EXPECT_EQ(r.data->mWriteProfile(nullptr, iccSignature("qmrk"), copyright, nullptr, nullptr, true, false, false,
                                    buffer.data(), &length),
              kIccTemplateErr);
    EXPECT_EQ(buffer[0], 0xEE);
    buffer.assign(200000, 0);
    length = buffer.size();
    ASSERT_EQ(r.data->mWriteProfile(nullptr, iccSignature("qmrk"), copyright, nullptr, nullptr, true, false, false,
                                    buffer.data(), &length),
              0);
    // The buffer is cut to the length returned, which must equal the size in the first four bytes
    // of the header.
    buffer.resize(length);
    EXPECT_EQ(be32(buffer, 0), length);
    expectLittleCMSReads(buffer, {"rXYZ"});

    // The folder is missing, or is a file: 1 and no file.
    const std::string file = vxWriteSandboxFile("plain", "x");
    for (const std::string& target : {vxTestSandbox() + "/missing/p.icc", file + "/p.icc"}) {
        EXPECT_EQ(r.data->mWriteProfile(target.c_str(), iccSignature("qmrk"), copyright, nullptr, nullptr, true, false,
                                        false, nullptr, nullptr),
                  kIccWriteErr)
            << target;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
    }
    // A table the writer cannot encode leaves an existing profile as it was.
    const std::string path = vxWriteSandboxFile("old.icc", "old profile");
    // With matrixOnly false the profile needs the table, so a null grid has to be noticed before
    // the existing file is replaced.
    r.p->luts[0].grid = nullptr;
    EXPECT_EQ(r.data->mWriteProfile(path.c_str(), iccSignature("qmrk"), copyright, nullptr, nullptr, false, false, false,
                                    nullptr, nullptr),
              kIccTemplateErr);
    const std::vector<uint8_t> old = readBytes(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old profile");
    // A successful write replaces it and leaves no working file beside it.
    r.p->luts[0].grid = nullptr;
    // The grid is still null, but a matrix/TRC profile does not use it, so this write succeeds.
    EXPECT_EQ(r.data->mWriteProfile(path.c_str(), iccSignature("qmrk"), copyright, nullptr, nullptr, true, false, false,
                                    nullptr, nullptr),
              0);
    EXPECT_EQ(sigText(readBytes(path), 36), "acsp");
    const QDir folder(QString::fromStdString(vxTestSandbox()));
    // The pattern asks for at least one more character after "old.icc", so the profile itself does
    // not match, and hidden files are searched too.
    EXPECT_TRUE(folder.entryList(QStringList{QStringLiteral("old.icc?*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(IccWriter, MakeAndModelTag)
{
    Record r("Lab ", false);
    CameraMakeAndModel mm = {iccSignature("QMRK"), 7, 8, 9};
    r.data->mSetMakeAndModel(&mm);
    const std::vector<uint8_t> b = r.write("mmod.icc", true, false, false, nullptr, nullptr);
    const std::vector<TagEntry> tags = tagTable(b);
    ASSERT_GE(tags.size(), 2u);
    // The make and model tag takes the second place, straight after the description.
    EXPECT_EQ(tags[1].sig, "mmod");
    EXPECT_EQ(tags[1].size, 40u);
    // An extra tag does not move the data, because the version 2 tag table has a fixed room of 20
    // entries.
    EXPECT_EQ(tags[0].offset, 132u + 12 * 20);
    EXPECT_EQ(sigText(b, tags[1].offset + 8), "QMRK");
    // The four 32-bit values start at +8, so the fourth is at 8 + 3 * 4 = 20.
    EXPECT_EQ(be32(b, tags[1].offset + 20), 9u);
}

TEST(IccWriter, Lab2LabVariantDoesNotClipAb)
{
    // The corrections are all zero, so whatever changes in the colour comes from the limits alone.
    ColorCorrStruct none{};
    LABCol lab = {120.0f, 170.0f, 0.0f};
    ICC_CamProf_DATA::Lab2Lab(&lab, &none);
    EXPECT_EQ(lab.L, 100.0f);
    // Both functions get the same colour. Lab2Lab limits L to 100 and lets a stay at 170, while
    // PD_Lab2Lab brings a down to 128, so one cannot stand in for the other.
    EXPECT_NEAR(lab.a, 170.0f, 1e-3);
    LABCol pd = {120.0f, 170.0f, 0.0f};
    PD_Lab2Lab(&pd, &none);
    EXPECT_NEAR(pd.a, 128.0f, 1e-3);
}
