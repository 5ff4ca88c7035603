// The CGATS data-file reader: the column rules on the kinds of files the program reads (chart
// reference ".cie" files, camera ".pix" files), derived colorimetry, and a table of malformed
// texts that must end in a status (run under AddressSanitizer by test.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "CgatsDataReader.h"
#include "CollectData.h"
#include "ColorScience/ColorConversions.h"
#include "vx_test_env.h"

namespace {

struct Read
{
    short status = 0;
    std::unique_ptr<CollectData> set = std::make_unique<CollectData>();
    std::string message;
};

Read readText(const std::string& text)
{
    Read r;
    CollectData* p = r.set.get();
    r.status = CollectTheDataBuffer(text.data(), long(text.size()), &p, &r.message);
    return r;
}


Read readFile(const std::string& path)
{
    Read r;
    CollectData* p = r.set.get();
    r.status = CollectTheData(path.c_str(), &p, &r.message);
    return r;
}

// A ".pix" file as the chart code writes it for a camera shot.
const char kPix[] =
    "Camera RGB\n"
    "KEYWORD \"CONTROL\"\n"
    "NUMBER_OF_FIELDS 5\n"
    "BEGIN_DATA_FORMAT\n"
    "SAMPLE_ID\tCONTROL\tRGB_R\tRGB_G\tRGB_B\n"
    "END_DATA_FORMAT\n"
    "NUMBER_OF_SETS 3\n"
    "BEGIN_DATA\n"
    "A1\tLC\t250.5\t251\t249\n"
    "A2\tN\t120\t60.25\t30\n"
    "A3\tBK\t3\t4\t5\n"
    "END_DATA\n";

} // namespace

TEST(CgatsDataReader, PixWithDeclaredControl)
{
    const Read r = readText(kPix);
    ASSERT_EQ(r.status, kPDNoErr) << r.message;
    const CollectData& s = *r.set;
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.colorSpace, kPDSigRGB);
    EXPECT_EQ(s.colorSpace2, kPDSigNone);
    EXPECT_EQ(s.channels, 3);
    EXPECT_EQ(s.channels2, 0);
    EXPECT_EQ(s.channelNameCount, 0);
    EXPECT_STREQ(s.channelNames[0], "RGB_R");
    EXPECT_STREQ(s.channelNames[2], "RGB_B");
    const char* names[] = {"A1", "A2", "A3"};
    const char* controls[] = {"LC", "N", "BK"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(s.colors[i].name, names[i]);
        EXPECT_STREQ(s.colors[i].control, controls[i]);
        EXPECT_EQ(s.colors[i].sampleId, i);
    }
    EXPECT_EQ(s.colors[1].device[1], 60.25f);
    EXPECT_EQ(s.colors[0].device[0], 250.5f);
    EXPECT_EQ(s.colors[0].device[3], -1.0f);
    EXPECT_EQ(s.colors[0].xyz.X, -1.0f);
    EXPECT_EQ(s.colors[0].lab.a, -999.0f);
}

// Without a KEYWORD line CONTROL is just another column: device channel 0 under its own name,
// whose value is the number read before it when the class code is no number.
TEST(CgatsDataReader, CieWithUndeclaredControl)
{
    const Read r = readText("IT8.7/2\nBEGIN_DATA_FORMAT\nSAMPLE_ID CONTROL LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                            "BEGIN_DATA\nA1 N 50 10 -20\nA2 7 60 0 0\nEND_DATA\n");
    ASSERT_EQ(r.status, kPDNoErr) << r.message;
    const CollectData& s = *r.set;
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.colorSpace, kPDSigLab);
    EXPECT_EQ(s.colorSpace2, kPDSigNone);
    EXPECT_EQ(s.channels, 1);
    EXPECT_STREQ(s.channelNames[0], "CONTROL");
    EXPECT_STREQ(s.colors[0].control, "");
    EXPECT_EQ(s.colors[1].device[0], 7.0f);
    // Line 1: "A1" and "N" are no numbers; the value read last is that of the previous line.
    EXPECT_EQ(s.colors[0].device[0], 0.0f);
    EXPECT_EQ(s.colors[0].lab.b, -20.0f);
    XYZCol want;
    Lab2XYZ(&s.colors[0].lab, &want);
    EXPECT_EQ(s.colors[0].xyz.X, want.X);
    EXPECT_EQ(s.colors[0].xyz.Z, want.Z);
}

// Reflectance factors 0 to 1 in R_380 ... R_730 become percent; Lab comes from the spectra.
TEST(CgatsDataReader, CieWithSpectra)
{
    std::string format = "SAMPLE_ID\tLAB_L\tLAB_A\tLAB_B";
    std::string white = "A1\t1\t2\t3", grey = "A2\t1\t2\t3";
    for (int w = 380; w <= 730; w += 10) {
        format += "\tR_" + std::to_string(w);
        white += "\t1.0";
        grey += "\t0.2";
    }
    const Read r = readText("CGATS.17\nILLUMINANT D65\nOBSERVER 10\nBEGIN_DATA_FORMAT\n" + format +
                            "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + white + "\n" + grey + "\nEND_DATA\n");
    ASSERT_EQ(r.status, kPDNoErr) << r.message;
    const CollectData& s = *r.set;
    ASSERT_TRUE(s.hasSpectra);
    EXPECT_EQ(s.colorSpace, kPDSigLab);
    const SPECTRUM& sp = s.colors[0].spectrum;
    EXPECT_EQ(sp.start, 380);
    EXPECT_EQ(sp.end, 730);
    EXPECT_EQ(sp.increment, 10);
    EXPECT_EQ(sp.samples[0], 100.0);
    EXPECT_EQ(sp.samples[35], 100.0);
    EXPECT_NEAR(s.colors[1].spectrum.samples[17], 20.0, 1e-5);
    // D50 without normalisation: a perfect reflector lands just below Y = 100, and the
    // Lab of the LAB columns is replaced by the one of the spectrum.
    EXPECT_GT(s.colors[0].xyz.Y, 95.0f);
    EXPECT_LE(s.colors[0].xyz.Y, 100.5f);
    EXPECT_GT(s.colors[0].lab.L, 97.0f);
    EXPECT_NEAR(s.colors[1].xyz.Y, 0.2f * s.colors[0].xyz.Y, 0.01f);
    LABCol want;
    XYZ2Lab(&s.colors[1].xyz, &want);
    EXPECT_EQ(s.colors[1].lab.L, want.L);
}

TEST(CgatsDataReader, PercentSpectraAndTwentyNanometres)
{
    std::string format = "SAMPLE_ID", line = "1";
    for (int w = 400; w <= 700; w += 20) {
        format += " nm" + std::to_string(w);
        line += " 50";
    }
    const Read r = readText("BEGIN_DATA_FORMAT\n" + format + "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + line + "\nEND_DATA\n");
    ASSERT_EQ(r.status, kPDNoErr) << r.message;
    const SPECTRUM& sp = r.set->colors[0].spectrum;
    EXPECT_EQ(sp.increment, 10);  // refined from 20 nm
    EXPECT_EQ(sp.start, 400);
    EXPECT_EQ(sp.end, 700);
    EXPECT_EQ(sp.samples[1], 50.0);  // percent values stay
    EXPECT_NEAR(r.set->colors[0].lab.L, 75.8f, 0.8f);  // Y about 50 under D50
}

TEST(CgatsDataReader, MultiColourColumns)
{
    const Read r = readText("BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B MCLR_4 MCLR_5 MCLR_6\nEND_DATA_FORMAT\n"
                            "BEGIN_DATA\nA1 1 2 3 4 5 6\nEND_DATA\n");
    ASSERT_EQ(r.status, kPDNoErr) << r.message;
    EXPECT_EQ(r.set->colorSpace, PDSignature("6CLR"));
    EXPECT_EQ(r.set->channels, 6);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(r.set->colors[0].device[k], float(k + 1));
    EXPECT_STREQ(r.set->channelNames[5], "CLR6");

    // "CLR_1" has no leading letter: an extra channel that sets no device space.
    const Read e = readText("BEGIN_DATA_FORMAT\nSAMPLE_ID CLR_1 LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                            "BEGIN_DATA\nA1 42 50 0 0\nEND_DATA\n");
    ASSERT_EQ(e.status, kPDNoErr) << e.message;
    EXPECT_EQ(e.set->colorSpace, kPDSigLab);
    EXPECT_EQ(e.set->channels, 1);
    EXPECT_STREQ(e.set->channelNames[0], "CLR_1");
    EXPECT_EQ(e.set->colors[0].device[0], 42.0f);

    // The single letters C, M, Y, K.
    const Read c = readText("BEGIN_DATA_FORMAT\nSAMPLE_ID C M Y K XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
                            "BEGIN_DATA\n1 10 20 30 40 20 21 22\nEND_DATA\n");
    ASSERT_EQ(c.status, kPDNoErr) << c.message;
    EXPECT_EQ(c.set->colorSpace, kPDSigCMYK);
    EXPECT_EQ(c.set->colorSpace2, kPDSigXYZ);
    EXPECT_EQ(c.set->channels2, 3);
    EXPECT_EQ(c.set->channels, 4);
    EXPECT_STREQ(c.set->channelNames[0], "CMYK_C");
    EXPECT_EQ(c.set->colors[0].device[3], 40.0f);
}

TEST(CgatsDataReader, NamesAndSampleNumbers)
{
    struct Case
    {
        const char* text;
        const char* name1;
        int id0, id1;
    };
    const Case cases[] = {
        // SAMPLE_ID numbers with SAMPLE_LOC names: 1..n become 0..n-1.
        {"BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC RGB_R\nEND_DATA_FORMAT\nBEGIN_DATA\n1 A1 5\n2 A2 6\nEND_DATA\n", "A2", 0, 1},
        // Numbers 0..n-1 stay.
        {"BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC RGB_R\nEND_DATA_FORMAT\nBEGIN_DATA\n0 A1 5\n1 A2 6\nEND_DATA\n", "A2", 0, 1},
        // Quoted names lose their quotes (CGATS strings).
        {"BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC RGB_R\nEND_DATA_FORMAT\nBEGIN_DATA\n1 \"A1\" 5\n2 \"A 2\" 6\nEND_DATA\n", "A 2", 0, 1},
        // SAMPLE and SAMPLE_NAME name the patch through the built-in keyword entry.
        {"BEGIN_DATA_FORMAT\nSAMPLE RGB_R\nEND_DATA_FORMAT\nBEGIN_DATA\nW1 5\nW2 6\nEND_DATA\n", "W2", 0, 1},
        {"BEGIN_DATA_FORMAT\nSAMPLE_NAME RGB_R\nEND_DATA_FORMAT\nBEGIN_DATA\nW1 5\nW2 6\nEND_DATA\n", "W2", 0, 1},
        // A sample number that is no number leaves the line's index.
        {"BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC RGB_R\nEND_DATA_FORMAT\nBEGIN_DATA\nx A1 5\ny A2 6\nEND_DATA\n", "A2", 0, 1},
        // The format given by a SAMPLE_ID line alone.
        {"SAMPLE_ID RGB_R\nBEGIN_DATA\nB7 5\nB8 6\nEND_DATA\n", "B8", 0, 1},
    };
    for (const Case& c : cases) {
        const Read r = readText(c.text);
        ASSERT_EQ(r.status, kPDNoErr) << c.text << r.message;
        ASSERT_EQ(r.set->count, 2) << c.text;
        EXPECT_STREQ(r.set->colors[1].name, c.name1) << c.text;
        EXPECT_EQ(r.set->colors[0].sampleId, c.id0) << c.text;
        EXPECT_EQ(r.set->colors[1].sampleId, c.id1) << c.text;
    }
}

TEST(CgatsDataReader, XYZRelativeOrAbsolute)
{
    const Read rel = readText("BEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                              "1 91.6 95.0 78.4\n2 20 21 17\nEND_DATA\n");
    ASSERT_EQ(rel.status, kPDNoErr) << rel.message;
    EXPECT_EQ(rel.set->colorSpace, kPDSigXYZ);
    LABCol want;
    XYZ2Lab(&rel.set->colors[0].xyz, &want);
    EXPECT_EQ(rel.set->colors[0].lab.L, want.L);
    EXPECT_LT(rel.set->colors[0].lab.L, 99.0f);

    // Absolute measurements: Lab relative to the brightest patch, whose L* is then 100.
    const Read abs = readText("BEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                              "1 80 84 70\n2 380 400 330\n3 190 200 165\nEND_DATA\n");
    ASSERT_EQ(abs.status, kPDNoErr) << abs.message;
    EXPECT_FLOAT_EQ(abs.set->colors[1].lab.L, 100.0f);
    EXPECT_NEAR(abs.set->colors[1].lab.a, 0.0f, 1e-4f);
    EXPECT_NEAR(abs.set->colors[2].lab.L, 76.07f, 0.01f);  // Y half the white: 116 * 0.5^(1/3) - 16

    // xyY columns in order x, y, Y.
    const Read xy = readText("BEGIN_DATA_FORMAT\nSAMPLE_ID xyY_x xyY_y xyY_Y\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                             "1 0.3457 0.3585 50\nEND_DATA\n");
    ASSERT_EQ(xy.status, kPDNoErr) << xy.message;
    EXPECT_NEAR(xy.set->colors[0].xyz.X, 0.3457f / 0.3585f * 50.0f, 1e-3f);
    EXPECT_EQ(xy.set->colors[0].xyz.Y, 50.0f);
}

TEST(CgatsDataReader, KeywordColumnsBecomeChannels)
{
    const Read r = readText("KEYWORD \"SAMPLE_LOC\"\nKEYWORD \"GAIN\"\nBEGIN_DATA_FORMAT\n"
                            "SAMPLE_LOC RGB_R RGB_G RGB_B GAIN LCH_L LCH_C LCH_H DE2000\nEND_DATA_FORMAT\n"
                            "BEGIN_DATA\nC3 1 2 3 1.5 50 20 180 2.25\nEND_DATA\n");
    ASSERT_EQ(r.status, kPDNoErr) << r.message;
    EXPECT_EQ(r.set->channelNameCount, 1);
    EXPECT_EQ(r.set->channels, 4);
    EXPECT_STREQ(r.set->channelNames[3], "GAIN");
    EXPECT_EQ(r.set->colors[0].device[3], 1.5f);
    EXPECT_STREQ(r.set->colors[0].name, "C3");
    EXPECT_EQ(r.set->colorSpace2, PDSignature("Lch "));
    EXPECT_EQ(r.set->colors[0].lch.H, 180.0f);
    EXPECT_EQ(r.set->colors[0].de2000, 2.25f);
}

TEST(CgatsDataReader, LineEndsAndComments)
{
    const std::string unix = "BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                             "# first row\nA1 1 2 3\n\n   A2\t4,5 5 6   \n# end\nEND_DATA\n";
    std::string dos;
    for (char ch : unix) dos += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    for (const std::string& text : {unix, dos}) {
        const Read r = readText(text);
        ASSERT_EQ(r.status, kPDNoErr) << r.message;
        ASSERT_EQ(r.set->count, 2);
        EXPECT_STREQ(r.set->colors[1].name, "A2");
        EXPECT_EQ(r.set->colors[1].device[0], 4.0f);  // a comma ends the number
        EXPECT_EQ(r.set->colors[1].device[2], 6.0f);
    }
}

// The data block's format, a spectrum header and unnamed spectral columns.
TEST(CgatsDataReader, SpectrumHeaderColumns)
{
    const Read r = readText("BEGIN_SPECTRUM\nSPECTRUM_START 400\nSPECTRUM_END 700\nSPECTRUM_INC 100\nEND_SPECTRUM\n"
                            "BEGIN_DATA_FORMAT\nSAMPLE_ID S1 S2 S3 S4\nEND_DATA_FORMAT\nBEGIN_DATA\n1 10 20 30 40\nEND_DATA\n");
    // 100 nm steps are no grid the colorimetry walks.
    EXPECT_EQ(r.status, kPDUnsupportedErr) << r.message;
    std::string format = "SAMPLE_ID", line = "1";
    for (int k = 0; k < 31; ++k) {
        format += " V" + std::to_string(k);
        line += " 40";
    }
    const Read ok = readText("BEGIN_SPECTRUM\nSPECTRUM_START 400\nSPECTRUM_END 700\nSPECTRUM_INC 10\nEND_SPECTRUM\n"
                             "BEGIN_DATA_FORMAT\n" + format + "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + line + "\nEND_DATA\n");
    ASSERT_EQ(ok.status, kPDNoErr) << ok.message;
    EXPECT_TRUE(ok.set->hasSpectra);
    EXPECT_EQ(ok.set->colors[0].spectrum.increment, 10);
    EXPECT_EQ(ok.set->colors[0].spectrum.samples[30], 40.0);
}

TEST(CgatsDataReader, FileForms)
{
    const Read missing = readFile(vxTestSandbox() + "/no such file.cie");
    EXPECT_EQ(missing.status, kPDFileErr);
    EXPECT_EQ(missing.set->count, 0);
    EXPECT_EQ(missing.set->colors, nullptr);

    // The scrambled form is not read: a clear status rather than garbage records.
    const Read scrambled = readFile(vxWriteSandboxFile("chart.cieX", kPix));
    EXPECT_EQ(scrambled.status, kPDUnsupportedErr);
    EXPECT_NE(scrambled.message.find("CIEX"), std::string::npos);

    const Read pix = readFile(vxWriteSandboxFile("camera.pix", kPix));
    ASSERT_EQ(pix.status, kPDNoErr) << pix.message;
    EXPECT_EQ(pix.set->count, 3);

    // No data block: an empty set from a file, -1 from a text.
    const std::string header = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R\nEND_DATA_FORMAT\n";
    const Read empty = readFile(vxWriteSandboxFile("empty.pix", header));
    EXPECT_EQ(empty.status, kPDNoErr);
    EXPECT_EQ(empty.set->count, 0);
    EXPECT_EQ(readText(header).status, kPDFileErr);
    EXPECT_EQ(readText("").status, kPDFileErr);
}

// Texts beyond what the records hold, or broken, end in a status and a message; under the
// sanitizer build a stray read or write would end the test program instead.
TEST(CgatsDataReader, MalformedTextsEndInAStatus)
{
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int k = 0; k < n; ++k) out += s + std::to_string(k);
        return out;
    };
    auto data = [](const std::string& format, const std::string& line) {
        return "BEGIN_DATA_FORMAT\n" + format + "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + line + "\nEND_DATA\n";
    };
    std::string spectral121, values121;
    for (int w = 300; w <= 900; w += 5) {
        spectral121 += " R_" + std::to_string(w);
        values121 += " 1";
    }
    struct Case
    {
        const char* what;
        std::string text;
        short status;
    };
    const Case cases[] = {
        {"121 fields", data("SAMPLE_ID" + repeat(" F", 120), "1"), kPDFileErr},
        {"field name of 64", data("SAMPLE_ID " + std::string(64, 'F'), "1 2"), kPDFileErr},
        {"short data line", data("SAMPLE_ID RGB_R RGB_G RGB_B", "A1 1 2"), kPDFileErr},
        {"short line then more", data("SAMPLE_ID RGB_R RGB_G RGB_B", "A1 1 2\nA2 1 2 3"), kPDFileErr},
        {"ten device channels", data("SAMPLE_ID" + repeat(" D", 10), "1 1 1 1 1 1 1 1 1 1 1"), kPDFileErr},
        {"one spectral column", data("SAMPLE_ID R_380", "1 0.5"), kPDUnsupportedErr},
        {"uneven spectral grid", data("SAMPLE_ID R_380 R_390 R_410", "1 1 1 1"), kPDUnsupportedErr},
        {"doubled wavelength", data("SAMPLE_ID R_380 R_380 R_400", "1 1 1 1"), kPDUnsupportedErr},
        {"no wavelength", data("SAMPLE_ID SPECTRAL_NM SPECTRAL_PCT", "1 380 50"), kPDUnsupportedErr},
        {"121 spectral columns", data("SAMPLE_ID" + spectral121, "1" + values121), kPDFileErr},
        {"value of 101", data("SAMPLE_ID RGB_R", "1 " + std::string(101, '7')), kPDFileErr},
        {"name of 32", data("SAMPLE_ID RGB_R", std::string(32, 'n') + " 1"), kPDFileErr},
        {"class code of 12", "KEYWORD CONTROL\n" + data("SAMPLE_ID CONTROL", "A1 " + std::string(12, 'c')), kPDFileErr},
        {"keyword of 64", "KEYWORD \"" + std::string(64, 'K') + "\"\n" + data("SAMPLE_ID", "1"), kPDFileErr},
        {"no END_DATA_FORMAT", "BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R\n", kPDFileErr},
        {"SAMPLE_ID line at the end", "SAMPLE_ID RGB_R", kPDFileErr},
        {"open quote", data("SAMPLE_ID RGB_R", "\"A1 5"), kPDFileErr},
        {"comment at the end of the text", "SAMPLE_ID RGB_R\nBEGIN_DATA\n1 2\n#", kPDFileErr},
        {"y of 0", data("SAMPLE_ID xyY_x xyY_y xyY_Y", "1 0.3 0 20"), kPDFileErr},
        {"spectrum header without grid", "BEGIN_SPECTRUM\nSPECTRUM_START 400\nSPECTRUM_END 300\nSPECTRUM_INC 0\n"
                                         "END_SPECTRUM\n" + data("SAMPLE_ID S1 S2", "1 2 3"), kPDUnsupportedErr},
        {"more columns than the spectrum header", "BEGIN_SPECTRUM\nSPECTRUM_START 400\nSPECTRUM_END 410\n"
                                                  "SPECTRUM_INC 10\nEND_SPECTRUM\n" + data("SAMPLE_ID S1 S2 S3", "1 2 3 4"),
         kPDUnsupportedErr},
        {"grids differ", "BEGIN_SPECTRUM\nSPECTRUM_START 400\nSPECTRUM_END 410\nSPECTRUM_INC 10\nEND_SPECTRUM\n" +
                             data("SAMPLE_ID R_500 R_510 S1", "1 2 3 4"), kPDUnsupportedErr},
        // Handled without a status.
        {"200 keywords", repeat("KEYWORD \"K\"\nK", 200) + "\n" + data("SAMPLE_ID RGB_R", "1 2"), kPDNoErr},
        {"more values than fields", data("SAMPLE_ID RGB_R", "1 2 3 4 5"), kPDNoErr},
        {"huge numbers", data("SAMPLE_ID SAMPLE_LOC RGB_R", "1e30 A 1e39"), kPDNoErr},
        {"zero bytes", std::string("SAMPLE_ID RGB_R\nBEGIN_DATA\n\0\0 1\n1\0 \0\nEND_DATA\n", 46), kPDNoErr},
        {"BEGIN_DATA inside the format", "BEGIN_DATA_FORMAT\nSAMPLE_ID\nBEGIN_DATA\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\n",
         kPDNoErr},
    };
    for (const Case& c : cases) {
        const Read r = readText(c.text);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.message;
        if (c.status != kPDNoErr) {
            EXPECT_FALSE(r.message.empty()) << c.what;
        }
    }
}

// Every prefix of a few realistic texts and a fixed set of byte changes must end in a status
// (a cheap, deterministic fuzz run; the libFuzzer target goes further).
TEST(CgatsDataReader, TruncationsAndMutations)
{
    std::string spectral = "KEYWORD \"SAMPLE_LOC\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC";
    for (int w = 380; w <= 730; w += 10) spectral += " R_" + std::to_string(w);
    spectral += "\nEND_DATA_FORMAT\nBEGIN_DATA\n1 A1";
    for (int w = 380; w <= 730; w += 10) spectral += " 0.5";
    spectral += "\nEND_DATA\n";
    const std::string seeds[] = {kPix, spectral,
                                 "BEGIN_SPECTRUM\nSPECTRUM_START 400\nSPECTRUM_END 420\nSPECTRUM_INC 10\nEND_SPECTRUM\n"
                                 "SAMPLE_ID xyY_x xyY_y xyY_Y S1 S2 S3 C M Y K MCH5\nBEGIN_DATA\n1 .3 .3 5 1 2 3 4 5 6 7 8\n"};
    uint32_t state = 12345;
    const char alphabet[] = " \t\r\n\"#_0123456789.,-+eRSAMPLE_IDBEGIN_DATA";
    for (const std::string& seed : seeds) {
        for (size_t n = 0; n <= seed.size(); ++n) {
            const short s = readText(seed.substr(0, n)).status;
            ASSERT_TRUE(s == kPDNoErr || s == kPDFileErr || s == kPDUnsupportedErr) << n;
        }
        for (int round = 0; round < 400; ++round) {
            std::string text = seed;
            for (int k = 0; k < 3; ++k) {
                state = state * 1664525u + 1013904223u;
                const size_t at = (state >> 8) % text.size();
                text[at] = alphabet[(state >> 20) % (sizeof alphabet - 1)];
            }
            const short s = readText(text).status;
            ASSERT_TRUE(s == kPDNoErr || s == kPDFileErr || s == kPDUnsupportedErr) << text;
        }
    }
}
