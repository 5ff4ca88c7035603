// The set-up of a profile under construction: table layout, identity buffers, copies, the target
// text and the matrix-based lutAtoB table.

#include "ColorScience/IccSignature.h"
#include "ICC_CamProf_DATA.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// An empty profile record is handed to ICC_CamProf_DATA, whose constructor lays out the tables and
// fills in identity curves, and the tests then read the results from the record itself. Signatures
// are packed with the first character in the highest byte. Choices that steer the layout, such as
// a2b0_is_mab, are set before construction, while gamma and matrix values go in afterwards and
// take effect through mSetCLUT_XYZ. Buffers in the record are read while the data object lives,
// because its destructor releases them.
uint32_t sig(const char* s)
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// The braces zero the whole record, so whatever a test does not set starts as zero or null. A null
// pcs leaves the connection space at 0, which stands for a missing one.
std::unique_ptr<PROF_STRUCTURE> newProfile(const char* space, const char* pcs)
{
    std::unique_ptr<PROF_STRUCTURE> p(new PROF_STRUCTURE{});
    p->device_space = sig(space);
    p->pcs = pcs ? sig(pcs) : 0;
    p->luts[0].type = iccSignature("mft2");
    return p;
}

} // namespace

TEST(ProfileSetup, MissingConnectionSpaceBecomesLabWith32Points)
{
    auto p = newProfile("RGB ", nullptr);
    short status = -1;
    ICC_CamProf_DATA data(p.get(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p->pcs, iccSignature("Lab "));
    const CLUT& t = p->luts[0];
    EXPECT_EQ(t.inputs, 3);
    EXPECT_EQ(t.outputs, 3);
    EXPECT_EQ(t.grid_points, 32);
    // 256 entries of two bytes.
    EXPECT_EQ(t.in_table_bytes, 512);
    // 32 * 32 * 32 nodes with three 16-bit outputs make 196608 bytes. The size is worked out
    // although the table is not marked present.
    EXPECT_EQ(t.grid_bytes, 32u * 32 * 32 * 3 * 2);
    EXPECT_FALSE(t.present);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p->trc_entries[c], 1u);
        // The single curve entry is a gamma in thousandths: 1000 is linear, and 2200 in a later
        // test is 2.2.
        EXPECT_EQ(p->trc[c][0], 1000);
        EXPECT_EQ(p->colorant[c][c], 1.0f);
    }
    // Identity ramps k x 257.
    const auto* in = static_cast<const uint16_t*>(t.in_tables[2]);
    EXPECT_EQ(in[0], 0);
    EXPECT_EQ(in[1], 257);
    EXPECT_EQ(in[255], 65535);
}

TEST(ProfileSetup, LayoutTable)
{
    struct Case
    {
        const char* space;
        const char* pcs;
        // mab selects which table of the record is examined, and full is the constructor's last
        // argument. In these cases full turns the two-point RGB to XYZ grid into one of 32 points.
        bool mab, full;
        int inputs, points;
    };
    // Node counts grow with the power of the inputs, so the mab grids get coarser: 17^4 is 83521
    // nodes, 12^5 is 248832 and 7^6 is 117649. The five-channel case without mab keeps 32 points.
    const Case cases[] = {
        {"RGB ", "XYZ ", true, false, 3, 2},  {"RGB ", "XYZ ", true, true, 3, 32}, {"RGB ", "Lab ", true, false, 3, 32},
        {"4CLR", "XYZ ", true, false, 4, 17}, {"5CLR", "Lab ", true, false, 5, 12}, {"6CLR", "Lab ", true, false, 6, 7},
        {"CMY ", "Lab ", false, false, 3, 32}, {"3CLR", "XYZ ", false, false, 3, 2}, {"5CLR", "Lab ", false, false, 5, 32},
    };
    for (const Case& c : cases) {
        auto p = newProfile(c.space, c.pcs);
        p->a2b0_is_mab = c.mab;
        short status = -1;
        ICC_CamProf_DATA data(p.get(), &status, c.full);
        EXPECT_EQ(status, 0) << c.space;
        if (c.mab) {
            EXPECT_EQ(p->a2b0_mab.inputs, c.inputs) << c.space;
            EXPECT_EQ(p->a2b0_mab.grid_points, c.points) << c.space;
            EXPECT_EQ(p->a2b0_mab.a_curve_bytes, 512);
            EXPECT_NE(p->a2b0_mab.grid, nullptr);
            // Indexing with inputs - 1 looks at the last curve whatever the channel count, so a
            // set-up that filled only three would fail for 4CLR and above.
            EXPECT_EQ(p->a2b0_mab.a_curves[c.inputs - 1][255], 65535);
        } else {
            EXPECT_EQ(p->luts[0].inputs, c.inputs) << c.space;
            EXPECT_EQ(p->luts[0].grid_points, c.points) << c.space;
        }
    }
}

TEST(ProfileSetup, MatrixTableOfTwoPointsHasTheCubeCorners)
{
    auto p = newProfile("RGB ", "XYZ ");
    p->a2b0_is_mab = true;
    short status = -1;
    ICC_CamProf_DATA data(p.get(), &status);
    ASSERT_EQ(status, 0);
    const float m[9] = {0.4f, 0.3f, 0.2f, 0.2f, 0.7f, 0.1f, 0.0f, 0.1f, 0.8f};
    std::memcpy(p->p1mx_matrix, m, sizeof m);
    ASSERT_EQ(data.mSetCLUT_XYZ(&p->a2b0_mab, iccSignature("RGB ")), 0);
    const uint16_t* g = p->a2b0_mab.grid;
    // The first channel varies slowest, so the bits of the node number are the cube corner. Node
    // 5, binary 101, has the first and third channels at full scale and the second at 0.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g[i * 3 + 0], (i & 4) ? 65535 : 0) << i;
        EXPECT_EQ(g[i * 3 + 1], (i & 2) ? 65535 : 0) << i;
        EXPECT_EQ(g[i * 3 + 2], (i & 1) ? 65535 : 0) << i;
    }
    // Coefficients are stored at half size, 0.4 as 0.2, because full scale in the 16-bit ICC XYZ
    // encoding stands for just under 2.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p->a2b0_mab.matrix[i], m[i] * 0.5f);
    EXPECT_EQ(data.mSetCLUT_XYZ(&p->a2b0_mab, iccSignature("CMYK")), -1);
}

TEST(ProfileSetup, FullGridCubeEndsAt65534AndCurvesFollowTheGamma)
{
    auto p = newProfile("RGB ", "XYZ ");
    p->a2b0_is_mab = true;
    short status = -1;
    ICC_CamProf_DATA data(p.get(), &status, true);
    ASSERT_EQ(status, 0);
    p->trc[0][0] = 2200;
    ASSERT_EQ(data.mSetCLUT_XYZ(&p->a2b0_mab, iccSignature("RGB ")), 0);
    const uint16_t* g = p->a2b0_mab.grid;
    // The node step is a whole number: 65535 / 31 cut to 2114. Node 31 is therefore 31 * 2114 =
    // 65534, one short of full scale.
    EXPECT_EQ(g[3 * 1 + 2], 2114);
    EXPECT_EQ(g[3 * 31 + 2], 65534);
    EXPECT_EQ(g[(32 * 32 * 32 - 1) * 3], 65534);
    for (int k : {0, 1, 64, 128, 200, 255}) {
        // The expected value is truncated, not rounded. At k = 128 a gamma of 2.2 gives about
        // 14386, where the identity ramp would have 32896. The second curve kept gamma 1, and
        // truncation may put it one below k * 257.
        EXPECT_EQ(p->a2b0_mab.a_curves[0][k], uint16_t(std::pow(k / 255.0, 2.2) * 65535.0)) << k;
        EXPECT_NEAR(p->a2b0_mab.a_curves[1][k], k * 257, 1) << k;
    }
}

TEST(ProfileSetup, PresentTablesGetGridsAndOwnCopies)
{
    auto p = newProfile("RGB ", "Lab ");
    short status = -1;
    ICC_CamProf_DATA data(p.get(), &status);
    ASSERT_EQ(status, 0);
    // Marking a table present does not give it a grid; mAllocate does, so both marks are set
    // before it is called.
    data.mHasA2B0_Tbl(true);
    data.mHasA2B1_Tbl(true);
    ASSERT_EQ(data.mAllocate(), 0);
    ASSERT_NE(p->luts[0].grid, nullptr);
    ASSERT_NE(p->luts[2].grid, nullptr);
    // Separate grids and curves let a change to one table leave the other alone; the curve
    // contents still start out equal.
    EXPECT_NE(p->luts[2].grid, p->luts[0].grid);
    EXPECT_NE(p->luts[2].in_tables[0], p->luts[0].in_tables[0]);
    EXPECT_EQ(std::memcmp(p->luts[2].in_tables[1], p->luts[0].in_tables[1], 512), 0);
    EXPECT_EQ(p->luts[2].grid_points, 32);
    EXPECT_EQ(p->luts[4].grid, nullptr);
}

TEST(ProfileSetup, TargetText)
{
    auto p = newProfile("RGB ", "Lab ");
    short status = -1;
    ICC_CamProf_DATA data(p.get(), &status);
    // A missing file is no error: the status is 0 and the text stays null. An empty file differs,
    // as it gives an empty string.
    EXPECT_EQ(data.mSetTarget((vxTestSandbox() + "/missing.cie").c_str()), 0);
    EXPECT_EQ(p->target_text, nullptr);
    const std::string empty = vxWriteSandboxFile("empty.cie", "");
    EXPECT_EQ(data.mSetTarget(empty.c_str()), 0);
    ASSERT_NE(p->target_text, nullptr);
    EXPECT_STREQ(p->target_text, "");
    const std::string text = vxWriteSandboxFile("target.cie", "CGATS.17\nNUMBER_OF_SETS 1\n");
    // The free function works on the record directly and replaces the text set before.
    EXPECT_EQ(ICC_Set_Scanner_Target(p.get(), text.c_str()), 0);
    EXPECT_STREQ(p->target_text, "CGATS.17\nNUMBER_OF_SETS 1\n");
    EXPECT_EQ(data.mSetTarget(vxTestSandbox().c_str()), -1);  // a folder cannot be read
}

TEST(ProfileSetup, SkippedSetUpLeavesTheRecord)
{
    auto p = newProfile("RGB ", nullptr);
    // An arbitrary start value, so that an untouched status can be recognised.
    short status = 77;
    {
        // The bool argument selects the constructor that skips the set-up. The connection space
        // stays 0 here, where the normal constructor would have put Lab.
        ICC_CamProf_DATA data(p.get(), true, &status);
        EXPECT_EQ(status, 77);
        EXPECT_EQ(p->pcs, 0u);
        CameraMakeAndModel mm = {1, 2, 3, 4};
        data.mSetMakeAndModel(&mm);
        EXPECT_EQ(data.make_and_model.serial_number, 3u);
        // A grid the driver put into the record belongs to it and is released with it.
        p->luts[0].grid = std::malloc(16);
    }
    EXPECT_EQ(p->luts[0].grid, nullptr);
}
