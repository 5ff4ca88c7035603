// The fixed-template writers (scanner lut16, grey, identity abstract profiles) and the profile
// folders, checked byte by byte and by LittleCMS and ArgyllCMS.

#include "ColorScience/IccSignature.h"
#include "ICC_Templates.h"
#include "IccEncoding.h"
#include "IccTestSupport.h"
#include "PolyData.h"
#include "PolyTestSupport.h"
#include "platform/PrivateTempFolder.h"
#include "vx_kill_during_save.h"
#include "vx_save_keeps_file.h"
#include "vx_test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace {

// A scanner profile record with 4096-entry identity tables and a grid from the polynomial model.
struct ScannerRecord
{
    // The structure holds plain pointers into the vectors below, so the record has to outlive each
    // call that reads p. A copied record would still point into the buffers of its source.
    PROF_STRUCTURE p{};
    std::vector<std::vector<uint16_t>> tables;
    std::vector<void*> in, out;
    std::vector<uint16_t> grid;
    // One curve per colour, owned here because p.trc takes bare pointers. A test that resizes a
    // curve must set p.trc and p.trc_entries again.
    std::vector<uint16_t> curves[3];

    // Fills in what the scanner template accepts. The space is four characters, inputs must match
    // it, and points is the grid size per axis: RGB goes with 3 and 33, CMYK with 4 and 17.
    explicit ScannerRecord(const char* space = "RGB ", int inputs = 3, int points = 33)
    {
        p.profile_class = iccSignature("scnr");
        // The first character goes into the top byte, so "RGB " becomes 0x52474220. The casts to
        // uint8_t keep a character above 127 from spreading its sign bit over the higher bytes.
        p.device_space = uint32_t(uint8_t(space[0])) << 24 | uint32_t(uint8_t(space[1])) << 16 |
                         uint32_t(uint8_t(space[2])) << 8 | uint8_t(space[3]);
        p.pcs = iccSignature("Lab ");
        std::strcpy(p.description, "Scanner");
        // This is the D50 white of the ICC connection space; the byte checks on the header look
        // for the same numbers in fixed point.
        const float white[3] = {0.9642f, 1.0f, 0.8249f};
        std::copy(white, white + 3, p.media_white);
        for (int c = 0; c < 3; ++c) {
            p.colorant[c][c] = 1.0f;
            // A single entry is a gamma in thousandths, so 1000 stands for 1.0 and the curve is
            // linear.
            curves[c] = {1000};
            p.trc[c] = curves[c].data();
            p.trc_entries[c] = 1;
        }
        CLUT& t = p.luts[0];
        t.type = iccSignature("mft2");
        t.inputs = int16_t(inputs);
        t.outputs = 3;
        // 4096 entries of two bytes make 8192 bytes for one channel's table.
        t.in_table_bytes = t.out_table_bytes = 8192;
        t.grid_points = int16_t(points);
        long n = 1;
        // The grid has points to the power of inputs nodes: 33 * 33 * 33 = 35937 for RGB, 17^4 =
        // 83521 for CMYK. With three 16-bit outputs per node, that gives 215622 and 501126 bytes.
        for (int i = 0; i < inputs; ++i) n *= points;
        grid.assign(size_t(n * 3), 0);
        t.grid = grid.data();
        t.grid_bytes = uint32_t(n * 6);
        t.present = true;
        // One ramp per input channel comes first, then three for the outputs. The two loops after
        // this one rely on that order to share the tables out.
        for (int i = 0; i < inputs + 3; ++i) {
            std::vector<uint16_t> ramp(4096);
            // The ramp reaches both ends exactly, 0 at k = 0 and 65535 at k = 4095. The largest
            // product, 4095 * 65535 = 268365825, still fits an int.
            for (int k = 0; k < 4096; ++k) ramp[size_t(k)] = uint16_t(k * 65535 / 4095);
            tables.push_back(ramp);
        }
        // The addresses are collected once all the ramps exist, and the lists of addresses are
        // themselves handed to the CLUT below, so neither list may grow afterwards.
        for (int i = 0; i < inputs; ++i) in.push_back(tables[size_t(i)].data());
        for (int i = 0; i < 3; ++i) out.push_back(tables[size_t(inputs + i)].data());
        t.in_tables = in.data();
        t.out_tables = out.data();
    }
};

std::vector<uint8_t> scannerImage(ScannerRecord& r, const char* copyright, const char* info = nullptr,
                                  const char* job = nullptr)
{
    std::vector<uint8_t> image;
    EXPECT_EQ(ICC_Fill_Scanner_CLUT(&image, &r.p, copyright, info, job), 0);
    return image;
}

// Takes the way through a file: Create_ICC_File opens it, the writer fills it, and closing it is
// left to the caller. The sandbox path contains "/", so it is used as it stands and kind 3 picks
// no folder.
std::string writeScanner(ScannerRecord& r, const std::string& name, const char* copyright)
{
    const std::string path = vxTestSandbox() + "/" + name;
    std::FILE* f = nullptr;
    EXPECT_EQ(Create_ICC_File(&f, path.c_str(), iccSignature("qmrk"), true, 3), 0);
    EXPECT_EQ(ICC_Write_Scanner_CLUT_toFile(f, &r.p, copyright, nullptr, nullptr), 0);
    std::fclose(f);
    return path;
}

} // namespace

TEST(IccEncoding, Fields)
{
    // s15Fixed16 is the value times 65536 in two's complement. -0.25 gives -16384, which is
    // FFFFC000h, and 0.9642 gives 63189.8, rounded to 63190 or F6D6h.
    EXPECT_EQ(uint32_t(toS15Fixed16(-0.25)), 0xFFFFC000u);
    EXPECT_EQ(toS15Fixed16(0.9642), 0xF6D6);
    EXPECT_EQ(toS15Fixed16(0.8249), 0xD32D);
    EXPECT_EQ(toS15Fixed16(1.5 / 65536), 2);    // halves away from zero
    EXPECT_EQ(toS15Fixed16(-1.5 / 65536), -2);
    struct Gamma
    {
        uint16_t entry;
        uint8_t hi, lo;
    };
    // The entry is a gamma in thousandths, stored as u8Fixed8: 2200 gives 2.2 * 256 = 563.2, so
    // 563 or 0233h. 1999 gives 511.7, which rounds up to 512 and so carries into the high byte.
    for (const Gamma& g : {Gamma{1000, 0x01, 0x00}, Gamma{2200, 0x02, 0x33}, Gamma{1800, 0x01, 0xCD},
                           Gamma{1999, 0x02, 0x00}}) {
        // A curve with one value takes 14 bytes: type and reserved bytes 8, the count 4, the gamma
        // 2. The gamma is therefore at bytes 12 and 13.
        uint8_t c[14];
        putGammaCurve(c, g.entry);
        EXPECT_EQ(c[12], g.hi) << g.entry;
        EXPECT_EQ(c[13], g.lo) << g.entry;
    }
    // Cut at a character boundary: "é" is two bytes.
    EXPECT_EQ(utf8CutLength("abé", 3), 2u);
    // With room for four bytes the whole text stays. A limit beyond the end, as in the next check,
    // gives the length of the text and not the limit.
    EXPECT_EQ(utf8CutLength("abé", 4), 4u);
    EXPECT_EQ(utf8CutLength("ab", 10), 2u);
}

TEST(IccEncoding, Utf16FromUtf8)
{
    // The pointer starts with a junk address, so the call has to overwrite it without reading or
    // freeing what it held.
    uint16_t* units = reinterpret_cast<uint16_t*>(1);
    // The text has characters of one, two, three and four bytes. The first three take one UTF-16
    // unit each, and U+1F600 needs the surrogate pair D83D DE00, which makes five units.
    EXPECT_EQ(newUTF16FromMultiByte(&units, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 5);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units[0], 'a');
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_EQ(units[2], 0x20AC);
    EXPECT_EQ(units[3], 0xD83D);
    EXPECT_EQ(units[4], 0xDE00);
    // The array belongs to the caller and comes from new[]. An empty text gives a null pointer
    // instead, so there is nothing to release after the next call.
    delete[] units;
    EXPECT_EQ(newUTF16FromMultiByte(&units, ""), 0);
    EXPECT_EQ(units, nullptr);
    EXPECT_EQ(newUTF16FromMultiByte(&units, nullptr), 0);
    EXPECT_EQ(newUTF16FromMultiByte(nullptr, "x"), 0);
}

TEST(ScannerTemplate, RgbWithoutTexts)
{
    ScannerRecord r;
    // A negative colorant shows that the sign survives the fixed-point encoding; it is looked up
    // at byte 396 further down.
    r.p.colorant[0][1] = -0.25f;
    const std::vector<uint8_t> b = scannerImage(r, nullptr);
    ASSERT_EQ(b.size(), 267218u + 12);
    EXPECT_EQ(be32(b, 0), 267218u + 12);
    EXPECT_EQ(sigText(b, 4), "appl");
    EXPECT_EQ(be32(b, 8), 0x02000000u);
    EXPECT_EQ(sigText(b, 12), "scnr");
    EXPECT_EQ(sigText(b, 16), "RGB ");
    EXPECT_EQ(sigText(b, 36), "acsp");
    EXPECT_EQ(sigText(b, 40), "APPL");
    EXPECT_EQ(sigText(b, 80), "qmrk");
    EXPECT_EQ(be32(b, 68), 0xF6D6u);
    const std::vector<TagEntry> tags = tagTable(b);
    // This is the order of the tag table, not that of the data: cprt is listed before A2B0, but
    // its bytes follow the table's, because the length of the text varies and A2B0 has a fixed
    // place.
    const std::vector<std::string> order = {"desc", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC", "wtpt", "cprt", "A2B0"};
    ASSERT_EQ(tags.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(tags[i].sig, order[i]);
    EXPECT_EQ(tags[8].offset, 267218u);
    EXPECT_EQ(tags[8].size, 12u);
    EXPECT_EQ(tags[9].offset, 2392u);
    // The lut16 has a 52-byte header, three input tables of 8192 bytes, the grid of 215622 and
    // three output tables of 8192: 52 + 24576 + 215622 + 24576 = 264826.
    EXPECT_EQ(tags[9].size, 264826u);
    EXPECT_EQ(tags[4].size, 14u);
    EXPECT_EQ(be32(b, 444 + 8), 1u);
    EXPECT_EQ(b[444 + 12], 0x01);
    EXPECT_EQ(b[444 + 13], 0x00);
    EXPECT_EQ(be32(b, 392 + 4), 0xFFFFC000u);  // red colorant's Y
    // "Scanner": 7 characters, desc size 98 with ASCII and ScriptCode counts 8.
    EXPECT_EQ(tags[0].size, 98u);
    // The description tag starts at 2124 with its ASCII count at +8. The ScriptCode count comes 10
    // bytes after the ASCII text: 4 for the Unicode language, 4 for the Unicode count and 2 for
    // the script code.
    EXPECT_EQ(be32(b, 2124 + 8), 8u);
    EXPECT_EQ(b[2124 + 12 + 8 + 10], 8);
    // Byte 2440 is 48 bytes into the lut16, where two 16-bit counts stand side by side. The upper
    // half is the number of input table entries, the lower half that of the output tables.
    EXPECT_EQ(be32(b, 2440) >> 16, 4096u);
    expectLittleCMSReads(b, {"desc", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC", "wtpt", "cprt", "A2B0"});
}

TEST(ScannerTemplate, TextTagsFollowTheCopyright)
{
    ScannerRecord r;
    char target[] = "CGATS.17";
    // The record takes a bare pointer to this local array, so it is set back to null at the end of
    // the test, before the array goes out of scope.
    r.p.target_text = target;
    std::strcpy(r.p.description, "Five!");
    const std::vector<uint8_t> b = scannerImage(r, "0123456789", "<exif/>", "<job/>");
    const std::vector<TagEntry> tags = tagTable(b);
    ASSERT_EQ(tags.size(), 13u);
    // A description tag takes 91 bytes besides its characters, hence 5 + 91 = 96 here and 7 + 91 =
    // 98 for "Scanner". The tag's size leaves out any padding behind it.
    EXPECT_EQ(tags[0].size, 96u);
    EXPECT_EQ(b[2124 + 12 + 6 + 10], 6);
    EXPECT_EQ(tags[8].sig, "cprt");
    // Ten characters, the NUL and the 8-byte type header make 19, padded to 20. The first optional
    // tag starts right behind that.
    EXPECT_EQ(tags[8].size, 20u);
    EXPECT_EQ(tags[10].sig, "Exif");
    EXPECT_EQ(tags[10].offset, 267218u + 20);
    EXPECT_EQ(tags[11].sig, "wofl");
    EXPECT_EQ(tags[11].offset, tags[10].offset + tags[10].size);
    EXPECT_EQ(tags[12].sig, "targ");
    EXPECT_EQ(tags[12].offset, tags[11].offset + tags[11].size);
    // The size function has to count the optional texts and their padding just as the fill
    // function does, or a caller that reserves room by it would get a wrong length.
    EXPECT_EQ(b.size(), ICC_GetSize_Scanner_CLUT(&r.p, "0123456789", "<exif/>", "<job/>"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[tags[12].offset + 8])), "CGATS.17");
    expectLittleCMSReads(b, {"desc", "cprt", "A2B0", "targ"});
    r.p.target_text = nullptr;
}

TEST(ScannerTemplate, CmykAndCurves)
{
    ScannerRecord r("CMYK", 4, 17);
    for (int c = 0; c < 3; ++c) {
        // Resizing can move the curve's memory, so the pointer in the record is set again only
        // after the values are in place.
        r.curves[c].resize(256);
        for (int k = 0; k < 256; ++k) r.curves[c][size_t(k)] = uint16_t(k);
        r.p.trc[c] = r.curves[c].data();
        r.p.trc_entries[c] = 256;
    }
    const std::vector<uint8_t> b = scannerImage(r, "");
    const std::vector<TagEntry> tags = tagTable(b);
    EXPECT_EQ(tags[9].size, 558522u);
    EXPECT_EQ(tags[8].offset, 560914u);
    EXPECT_EQ(b[2392 + 8], 4);
    EXPECT_EQ(b[2392 + 10], 17);
    EXPECT_EQ(tags[4].size, 524u);
    EXPECT_EQ(be32(b, 444 + 8), 256u);
    // Entry 255 begins at 12 + 2 * 255 with its high byte, so the record's 255 has landed in the
    // upper half of the 16-bit entry. A 256-entry curve therefore carries 8-bit values that the
    // writer scales up.
    EXPECT_EQ(b[444 + 12 + 2 * 255], 255);
    expectLittleCMSReads(b, {"A2B0", "rTRC"});
}

TEST(ScannerTemplate, RecordsOutsideTheTemplateAreRefused)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*spoil)(ScannerRecord&);
    };
    // Each case breaks one condition of an otherwise valid RGB record. 512 bytes are a table of
    // 256 entries, and taking 2 from grid_bytes makes the grid one value short.
    const Case cases[] = {
        {"grey device", [](ScannerRecord& r) { r.p.device_space = iccSignature("GRAY"); }},
        {"32 grid points", [](ScannerRecord& r) { r.p.luts[0].grid_points = 32; }},
        {"256-entry tables", [](ScannerRecord& r) { r.p.luts[0].in_table_bytes = 512; }},
        {"short grid", [](ScannerRecord& r) { r.p.luts[0].grid_bytes -= 2; }},
        {"no grid", [](ScannerRecord& r) { r.p.luts[0].grid = nullptr; }},
        {"four inputs for RGB", [](ScannerRecord& r) { r.p.luts[0].inputs = 4; }},
        {"short curves", [](ScannerRecord& r) { r.p.trc_entries[0] = 16; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh record, so one spoiled field cannot hide behind another.
        ScannerRecord r;
        c.spoil(r);
        std::vector<uint8_t> image;
        EXPECT_EQ(ICC_Fill_Scanner_CLUT(&image, &r.p, "c", nullptr, nullptr), kIccTemplateErr) << c.what;
        const std::string path = vxTestSandbox() + "/refused.icc";
        // Opening with "wb" empties the file, so a file that is still empty afterwards shows that
        // the writer checks the record before it puts out the first byte.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_EQ(ICC_Write_Scanner_CLUT_toFile(f, &r.p, "c", nullptr, nullptr), kIccTemplateErr) << c.what;
        std::fclose(f);
        EXPECT_TRUE(readBytes(path).empty()) << c.what;
    }
    ScannerRecord r;
    // The profile needs 267230 bytes. With room for 1000 the call has to refuse and leave the EEh
    // filling alone; with 300000 it succeeds.
    std::vector<uint8_t> buffer(1000, 0xEE);
    EXPECT_EQ(ICC_Write_Scanner_CLUT_toBuf(buffer.data(), buffer.size(), &r.p, "c", nullptr, nullptr), kIccTemplateErr);
    EXPECT_EQ(buffer[0], 0xEE);
    buffer.assign(300000, 0);
    EXPECT_EQ(ICC_Write_Scanner_CLUT_toBuf(buffer.data(), buffer.size(), &r.p, "c", nullptr, nullptr), 0);
    EXPECT_EQ(be32(buffer, 0), 267218u + 12);
}

TEST(ScannerTemplate, LongDescriptionIsCutAtACharacter)
{
    ScannerRecord r;
    // The accented letter takes bytes 168 and 169, so cutting at 169 would split it. The cut falls
    // back to 168 bytes, the count becomes 169 with the NUL, and the tag has 168 + 91 = 259 bytes,
    // within the 268 between 2124 and 2392.
    std::string d(168, 'x');
    d += "\xC3\xA9";  // a two-byte character across the limit of 169
    d += std::string(60, 'y');
    std::memset(r.p.description, 'z', sizeof r.p.description);  // no NUL within its 256 bytes
    std::memcpy(r.p.description, d.data(), d.size());
    const std::vector<uint8_t> b = scannerImage(r, nullptr);
    const std::vector<TagEntry> tags = tagTable(b);
    EXPECT_EQ(tags[0].size, 168u + 91);
    EXPECT_EQ(be32(b, 2124 + 8), 169u);
    EXPECT_EQ(b[2124 + 12 + 168], 0);
    expectLittleCMSReads(b, {"desc"});
}

TEST(ScannerTemplate, PolynomialTableInLittleCMSAndArgyll)
{
    // The 33-point table of an order-1 model of a camera-like matrix.
    ScannerRecord r;
    short status = 0;
    PolyData model(1, &status);
    // The rows add up to about 0.9642, 1.0 and 0.8251, close to the D50 white, so equal full RGB
    // has to come out near L 100 and a 0, which is checked below.
    MatrixPtr m = makeMatrix(3, 3, {0.4360, 0.3851, 0.1431, 0.2225, 0.7169, 0.0606, 0.0139, 0.0971, 0.7141});
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    model.mSetTransform(m.get(), gamma);
    model.neutral = true;
    // The model writes into the record's own grid through luts[0], so this must happen before the
    // profile is written. The comparison below reads the same values from r.grid.
    ASSERT_EQ(model.mComputeCLUT(nullptr, &r.p.luts[0], gamma, iccSignature("RGB ")), 0);
    const std::string path = writeScanner(r, "scanner.icc", "Copyright test");
    const std::vector<uint8_t> bytes = readBytes(path);
    expectLittleCMSReads(bytes, {"desc", "A2B0", "wtpt", "cprt"});

    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Without optimisation LittleCMS evaluates the profile's own table instead of a resampled one,
    // whose interpolation error would blur a comparison to 0.01.
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_16, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_NE(t, nullptr);
    std::vector<std::vector<double>> nodes, expected;
    // The steps pick 5 reds, 9 greens and 4 blues, 180 nodes in all. Nodes are used because no
    // interpolation enters there and the table value itself must come out.
    for (int ri = 0; ri < 33; ri += 8)
        for (int gi = 0; gi < 33; gi += 4)
            for (int bi : {0, 3, 16, 32}) {
                // Red varies slowest and blue fastest, with three values per node. For nodes 8, 4,
                // 3 the index is ((8 * 33 + 4) * 33 + 3) * 3 = 26541.
                const uint16_t* v = &r.grid[size_t(((ri * 33 + gi) * 33 + bi) * 3)];
                cmsCIELab want;
                const cmsUInt16Number w[3] = {v[0], v[1], v[2]};
                // A lut16 holds Lab in the version 2 encoding, where L 100 is FF00h and not FFFFh.
                // The version 4 decoder would give slightly different values.
                cmsLabEncoded2FloatV2(&want, w);
                // Node i lies at i / 32 of the full range, rounded to the nearest integer: 16
                // gives 32767.5 and so 32768.
                auto node = [](int i) { return cmsUInt16Number(i * 65535.0 / 32 + 0.5); };
                const cmsUInt16Number rgb[3] = {node(ri), node(gi), node(bi)};
                cmsCIELab got;
                cmsDoTransform(t, rgb, &got, 1);
                EXPECT_NEAR(got.L, want.L, 0.01);
                EXPECT_NEAR(got.a, want.a, 0.01);
                EXPECT_NEAR(got.b, want.b, 0.01);
                nodes.push_back({ri / 32.0, gi / 32.0, bi / 32.0});
                expected.push_back({want.L, want.a, want.b});
            }
    const cmsUInt16Number white[3] = {65535, 65535, 65535};
    cmsCIELab w;
    cmsDoTransform(t, white, &w, 1);
    EXPECT_NEAR(w.L, 100.0, 0.01);
    EXPECT_NEAR(w.a, 0.0, 0.01);
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);

    // The skip comes after the LittleCMS checks, so these have run even where ArgyllCMS is absent.
    if (argyllTool("iccdump").isEmpty()) GTEST_SKIP() << "ArgyllCMS is not installed (Debian package argyll)";
    const QString dump = iccdump(path);
    EXPECT_TRUE(dump.contains(QStringLiteral("Input"))) << dump.left(2000).toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Lut16"))) << dump.left(2000).toStdString();
    // The nodes go to ArgyllCMS as device values from 0 to 1, and the answers are compared in the
    // same order as expected was filled.
    const auto lu = xiccluLab(path, nodes);
    ASSERT_EQ(lu.size(), expected.size());
    for (size_t i = 0; i < lu.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(lu[i][size_t(k)], expected[i][size_t(k)], 0.01) << i << ", " << k;
}

TEST(GrayTemplate, SizesTagsAndLittleCMS)
{
    PROF_STRUCTURE p{};
    p.profile_class = iccSignature("scnr");
    p.device_space = iccSignature("GRAY");
    p.pcs = iccSignature("XYZ ");
    std::strcpy(p.description, "Grey");
    p.media_white[0] = 0.9642f;
    p.media_white[1] = 1.0f;
    p.media_white[2] = 0.8249f;
    std::vector<uint16_t> curve(256);
    for (int k = 0; k < 256; ++k) curve[size_t(k)] = uint16_t(k);
    p.trc[0] = curve.data();
    p.trc_entries[0] = 256;
    const std::string path = vxTestSandbox() + "/grey.icc";
    std::FILE* f = nullptr;
    ASSERT_EQ(Create_ICC_File(&f, path.c_str(), 0, false, 0), 0);
    ASSERT_EQ(ICC_Write_Gray(f, &p, "abc"), 0);
    std::fclose(f);
    const std::vector<uint8_t> b = readBytes(path);
    ASSERT_EQ(b.size(), 1064u + 12);
    // Create_ICC_File was given the signature 0, yet the header carries qmrk.
    EXPECT_EQ(sigText(b, 80), "qmrk");
    const std::vector<TagEntry> tags = tagTable(b);
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags[0].sig, "desc");
    EXPECT_EQ(tags[0].offset, 908u);
    EXPECT_EQ(tags[1].sig, "kTRC");
    EXPECT_EQ(tags[3].offset, 1064u);
    EXPECT_EQ(ICC_G_GetSize_dynamicalPart(&p, "abc"), 12u);
    expectLittleCMSReads(b, {"desc", "kTRC", "wtpt", "cprt"});

    // An over-long description fits the 65 bytes of room.
    std::memset(p.description, 'd', sizeof p.description);
    f = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(ICC_Write_Gray(f, &p, nullptr), 0);
    std::fclose(f);
    EXPECT_EQ(tagTable(readBytes(path))[0].size, 65u + 91);
    // Unlike the scanner template, the grey one does not take a single gamma entry.
    p.trc_entries[0] = 1;
    f = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(ICC_Write_Gray(f, &p, nullptr), kIccTemplateErr);
    std::fclose(f);
    if (!argyllTool("iccdump").isEmpty()) {
        f = std::fopen(path.c_str(), "wb");
        // The full curve is put back, since the refused write above left the file empty and
        // iccdump needs a whole profile.
        p.trc_entries[0] = 256;
        ASSERT_EQ(ICC_Write_Gray(f, &p, "abc"), 0);
        std::fclose(f);
        EXPECT_FALSE(iccdump(path).isEmpty());
    }
}

// The scanner and grey profiles' way of saving, killed at any moment: the older or the new
// profile, whole, and nothing left after the next start's clean-up.
TEST(WriteFileReplacing, AKillAtAnyMomentLeavesAWholeProfile)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/replacing-kill";
    QDir().mkpath(dir);
    const QString target = dir + "/Scanner.icc";
    // The two versions differ in both length and byte, so a file that is cut short or mixed from
    // both matches neither.
    const QVector<QByteArray> versions = {QByteArray(60 * 1024, 'o'), QByteArray(90 * 1024, 'n')};
    const QStringList faults = vxKillDuringSaves(target, versions, [&](int version) {
        const QByteArray& bytes = versions[version];
        // The callback writes the contents and returns 0 or its own error code. The last argument
        // is the code for a file that cannot be put in place, so 7 and 9 tell the two apart.
        const short status = WriteFileReplacing(
            target.toLocal8Bit().constData(),
            [&](std::FILE* f) { return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size()) ? short(0) : short(7); },
            short(9));
        if (status != 0)
            _exit(3);
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// The grey ICC and DCP and the lut16 scanner profile are written whole or not at all through a
// file beside the old one: a new profile gets the mode of any new file (mkstemp's 0600 would hide
// it from colour services and other accounts), a replaced one keeps the mode the user gave it.
TEST(WriteFileReplacing, TheProfileKeepsTheModeTheUserGaveIt)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/replacing";
    QDir().mkpath(dir + "/elsewhere");
    const std::string path = (dir + "/Grey.icc").toStdString();
    // The mask drops the file type and keeps the permission bits. A file that cannot be examined
    // gives 0, which none of the expected modes equals.
    auto modeOf = [](const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    // The umask belongs to the whole process, so it is put back below. The checks in between are
    // non-fatal ones, which keeps that line reachable. With 022 a new file gets 0666 less 022,
    // that is 0644.
    const mode_t previous = umask(022);
    auto writeText = [&](const char* text) {
        return WriteFileReplacing(
            path.c_str(), [&](std::FILE* f) { return std::fputs(text, f) >= 0 ? short(0) : short(7); }, short(9));
    };
    // New; replacing a file of the ordinary mode; replacing one the user made private; new under
    // another umask.
    EXPECT_EQ(writeText("first"), 0);
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(writeText("second"), 0);
    EXPECT_EQ(modeOf(path), 0644u);
    chmod(path.c_str(), 0600);
    EXPECT_EQ(writeText("third"), 0);
    EXPECT_EQ(modeOf(path), 0600u);
    umask(077);
    // The old file has to go first: it has mode 0600 already, and keeping that mode would look the
    // same as obeying the umask of 077.
    QFile::remove(QString::fromStdString(path));
    EXPECT_EQ(writeText("fourth"), 0);
    EXPECT_EQ(modeOf(path), 0600u) << "the umask decides, as for any new file";
    umask(previous);
    const QStringList faults = vxSaveKeepsModeAndLinks(QString::fromStdString(path), dir + "/elsewhere",
                                                       [&] { return writeText("fifth") == 0; });
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    QDir(dir + "/elsewhere").removeRecursively();
    // The helper saved "fifth" last. This puts back a known text that the failed write below must
    // leave as it is.
    EXPECT_EQ(writeText("fourth"), 0);

    // A failed write leaves the old file and nothing beside it.
    EXPECT_EQ(WriteFileReplacing(path.c_str(), [](std::FILE*) { return short(7); }, short(9)), 7);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "fourth");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"Grey.icc"});
    // The callback would report success, so the 9 comes from WriteFileReplacing itself, for a
    // folder that does not exist.
    EXPECT_EQ(WriteFileReplacing((dir + "/no/folder.icc").toUtf8().constData(),
                                 [](std::FILE*) { return short(0); }, short(9)),
              9);
}

TEST(NullProfiles, IdentityAbstractProfiles)
{
    for (bool lab : {true, false}) {
        const std::string path = vxTestSandbox() + (lab ? "/null_lab.icc" : "/null_xyz.icc");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // The white is given in percent here, unlike media_white, which has Y at 1.
        const XYZCol white = {96.42f, 100.0f, 82.49f};
        const short status = lab ? ICC_Write_NullProfile(f, "Generic Lab Profile", white, "Copyright")
                                 : ICC_Write_NullXYZProfile(f, "Generic XYZ Profile", white, "Copyright");
        ASSERT_EQ(status, 0);  // the writer closed the file
        const std::vector<uint8_t> b = readBytes(path);
        EXPECT_EQ(b.size(), lab ? 99264u : 1008u);
        EXPECT_EQ(sigText(b, 12), "spac");
        EXPECT_EQ(sigText(b, 80), "qmrk");
        const std::vector<TagEntry> tags = tagTable(b);
        ASSERT_EQ(tags.size(), 5u);
        EXPECT_EQ(tags[1].offset, 760u);
        // The two tables have the same size and end the file: for Lab 50012 - 760 = 49252 bytes,
        // and 50012 + 49252 = 99264; for XYZ 124 bytes each, ending at 1008.
        EXPECT_EQ(tags[2].offset, lab ? 50012u : 884u);
        expectLittleCMSReads(b, {"desc", "A2B0", "B2A0", "wtpt", "cprt"});
        if (!argyllTool("iccdump").isEmpty()) {
            EXPECT_FALSE(iccdump(path).isEmpty()) << path;
        }

        // The identity maps a colour onto itself (the Lab tables run from 0 to 65535).
        cmsHPROFILE abstract = cmsOpenProfileFromFile(path.c_str(), "r");
        ASSERT_NE(abstract, nullptr);
        cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
        // The Lab profile stands at both ends so that input and output are plain Lab values. It is
        // one handle used twice and is therefore closed once.
        cmsHPROFILE chain[3] = {labProfile, abstract, labProfile};
        cmsHTRANSFORM t = cmsCreateMultiprofileTransform(chain, 3, TYPE_Lab_DBL, TYPE_Lab_DBL,
                                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(t, nullptr);
        const cmsCIELab in = {50.0, 20.0, -30.0};
        cmsCIELab out;
        cmsDoTransform(t, &in, &out, 1);
        EXPECT_NEAR(out.L, in.L, 0.1) << path;
        EXPECT_NEAR(out.a, in.a, 0.1) << path;
        EXPECT_NEAR(out.b, in.b, 0.1) << path;
        cmsDeleteTransform(t);
        cmsCloseProfile(labProfile);
        cmsCloseProfile(abstract);
    }
}

TEST(ProfileFolders, GetProfilePathUnderTheTestDataHome)
{
    // The test deletes and creates folders here, so XDG_DATA_HOME must point at a test directory
    // and not at a user's own data.
    const QString icc = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/icc");
    QDir(icc).removeRecursively();
    const std::string privateFolder = vx_platform::privateTempFolder().toStdString() + "/";
    // Without an icc folder the answer is the private temporary folder, and asking must not create
    // icc.
    EXPECT_EQ(getProfilePath(3), privateFolder);
    EXPECT_FALSE(QFileInfo::exists(icc)) << "no icc folder is created";

    ASSERT_TRUE(QDir().mkpath(icc));
    // With icc present but no sub-folder for the kind, icc itself is the answer. This fallback
    // also serves kinds without a folder of their own, such as 99.
    EXPECT_EQ(getProfilePath(3), icc.toStdString() + "/");
    EXPECT_EQ(getProfilePath(0), icc.toStdString() + "/");
    const QString camera = icc + QStringLiteral("/Quellmarke Profiles/Camera Profiles");
    ASSERT_TRUE(QDir().mkpath(camera));
    // Kind 3 moves to its sub-folder as soon as that exists, while kind 4 still falls back to icc.
    EXPECT_EQ(getProfilePath(3), camera.toStdString() + "/");
    EXPECT_EQ(getProfilePath(4), icc.toStdString() + "/");
    EXPECT_EQ(getProfilePath(99), icc.toStdString() + "/");
    ASSERT_TRUE(QDir().mkpath(icc + QStringLiteral("/Quellmarke Profiles/Monitor Profiles/Emulation Profiles")));
    EXPECT_EQ(getProfilePath(2), icc.toStdString() + "/Quellmarke Profiles/Monitor Profiles/Emulation Profiles/");
    // A sub-folder name that is a file is not a folder.
    vxWriteFile(icc + QStringLiteral("/Quellmarke Profiles/Scanner Profiles"), "x");
    EXPECT_EQ(getProfilePath(4), icc.toStdString() + "/");
    EXPECT_TRUE(QDir(icc).entryList(QStringList{QStringLiteral("test")}).isEmpty());

    // Create_ICC_File: a bare name goes to the kind's folder, a name with "/" is the path.
    std::FILE* f = nullptr;
    // Kind 3 has its camera folder by now, so the bare name ends up there.
    ASSERT_EQ(Create_ICC_File(&f, "Camera.icc", iccSignature("qmrk"), true, 3), 0);
    std::fclose(f);
    EXPECT_TRUE(QFileInfo::exists(camera + QStringLiteral("/Camera.icc")));
    const std::string direct = vxTestSandbox() + "/direct.icc";
    ASSERT_EQ(Create_ICC_File(&f, direct.c_str(), 0, true, 3), 0);
    std::fclose(f);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(direct)));
    // A missing folder, or a folder that is a file: 1 and no file.
    EXPECT_EQ(Create_ICC_File(&f, (vxTestSandbox() + "/missing/x.icc").c_str(), 0, true, 3), kIccWriteErr);
    // The pointer still held the handle closed above, so null shows that a failed call resets it.
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(Create_ICC_File(&f, (direct + "/x.icc").c_str(), 0, true, 3), kIccWriteErr);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(vxTestSandbox() + "/missing")));
    QDir(icc).removeRecursively();
}
