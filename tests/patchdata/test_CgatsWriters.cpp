// The CGATS writers of CollectData: exact texts and formats, and what they write reads back
// through the reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "CgatsDataReader.h"
#include "CollectData.h"
#include "vx_test_env.h"

namespace {

std::string pathOf(const char* name) { return vxTestSandbox() + "/" + name; }

// A file that cannot be opened comes back as an empty string. An exact comparison then fails, but
// a check that some text is absent would pass, so such checks need a positive one on the same
// text.
std::string slurp(const std::string& path)
{
    // Binary mode keeps the line ends as written, so the expected texts are compared byte for
    // byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An RGB device set with Lab, as the profile computation writes its measurement data.
void makeRgbSet(CollectData& set, int n)
{
    // A failed ASSERT leaves only this helper; the calling test runs on with a set that has no
    // records.
    ASSERT_EQ(set.mAllocate(n), kPDNoErr);
    set.colorSpace = kPDSigRGB;
    set.channels = 3;
    set.colorSpace2 = kPDSigLab;
    set.channels2 = 3;
    for (int i = 0; i < n; ++i) {
        G_COLOR& c = set.colors[i];
        std::snprintf(c.name, sizeof c.name, "A%d", i + 1);
        PDCopyText(c.control, "N");
        c.sampleId = i;
        // With the two decimals of the device columns, 12.345 comes out as 12.35 for record 0 and
        // 13.35 for record 1.
        c.device[0] = 12.345f + i;
        c.device[1] = 200.0f;
        c.device[2] = 0.5f;
        c.lab = {50.1234f + i, -3.5f, 127.0f};
        // These values are not the conversion of the Lab above (L* 50.12 would give Y near 18.5,
        // not 21), so the output shows which stored field a column was taken from.
        c.xyz = {20.0f, 21.0f + i, 22.0f};
    }
}

// Gives every record the same grid. Sample k of record i is 10 + k + i / 8, and eighths are exact
// in binary, so the written text has no rounding in it.
void setSpectra(CollectData& set, int start, int end, int increment)
{
    set.hasSpectra = true;
    for (int i = 0; i < set.count; ++i) {
        SPECTRUM& s = set.colors[i].spectrum;
        s.start = start;
        s.end = end;
        s.increment = increment;
        // The count follows from the grid, so start, end and increment must be set first: 380 to
        // 730 in steps of 10 gives 36 samples.
        const int n = spectrumSampleCount(s);
        for (int k = 0; k < n; ++k) s.samples[k] = 10.0 + k + i * 0.125;
    }
}

} // namespace

TEST(CgatsWriters, MeasurementDataLayout)
{
    CollectData set;
    makeRgbSet(set, 2);
    set.colors[1].name[0] = 0;     // written as its index + 1
    set.colors[1].control[0] = 0;  // written as "N"
    const std::string path = pathOf("measured.txt");
    // The mask 0x431 shares only bit 0x1 with the 0x5 of the spectral test, and the two headers
    // share only SAMPLE_LOC. The other three bits bring CONTROL, RGB and Lab. With -1 no comment
    // block is written.
    ASSERT_EQ(set.mSave(path.c_str(), 0x431, -1, "DESCRIPTOR\t\"UniqueCameraModel='Cam X'\"\n"), kPDNoErr);
    // Device values have two decimals and are padded to five characters (" 0.50"), Lab values have
    // three, and each header and data line ends with a tab before the line break.
    EXPECT_EQ(slurp(path),
              "Reference File\n\nKEYWORD\tCONTROL\nKEYWORD\tSAMPLE_LOC\nPATCHES 2\n\n"
              "\nDESCRIPTOR\t\"UniqueCameraModel='Cam X'\"\n\n"
              "\nBEGIN_DATA_FORMAT\nSAMPLE_LOC\tCONTROL\tRGB_R\tRGB_G\tRGB_B\tLAB_L\tLAB_A\tLAB_B\t\nEND_DATA_FORMAT\n\n"
              "BEGIN_DATA\n"
              "A1\tN\t12.35\t200.00\t 0.50\t50.123\t-3.500\t127.000\t\n"
              "2\tN\t13.35\t200.00\t 0.50\t51.123\t-3.500\t127.000\t\n"
              "END_DATA\n");
}

TEST(CgatsWriters, ColumnsCommentAndSkippedRecords)
{
    CollectData set;
    makeRgbSet(set, 10);
    // The last record is among the three, so skipping is tested at the end of the set as well as
    // inside it.
    for (int i : {2, 5, 9}) PDCopyText(set.colors[i].control, "IX");
    set.channels = 5;
    // The two names belong to the channels behind the three of RGB, and each name is stored at its
    // channel's own index, 3 and 4, not from 0.
    set.channelNameCount = 2;
    PDCopyText(set.channelNames[3], "GAIN");
    PDCopyText(set.channelNames[4], "BIAS");
    for (int i = 0; i < 10; ++i) {
        set.colors[i].device[3] = 1.0f;
        set.colors[i].device[4] = 2.0f;
        set.colors[i].de2000 = 0.25f;
        set.colors[i].lch = {1.0f, 2.0f, 3.0f};
    }
    const std::string path = pathOf("columns.txt");
    // 0x3FFB is the low fourteen bits without 0x4, the bit that asks for the spectral columns.
    ASSERT_EQ(set.mSave(path.c_str(), 0x3FFB, 12, nullptr), kPDNoErr);
    const std::string text = slurp(path);
    // PATCHES still gives all 10 records, although only 7 lines of data follow.
    EXPECT_NE(text.find("KEYWORD\tGAIN\nKEYWORD\tBIAS\n\nPATCHES 10\n\n\nBEGIN_COMMENT\n12\nEND_COMMENT\n"), std::string::npos);
    EXPECT_NE(text.find("BEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_LOC\tCONTROL\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\t"
                        "CMY_C\tCMY_M\tCMY_Y\tRGB_R\tRGB_G\tRGB_B\tMCH0\tMCH1\tDE2000\tGAIN\tBIAS\t"
                        "XYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\tLCH_L\tLCH_C\tLCH_H\t\nEND_DATA_FORMAT"),
              std::string::npos);
    EXPECT_NE(text.find("0000\tA1\tN\t"), std::string::npos);
    // The line break in the search text matters: without it BEGIN_DATA_FORMAT would be found
    // first.
    const size_t begin = text.find("BEGIN_DATA\n"), end = text.find("END_DATA\n", begin);
    int lines = 0;
    for (size_t k = begin; k < end; ++k) lines += text[k] == '\n';
    EXPECT_EQ(lines, 1 + 7);  // the BEGIN_DATA line and 7 records
    EXPECT_EQ(text.find("\tIX\t"), std::string::npos);
}

TEST(CgatsWriters, SpectralColumnsAndLimits)
{
    CollectData set;
    makeRgbSet(set, 2);
    setSpectra(set, 380, 730, 10);
    const std::string path = pathOf("spectra.txt");
    ASSERT_EQ(set.mSave(path.c_str(), 0x5, 0, nullptr), kPDNoErr);
    const std::string text = slurp(path);
    EXPECT_NE(text.find("SAMPLE_LOC\tR_380\tR_390\t"), std::string::npos);
    EXPECT_NE(text.find("\tR_730\t\nEND_DATA_FORMAT"), std::string::npos);
    // Record 1 starts at 10 + 0 + 0.125, written with four decimals.
    EXPECT_NE(text.find("A2\t10.1250\t11.1250\t"), std::string::npos);

    // 121 samples do not fit in the columns: the header stops before them.
    setSpectra(set, 380, 980, 5);
    // The status comes after part of the file has been written, so a caller must go by the status
    // and not by the file being there.
    ASSERT_EQ(set.mSave(path.c_str(), 0x5, 0, nullptr), kPDSpectralGridErr);
    const std::string cut = slurp(path);
    EXPECT_NE(cut.find("BEGIN_DATA_FORMAT\nSAMPLE_LOC\t"), std::string::npos);
    EXPECT_EQ(cut.find("R_380"), std::string::npos);
    EXPECT_EQ(cut.find("BEGIN_DATA\n"), std::string::npos);

    CollectData empty;
    EXPECT_EQ(empty.mSave(path.c_str(), 0x1, 0, nullptr), kPDEmptySetErr);
    // The arguments choose the writer: a column mask with comment number and header text, the path
    // alone for the minimal one, or the path and a bool for the CMYK one. Each refuses an empty
    // set.
    EXPECT_EQ(empty.mSave(path.c_str()), kPDEmptySetErr);
    EXPECT_EQ(empty.mSave(path.c_str(), true), kPDEmptySetErr);
    // The writer does not create missing folders.
    EXPECT_EQ(set.mSave((vxTestSandbox() + "/no/such/folder/x.txt").c_str(), 0x1, 0, nullptr), kPDFileErr);
}

TEST(CgatsWriters, MinimalWriter)
{
    CollectData rgb;
    makeRgbSet(rgb, 2);
    const std::string path = pathOf("minimal.txt");
    ASSERT_EQ(rgb.mSave(path.c_str()), kPDNoErr);
    // Here SAMPLE_ID is "C" and the record's index, not its name, and the lines have no closing
    // tab.
    EXPECT_EQ(slurp(path), "Reference File\nNUMBER_OF_FIELDS\t4\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tRGB_R\tRGB_G\tRGB_B\n"
                           "END_DATA_FORMAT\n\nBEGIN_DATA\nC0\t12.35\t200.00\t 0.50\nC1\t13.35\t200.00\t 0.50\nEND_DATA\n");

    CollectData xyz;
    makeRgbSet(xyz, 1);
    xyz.colorSpace = kPDSigXYZ;
    xyz.colorSpace2 = kPDSigNone;
    // This is the D50 white in percent. The record's stored Lab is still 50.12, -3.5, 127, so the
    // 100, 0, 0 expected below shows that the writer derives Lab from XYZ.
    xyz.colors[0].xyz = {96.422f, 100.0f, 82.521f};
    ASSERT_EQ(xyz.mSave(path.c_str()), kPDNoErr);
    EXPECT_EQ(slurp(path), "Reference File\nNUMBER_OF_FIELDS\t7\nBEGIN_DATA_FORMAT\n"
                           "SAMPLE_ID\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\n\n"
                           "BEGIN_DATA\nC0\t96.42\t100.00\t82.52\t100.00\t 0.00\t 0.00\nEND_DATA\n");

    xyz.colorSpace = kPDSigCMYK;
    EXPECT_EQ(xyz.mSave(path.c_str()), kPDUnsupportedErr);
    // The first line is written before the colour space is refused, and it replaces the longer
    // text of the previous save.
    EXPECT_EQ(slurp(path), "Reference File\n");
}

TEST(CgatsWriters, CmykWriter)
{
    CollectData set;
    makeRgbSet(set, 2);
    set.colorSpace = kPDSigCMYK;
    set.colors[0].device[3] = 40.4f;
    set.colors[1].name[0] = 0;
    const std::string path = pathOf("cmyk.txt");
    ASSERT_EQ(set.mSave(path.c_str(), false), kPDNoErr);
    const std::string text = slurp(path);
    // The 13 fields are number, location and control, four inks, three XYZ and three Lab values.
    EXPECT_NE(text.find("NUMBER_OF_FIELDS\t13\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_LOC\tCONTROL\tCMYK_C"), std::string::npos);
    // Inks are written without decimals: 12.345 gives 12 and 40.4 gives 40. The exact half 0.5
    // gives 0, as rounding half to even does.
    EXPECT_NE(text.find("1\tA1\tN\t 12\t200\t  0\t 40\t20.00\t21.00\t22.00\t50.12\t-3.50\t127.00\n"), std::string::npos);
    EXPECT_NE(text.find("0001\t1\tN\t 13\t"), std::string::npos);

    set.colors[0].control[0] = 0;
    setSpectra(set, 400, 420, 10);
    // With true, the spectral columns go between CMYK_K and XYZ_X; 400 to 420 in steps of 10 makes
    // three of them.
    ASSERT_EQ(set.mSave(path.c_str(), true), kPDNoErr);
    // This writer changes the set it saves: the empty control code is filled in the record itself,
    // not just in the file.
    EXPECT_STREQ(set.colors[0].control, "N");
    const std::string spectral = slurp(path);
    EXPECT_NE(spectral.find("CMYK_K\tR_400\tR_410\tR_420\tXYZ_X"), std::string::npos);
    EXPECT_NE(spectral.find("\t 40\t10.0000\t11.0000\t12.0000\t20.00\t21.00"), std::string::npos);
}

// Written with bits 0x1, 0x400, 0x20 and 0x10, read back to the same values within the
// written precision.
TEST(CgatsWriters, MainWriterRoundTrip)
{
    CollectData set;
    makeRgbSet(set, 5);
    PDCopyText(set.colors[3].control, "GB2");
    // Written as 255.00, this value comes back 0.004 too high, close to the largest error that two
    // decimals allow.
    set.colors[4].device[2] = 254.996f;
    const std::string path = pathOf("roundtrip.txt");
    // The comment block and the descriptor line must be passed over by the reader without
    // disturbing the data.
    ASSERT_EQ(set.mSave(path.c_str(), 0x431, 7, "DESCRIPTOR\t\"x\""), kPDNoErr);

    CollectData back;
    CollectData* p = &back;
    std::string message;
    ASSERT_EQ(CollectTheData(path.c_str(), &p, &message), kPDNoErr) << message;
    ASSERT_EQ(back.count, set.count);
    EXPECT_EQ(back.colorSpace, kPDSigRGB);
    EXPECT_EQ(back.colorSpace2, kPDSigLab);
    EXPECT_EQ(back.channels, 3);
    for (int i = 0; i < set.count; ++i) {
        const G_COLOR &a = set.colors[i], &b = back.colors[i];
        EXPECT_STREQ(b.name, a.name);
        EXPECT_STREQ(b.control, a.control);
        // The file has no SAMPLE_ID column, so the reader numbers the records by their position.
        EXPECT_EQ(b.sampleId, i);
        // Two decimals are off by at most 0.005, and three decimals by 0.0005 for the Lab values
        // below; the rest of each tolerance is room for float rounding.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.device[k], a.device[k], 0.0051f);
        EXPECT_NEAR(b.lab.L, a.lab.L, 0.00051f);
        EXPECT_NEAR(b.lab.a, a.lab.a, 0.00051f);
        EXPECT_NEAR(b.lab.b, a.lab.b, 0.00051f);
    }

    // With spectra and sample numbers: spectra come back in percent on the same grid.
    setSpectra(set, 380, 730, 10);
    // Compared with 0x431, this mask adds 0x2 and 0x4 for numbers and spectra and drops 0x10 and
    // 0x20.
    ASSERT_EQ(set.mSave(path.c_str(), 0x407, 0, nullptr), kPDNoErr);
    // The second read goes into the set that still holds the records of the first, so it must
    // replace them.
    ASSERT_EQ(CollectTheData(path.c_str(), &p, &message), kPDNoErr) << message;
    ASSERT_TRUE(back.hasSpectra);
    EXPECT_EQ(back.colors[2].spectrum.increment, 10);
    EXPECT_EQ(back.colors[2].spectrum.end, 730);
    // Index 35 is the last of the 36 samples, at 730 nm: 10 + 35 + 0.25 = 45.25.
    EXPECT_NEAR(back.colors[2].spectrum.samples[35], set.colors[2].spectrum.samples[35], 5e-5);
    // The written numbers start at 0000, so the reader must not shift them down by one as it does
    // for files numbered from 1.
    EXPECT_EQ(back.colors[4].sampleId, 4);
}
