// The default data options and the "ScanPrefs" reader: the file's line and block rules, its size
// limit and its number handling, read from the private working folder.

#include "ScanPrefs.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Takes the start record by value, so the caller's copy stays as it was and a field the text does
// not set comes back with its start value.
DATA_FLAGS readText(const std::string& text, DATA_FLAGS start = DATA_FLAGS{})
{
    ReadScanPrefsText(text.data(), long(text.size()), &start);
    return start;
}

std::string prefsPath()
{
    return (vx_platform::privateTempFolder() + QStringLiteral("/ScanPrefs")).toStdString();
}

// The assertions end only this helper, not the test that calls it. Binary mode keeps the CRs and
// the exact byte count that the size limit is tested with.
void writeFile(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
}

// The block with one keyword line, padded with comment lines to exactly size bytes.
std::string paddedFile(size_t size)
{
    // The 3 bytes taken off are the '#', the CR that ends the comment line and the last CR. Head
    // and tail hold 26 and 9 bytes, so 256000 gives 255962 'x'. A size under 38 would wrap round
    // in the unsigned subtraction.
    std::string head = "BEGIN_DATA\rpoly_quality 7\r", tail = "END_DATA\r";
    std::string pad = "#";
    pad.append(size - head.size() - tail.size() - 3, 'x');
    pad += '\r';
    return head + pad + tail + "\r";
}

} // namespace

TEST(ScanPrefs, LinesAndBlocks)
{
    struct Case
    {
        const char* what;
        std::string text;
        int quality;           // expected poly_quality (the start is 5)
        unsigned char gamma;   // expected iterate_on_gamma (the start is 1)
    };
    // Each row shows a rule by what changes or stays. 2.6 gives 3 where truncation would give 2.
    // The long keyword has 72 characters and does contain poly_quality, which a shorter keyword
    // may, so its length alone keeps the 5. iterate_on_gamma_basic contains iterate_on_gamma: were
    // the plain name matched first, the last row's gamma would fall to 0.
    const Case cases[] = {
        {"five CR-ended lines", "BEGIN_DATA\rpoly_quality\t3\riterate_on_gamma 0\r# iterate_on_gamma 1\rEND_DATA\r", 3, 0},
        {"CR LF and repeated CRs", "BEGIN_DATA\r\r\npoly_quality, 3\r\r\r\niterate_on_gamma,,0\r\nEND_DATA", 3, 0},
        {"rounding", "BEGIN_DATA\rpoly_quality 2.6\rEND_DATA\r", 3, 1},
        {"signed", "BEGIN_DATA\rpoly_quality +4\riterate_on_gamma -1\rEND_DATA\r", 4, 1},
        {"LF only: one line", "BEGIN_DATA\npoly_quality 3\niterate_on_gamma 0\nEND_DATA\n", 5, 1},
        {"before the block", "poly_quality 3\rBEGIN_DATA\rEND_DATA\r", 5, 1},
        {"after the block", "BEGIN_DATA\rEND_DATA\rpoly_quality 3\r", 5, 1},
        {"not a number", "BEGIN_DATA\rpoly_quality abc\riterate_on_gamma x\rEND_DATA\r", 5, 1},
        {"too large for an int", "BEGIN_DATA\rpoly_quality 1e12\rEND_DATA\r", 5, 1},
        {"no value", "BEGIN_DATA\rpoly_quality\rEND_DATA\r", 5, 1},
        {"keyword over 63 characters", "BEGIN_DATA\r" + std::string(60, 'k') + "poly_quality 3\rEND_DATA\r", 5, 1},
        {"contained keyword", "BEGIN_DATA\rmy_poly_quality_value 4\rEND_DATA\r", 4, 1},
        {"basic before plain", "BEGIN_DATA\riterate_on_gamma_basic 0\rEND_DATA\r", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DATA_FLAGS start{};
        start.poly_quality = 5;
        start.iterate_on_gamma = 1;
        start.iterate_on_gamma_basic = 1;
        const DATA_FLAGS p = readText(c.text, start);
        EXPECT_EQ(p.poly_quality, c.quality);
        EXPECT_EQ(p.iterate_on_gamma, c.gamma);
    }
    DATA_FLAGS p = readText("BEGIN_DATA\rmap_in_LAB 1\radded_point_file /a/b.txt\riterate_on_gamma_basic 0\rEND_DATA\r");
    EXPECT_EQ(p.map_in_LAB, 1);
    EXPECT_STREQ(p.added_point_file, "/a/b.txt");
    // Set to 1 first, since the record began zeroed and a 0 read from the text would otherwise not
    // show.
    p.iterate_on_gamma_basic = 1;
    p = readText("BEGIN_DATA\rmap_in_LAB 0.0\riterate_on_gamma_basic 0\rEND_DATA\r", p);
    EXPECT_EQ(p.map_in_LAB, 0);
    EXPECT_EQ(p.iterate_on_gamma_basic, 0);
    // A value is cut at 255 characters.
    p = readText("BEGIN_DATA\radded_point_file " + std::string(400, 'v') + "\rEND_DATA\r");
    EXPECT_EQ(std::strlen(p.added_point_file), 255u);
}

TEST(ScanPrefs, DefaultsAndTheFileInThePrivateFolder)
{
    // The flag is shared and another test may have set it, so the scan defaults are checked to
    // leave it as found, not to leave it false.
    const bool created = fLinPrefs_Created;
    fLin_Prefs = DATA_FLAGS{};
    fLin_Prefs.map_relative = 1;
    EXPECT_EQ(CreateScanDefaults(0), 0);
    EXPECT_EQ(fLinPrefs_Created, created);
    EXPECT_EQ(fLin_Prefs.poly_quality, 5);
    EXPECT_EQ(fLin_Prefs.map_white_maintain_hue, 1);
    EXPECT_EQ(fLin_Prefs.merge_transform_with_alt, 1);
    EXPECT_EQ(fLin_Prefs.white_L, 98.0f);
    EXPECT_EQ(fLin_Prefs.white_device[2], 255.0f);
    EXPECT_EQ(fLin_Prefs.map_relative, 1);  // not a default: unchanged
    DATA_FLAGS copy{};
    GetScanDefaults(&copy);
    // Compares the whole record byte for byte, so a field added later is covered too.
    EXPECT_EQ(std::memcmp(&copy, &fLin_Prefs, sizeof copy), 0);

    // No file: nothing changes.
    const std::string path = prefsPath();
    std::remove(path.c_str());
    CMB_ReadLin_Prefs();
    EXPECT_EQ(fLin_Prefs.poly_quality, 5);
    // 255999 bytes are read, 256000 are ignored.
    ASSERT_EQ(paddedFile(256000).size(), 256000u);
    // The oversized file goes first: it also asks for quality 7, so the 5 that stays proves it was
    // ignored. After the accepted file the value would be 7 either way.
    writeFile(path, paddedFile(256000));
    CMB_ReadLin_Prefs();
    EXPECT_EQ(fLin_Prefs.poly_quality, 5);
    writeFile(path, paddedFile(255999));
    CMB_ReadLin_Prefs();
    EXPECT_EQ(fLin_Prefs.poly_quality, 7);
    // Removed so that no later read of the preferences picks up quality 7.
    std::remove(path.c_str());

    // Runs on the record as the steps above left it, with hue 1 from the scan defaults and quality
    // 7 from the file, so the checks tell what the grey defaults overwrite from what they keep.
    EXPECT_EQ(CreateGrayDefaults(0), 0);
    EXPECT_TRUE(fLinPrefs_Created);
    EXPECT_EQ(fLin_Prefs.map_white_maintain_hue, 0);
    EXPECT_EQ(fLin_Prefs.map_in_XYZ, 1);
    EXPECT_EQ(fLin_Prefs.poly_quality, 7);  // the grey defaults leave it
}
