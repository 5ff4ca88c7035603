// Reference files this project did not write (ArgyllCMS's chart data, Debian package
// argyll-ref, read where Debian installs them) must read with the values LittleCMS's own CGATS
// parser gives for them. The colorimetry the reader derives is checked against LittleCMS's
// conversions as well.
#include <gtest/gtest.h>
#include <lcms2.h>

#include "LcmsIt8.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CgatsDataReader.h"
#include "CollectData.h"

namespace {

const char kArgyllRef[] = "/usr/share/color/argyll/ref";

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Values read as float keep about 7 digits.
void expectClose(double ours, double theirs, const std::string& where)
{
    EXPECT_NEAR(ours, theirs, 1e-5 * std::max(1.0, std::fabs(theirs))) << where;
}

void compareWithLittleCms(const std::string& file)
{
    const std::string path = std::string(kArgyllRef) + "/" + file;
    std::unique_ptr<void, It8Deleter> it8(cmsIT8LoadFromFile(nullptr, path.c_str()));
    ASSERT_TRUE(it8) << path;
    char** names = nullptr;
    const int fields = cmsIT8EnumDataFormat(it8.get(), &names);
    const int sets = int(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"));
    ASSERT_GT(fields, 0);
    ASSERT_GT(sets, 0);
    std::map<std::string, int> column;
    for (int k = 0; k < fields; ++k) column[names[k]] = k;

    CollectData data;
    CollectData* set = &data;
    std::string message;
    ASSERT_EQ(CollectTheData(path.c_str(), &set, &message), kPDNoErr) << path << ": " << message;
    ASSERT_EQ(data.count, sets) << path;

    const bool hasLoc = column.count("SAMPLE_LOC") > 0;
    const uint32_t colorimetric = data.colorSpace2 != kPDSigNone ? data.colorSpace2 : data.colorSpace;
    // Lab from XYZ: relative to the program's D50 white (that of the ICC connection space, which
    // LittleCMS rounds to four decimals), or to the brightest patch for absolute values.
    double brightest = 0.0;
    cmsCIEXYZ white = {kD50_X / 100.0, kD50_Y / 100.0, kD50_Z / 100.0};
    // A device set keeps its colorimetry as read and converts on access, with D50.
    const bool deviceSet = data.colorSpace2 != kPDSigNone;
    if (colorimetric == kPDSigXYZ && !deviceSet) {
        for (int row = 0; row < sets; ++row) {
            const double Y = cmsIT8GetDataRowColDbl(it8.get(), row, column["XYZ_Y"]);
            if (Y > brightest) {
                brightest = Y;
                if (Y > 100.0) {
                    white.X = cmsIT8GetDataRowColDbl(it8.get(), row, column["XYZ_X"]) / 100.0;
                    white.Y = Y / 100.0;
                    white.Z = cmsIT8GetDataRowColDbl(it8.get(), row, column["XYZ_Z"]) / 100.0;
                }
            }
        }
    }

    // Numbers 1..n become 0..n-1, unless some patch is numbered 0 (padding patches of a ti2).
    bool numberedFromZero = false;
    for (int row = 0; hasLoc && row < sets; ++row)
        if (cmsIT8GetDataRowColDbl(it8.get(), row, column["SAMPLE_ID"]) == 0.0) numberedFromZero = true;

    for (int row = 0; row < sets; ++row) {
        const G_COLOR& c = data.colors[row];
        const std::string where = file + " row " + std::to_string(row);
        auto value = [&](const char* name) { return cmsIT8GetDataRowColDbl(it8.get(), row, column.at(name)); };
        if (hasLoc) {
            EXPECT_STREQ(c.name, cmsIT8GetDataRowCol(it8.get(), row, column["SAMPLE_LOC"])) << where;
            EXPECT_EQ(c.sampleId, int(value("SAMPLE_ID")) - (numberedFromZero ? 0 : 1)) << where;
        } else {
            EXPECT_STREQ(c.name, cmsIT8GetDataRowCol(it8.get(), row, column["SAMPLE_ID"])) << where;
            EXPECT_EQ(c.sampleId, row) << where;
        }
        const char* device[] = {"RGB_R", "RGB_G", "RGB_B", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
        const int slot[] = {0, 1, 2, 0, 1, 2, 3};
        for (int k = 0; k < 7; ++k)
            if (column.count(device[k])) expectClose(c.device[slot[k]], value(device[k]), where + " " + device[k]);
        if (colorimetric == kPDSigLab) {
            expectClose(c.lab.L, value("LAB_L"), where + " L");
            expectClose(c.lab.a, value("LAB_A"), where + " a");
            expectClose(c.lab.b, value("LAB_B"), where + " b");
            cmsCIELab lab = {c.lab.L, c.lab.a, c.lab.b};
            cmsCIEXYZ xyz;
            cmsLab2XYZ(&white, &xyz, &lab);
            EXPECT_NEAR(c.xyz.Y, xyz.Y * 100.0, 1e-3) << where;
        } else {
            ASSERT_EQ(colorimetric, kPDSigXYZ) << file;
            expectClose(c.xyz.X, value("XYZ_X"), where + " X");
            expectClose(c.xyz.Y, value("XYZ_Y"), where + " Y");
            expectClose(c.xyz.Z, value("XYZ_Z"), where + " Z");
            const cmsCIEXYZ xyz = {value("XYZ_X") / 100.0, value("XYZ_Y") / 100.0, value("XYZ_Z") / 100.0};
            cmsCIELab lab;
            cmsXYZ2Lab(&white, &lab, &xyz);
            LABCol ours = c.lab;
            if (deviceSet) {
                ASSERT_EQ(data.mLAB_Entry(row, &ours), kPDNoErr);
            }
            EXPECT_NEAR(ours.L, lab.L, 2e-3) << where;
            EXPECT_NEAR(ours.a, lab.a, 2e-3) << where;
            EXPECT_NEAR(ours.b, lab.b, 2e-3) << where;
        }
    }
}

} // namespace

TEST(CgatsReference, ArgyllChartFilesReadAsLittleCmsReadsThem)
{
    if (!exists(kArgyllRef)) GTEST_SKIP() << "argyll-ref is not installed (scripts/install-deps.sh installs it)";
    const struct
    {
        const char* file;
        uint32_t colorSpace;
        int channels;
    } files[] = {
        {"ColorChecker.cie", kPDSigLab, 0},        // IT8.7/2, Lab
        {"QPcard_201.cie", kPDSigXYZ, 0},          // IT8.7/2, XYZ
        {"QPcard_202.cie", kPDSigLab, 0},          // XYZ and Lab: the Lab columns come last
        {"SpyderChecker.cie", kPDSigXYZ, 0},
        {"SpyderChecker24.cie", kPDSigXYZ, 0},
        {"ColorCheckerDC.ti2", kPDSigRGB, 3},      // numbered patches, quoted locations, tab-padded lines
        {"CMP_Digital_Target-4.cie", kPDSigRGB, 3},
        {"ECI2002.ti2", kPDSigCMYK, 4},            // 1485 patches
        {"FograStrip2_2.ti2", kPDSigCMYK, 4},
        {"ColorCheckerSG.ti2", kPDSigRGB, 3},      // XYZ before RGB
        {"i1_RGB_Scan_1.4.ti2", kPDSigRGB, 3},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        compareWithLittleCms(f.file);
        CollectData data;
        CollectData* set = &data;
        ASSERT_EQ(CollectTheData((std::string(kArgyllRef) + "/" + f.file).c_str(), &set), kPDNoErr);
        EXPECT_EQ(data.colorSpace, f.colorSpace);
        EXPECT_EQ(data.channels, f.channels);
    }
    // A file of several tables is no patch data file of this reader: a status, not a mixture.
    CollectData data;
    CollectData* set = &data;
    std::string message;
    EXPECT_NE(CollectTheData((std::string(kArgyllRef) + "/FograStrip2.ti1").c_str(), &set, &message), kPDNoErr);
    EXPECT_FALSE(message.empty());
}
