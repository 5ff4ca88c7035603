// The colour tables of the polynomial model (ICC version 2 Lab encoding, checked with LittleCMS)
// and the hue correction of its alternative model.

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeltaE.h"
#include "LabEncoding.h"
#include "PolyData.h"
#include "PolyTableSupport.h"
#include "PolyTestSupport.h"
#include "ProfileDataRecords.h"
#include "patchdata/PatchDataCodes.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A camera-like order-1 model (XYZ / 100 = M * rgb) and a very different alternative.
const std::vector<double> kMain = {0.4360, 0.3851, 0.1431, 0.2225, 0.7169, 0.0606, 0.0139, 0.0971, 0.7141};
const std::vector<double> kAlt = {0.1431, 0.3851, 0.4360, 0.0606, 0.7169, 0.2225, 0.7141, 0.0971, 0.0139};

struct Table
{
    std::vector<uint16_t> values;
    CLUT clut{};

    Table(int g, int inputs = 3, long missingBytes = 0)
    {
        long n = 1;
        for (int i = 0; i < inputs; ++i) n *= g;
        values.assign(size_t(n * 3), 0xABCD);
        clut.type = iccSignature("mft2");
        clut.inputs = int16_t(inputs);
        clut.outputs = 3;
        clut.grid_points = int16_t(g);
        clut.grid = values.data();
        clut.grid_bytes = uint32_t(n * 6 - missingBytes);
        clut.present = true;
    }
    const uint16_t* at(int g, int r, int gg, int b) const { return &values[size_t(((r * g + gg) * g + b) * 3)]; }
};

struct Model
{
    short status = 0;
    PolyData poly{1, &status};
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};

    Model()
    {
        MatrixPtr m = makeMatrix(3, 3, kMain);
        poly.mSetTransform(m.get(), gamma);
    }
    void addAlt(ColorCorrStruct* corr = nullptr)
    {
        MatrixPtr a = makeMatrix(3, 3, kAlt);
        FLOAT_LUT luts[3] = {};
        poly.mAddAlt(a.get(), gamma, corr, luts, nullptr);
    }
};

// Lab of M * rgb by LittleCMS, relative to our D50 white.
cmsCIELab labOf(const std::vector<double>& m, double r, double g, double b)
{
    cmsCIEXYZ xyz = {m[0] * r + m[1] * g + m[2] * b, m[3] * r + m[4] * g + m[5] * b, m[6] * r + m[7] * g + m[8] * b};
    const cmsCIEXYZ white = {kD50_X / 100.0, kD50_Y / 100.0, kD50_Z / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(&white, &lab, &xyz);
    return lab;
}

cmsCIELab decode(const uint16_t* v)
{
    const cmsUInt16Number w[3] = {v[0], v[1], v[2]};
    cmsCIELab lab;
    cmsLabEncoded2FloatV2(&lab, w);
    return lab;
}

void expectLabNear(const cmsCIELab& got, const cmsCIELab& want, double tolerance, const std::string& where)
{
    EXPECT_NEAR(got.L, want.L, tolerance) << where;
    EXPECT_NEAR(got.a, want.a, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

} // namespace

TEST(LabEncodingV2, Cases)
{
    struct Case
    {
        LABCol lab;
        uint16_t expected[3];
    };
    const Case cases[] = {
        {{50, -20, 30}, {32640, 27648, 40448}},
        {{100, 0, 0}, {0xFF00, 32768, 32768}},
        {{0, -128, 127.99609375f}, {0, 0, 65535}},
        {{-5, -300, 300}, {0, 0, 65535}},
        {{120, 127.996f, -0.001f}, {0xFF00, 65534, 32767}},
        {{std::nanf(""), 0, 0}, {0, 32768, 32768}},
    };
    for (const Case& c : cases) {
        uint16_t out[3];
        EncodeLabV2(c.lab, out);
        EXPECT_EQ(out[0], c.expected[0]) << c.lab.L << " " << c.lab.a << " " << c.lab.b;
        EXPECT_EQ(out[1], c.expected[1]) << c.lab.L << " " << c.lab.a << " " << c.lab.b;
        EXPECT_EQ(out[2], c.expected[2]) << c.lab.L << " " << c.lab.a << " " << c.lab.b;
    }
    // LittleCMS reads our encoding as the ICC version 2 Lab it is.
    uint16_t white[3];
    EncodeLabV2({100, 0, 0}, white);
    const cmsCIELab w = decode(white);
    EXPECT_NEAR(w.L, 100.0, 0.01);
    EXPECT_NEAR(w.a, 0.0, 0.01);
    uint16_t mid[3];
    EncodeLabV2({50, -20, 30}, mid);
    expectLabNear(decode(mid), {50, -20, 30}, 0.005, "50 -20 30");
}

TEST(PolyCLUT, ThirtyThreePointsInGridOrder)
{
    Model model;
    Table table(33);
    ASSERT_EQ(model.poly.mComputeCLUT(nullptr, &table.clut, model.gamma, kPDSigRGB), 0);
    ASSERT_EQ(table.values.size(), size_t(35937 * 3));
    EXPECT_EQ(table.values[0], 0);
    EXPECT_EQ(table.values[1], 32768);
    EXPECT_EQ(table.values[2], 32768);
    for (int r : {0, 1, 16, 32})
        for (int g : {0, 7, 32})
            for (int b : {0, 5, 31, 32}) {
                const cmsCIELab want = labOf(kMain, r / 32.0, g / 32.0, b / 32.0);
                expectLabNear(decode(table.at(33, r, g, b)), want, 0.01,
                              std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
            }
    // Without the neutral flag the model's own white is used (a* and b* not forced).
    const uint16_t* top = &table.values[table.values.size() - 3];
    expectLabNear(decode(top), labOf(kMain, 1, 1, 1), 0.01, "top");
}

TEST(PolyCLUT, NeutralAxis)
{
    Model model;
    model.poly.neutral = true;
    Table table(33);
    ASSERT_EQ(model.poly.mComputeCLUT(nullptr, &table.clut, model.gamma, kPDSigRGB), 0);
    for (int i = 0; i < 33; ++i) {
        const uint16_t* v = table.at(33, i, i, i);
        EXPECT_EQ(v[1], 32768) << i;
        EXPECT_EQ(v[2], 32768) << i;
        EXPECT_NEAR(decode(v).L, labOf(kMain, i / 32.0, i / 32.0, i / 32.0).L, 0.01) << i;
    }
    EXPECT_EQ(table.at(33, 32, 32, 32)[0], 0xFF00);
    EXPECT_NEAR(decode(table.at(33, 32, 32, 32)).L, 100.0, 0.01);
    // Off the axis the colour stays.
    EXPECT_NE(table.at(33, 32, 0, 0)[1], 32768);

    // The table's colours are relative to a slightly yellowish paper's white: its axis holds the grey
    // a reader makes grey again when it renders the table absolutely (each of X, Y, Z by the white's
    // over D50's), not the white's own tint.
    model.poly.mediaWhite = {0.96f, 0.99f, 0.81f};
    Table paper(33);
    ASSERT_EQ(model.poly.mComputeCLUT(nullptr, &paper.clut, model.gamma, kPDSigRGB), 0);
    for (int i : {8, 16, 32}) {
        const cmsCIELab h = decode(paper.at(33, i, i, i));
        const LABCol held{float(h.L), float(h.a), float(h.b)};
        EXPECT_LT(held.b, -0.3f) << i;
        XYZCol x;
        Lab2XYZ(&held, &x);
        const XYZCol& w = model.poly.mediaWhite;
        XYZCol absolute{x.X * w.X / kD50_X * kD50_Y / w.Y, x.Y, x.Z * w.Z / kD50_Z * kD50_Y / w.Y};
        LABCol seen;
        XYZ2Lab(&absolute, &seen);
        EXPECT_NEAR(seen.a, 0.0, 0.02) << i;
        EXPECT_NEAR(seen.b, 0.0, 0.02) << i;
        EXPECT_NEAR(held.L, decode(table.at(33, i, i, i)).L, 0.01) << i;
    }

    // A device whose neutral lies off the axis (its blue a third weaker): where the model puts equal
    // values 4 and more from grey they keep the model's colour, which the device's greys beside
    // the axis are interpolated from.
    std::vector<double> yellowish = kMain;
    for (int r = 0; r < 3; ++r) yellowish[size_t(r * 3 + 2)] *= 0.67;
    MatrixPtr m = makeMatrix(3, 3, yellowish);
    model.poly.mSetTransform(m.get(), model.gamma);
    model.poly.mediaWhite = kD50White;
    Table offAxis(33);
    ASSERT_EQ(model.poly.mComputeCLUT(nullptr, &offAxis.clut, model.gamma, kPDSigRGB), 0);
    int kept = 0;
    for (int i = 1; i < 32; ++i) {
        const cmsCIELab own = labOf(yellowish, i / 32.0, i / 32.0, i / 32.0);
        if (std::hypot(own.a, own.b) < 4.0) continue;
        expectLabNear(decode(offAxis.at(33, i, i, i)), own, 0.01, std::to_string(i));
        ++kept;
    }
    EXPECT_GT(kept, 20);
}

// The neutral axis's top node is the table's white, L* 100 exactly, whatever lightness the model
// gives the device's full scale there (a white of L* 97 would render every highlight grey); the
// nodes below it, and a top node the model puts 4 and more from grey, keep the model's lightness.
TEST(PolyCLUT, TheTopNodeOfTheNeutralAxisIsTheWhite)
{
    const struct
    {
        int node;
        LABCol model;
        bool neutral;
        uint16_t L;  // the encoded lightness
    } cases[] = {
        {32, {97.0f, 0.5f, -0.3f}, true, 0xFF00},
        {32, {99.5f, -1.0f, 1.0f}, true, 0xFF00},
        {32, {97.0f, 0.5f, -0.3f}, false, uint16_t(97.0 * 65280.0 / 100.0)},
        {32, {97.0f, 5.0f, 0.0f}, true, uint16_t(97.0 * 65280.0 / 100.0)},
        {31, {97.0f, 0.5f, -0.3f}, true, uint16_t(97.0 * 65280.0 / 100.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.node) + (c.neutral ? " neutral " : " ") + std::to_string(c.model.L));
        uint16_t out[3] = {};
        polytable::encodeNode(c.model, c.neutral, kD50White, c.node, c.node, c.node, 33, out);
        EXPECT_EQ(out[0], c.L);
    }
}

TEST(PolyCLUT, FarFromTheAlternativeModelTheAlternativeIsUsed)
{
    Model model;
    model.addAlt();
    Table table(17);
    ASSERT_EQ(model.poly.mComputeCLUT(nullptr, &table.clut, model.gamma, kPDSigRGB), 0);
    // Pure red: the alternative model makes it blue, a CIEDE2000 far beyond 15.
    LABCol mainLab, altLab;
    const cmsCIELab m = labOf(kMain, 1, 0, 0), a = labOf(kAlt, 1, 0, 0);
    mainLab = {float(m.L), float(m.a), float(m.b)};
    altLab = {float(a.L), float(a.a), float(a.b)};
    ASSERT_GE(DeltaE2000(mainLab, altLab, nullptr, false), 15.0f);
    expectLabNear(decode(table.at(17, 16, 0, 0)), a, 0.01, "red");
    // On the grey axis both models agree closely: the main model keeps (nearly) full weight.
    const cmsCIELab grey = decode(table.at(17, 8, 8, 8));
    EXPECT_NEAR(grey.L, labOf(kMain, 0.5, 0.5, 0.5).L, 0.5);
}

TEST(PolyCLUT, HueRecordMattersOnlyWithAnAlternativeModel)
{
    ColorCorrStruct corr{};
    corr.hueCount = 6;
    for (int k = 0; k < 6; ++k) {
        corr.entries[k].f2 = 30.0f + 60.0f * k;
        corr.entries[k].f5 = 50.0f + 60.0f * k;
        corr.entries[k].f3 = 5.0f;
        corr.entries[k].f4 = 0.5f;
        corr.entries[k].f12 = 1.0f;
        corr.entries[k].f13 = 40.0f;
    }
    Model plain, withRecord;
    withRecord.poly.hueCorrection = corr;
    Table a(9), b(9);
    ASSERT_EQ(plain.poly.mComputeCLUT(nullptr, &a.clut, plain.gamma, kPDSigRGB), 0);
    ASSERT_EQ(withRecord.poly.mComputeCLUT(nullptr, &b.clut, withRecord.gamma, kPDSigRGB), 0);
    EXPECT_EQ(a.values, b.values);

    // With an alternative model the record steers the blend.
    Model altPlain, altCorrected;
    altPlain.addAlt();
    altCorrected.addAlt(&corr);
    Table c(9), d(9);
    ASSERT_EQ(altPlain.poly.mComputeCLUT(nullptr, &c.clut, altPlain.gamma, kPDSigRGB), 0);
    ASSERT_EQ(altCorrected.poly.mComputeCLUT(nullptr, &d.clut, altCorrected.gamma, kPDSigRGB), 0);
    EXPECT_NE(c.values, d.values);
}

TEST(PolyCLUT, GridOfThirtyFillsItsTableExactly)
{
    Model model;
    model.poly.neutral = true;
    // Exactly 30^3 x 3 values: AddressSanitizer reports any write past them. 0xFFFF is no L*.
    std::vector<uint16_t>* exact = new std::vector<uint16_t>(size_t(30 * 30 * 30 * 3), 0xFFFF);
    CLUT clut{};
    clut.grid_points = 30;
    clut.grid = exact->data();
    clut.grid_bytes = uint32_t(exact->size() * 2);
    ASSERT_EQ(model.poly.mComputeCLUT(nullptr, &clut, model.gamma, kPDSigRGB), 0);
    // Node i lies at i / 29 of the range.
    const uint16_t* node = &(*exact)[size_t(((1 * 30 + 2) * 30 + 28) * 3)];
    expectLabNear(decode(node), labOf(kMain, 1 / 29.0, 2 / 29.0, 28 / 29.0), 0.01, "1,2,28");
    EXPECT_EQ((*exact)[exact->size() - 3], 0xFF00);
    for (size_t i = 0; i < exact->size(); i += 3) ASSERT_NE((*exact)[i], 0xFFFF) << i / 3;
    delete exact;
}

TEST(PolyCLUT, ShortOrMissingTablesAreRefusedUntouched)
{
    Model model;
    model.addAlt();
    struct Case
    {
        const char* what;
        int g, inputs;
        long missing;
        unsigned space;
        short status;
        bool nullGrid;
    };
    const Case cases[] = {
        {"one byte short", 17, 3, 1, kPDSigRGB, -32764, false},
        {"no grid", 17, 3, 0, kPDSigRGB, -32764, true},
        {"one grid point", 1, 3, 0, kPDSigRGB, -32764, false},
        {"CMYK", 9, 3, 0, kPDSigCMYK, -32765, false},
        {"Lab", 9, 3, 0, kPDSigLab, -32765, false},
    };
    for (const Case& c : cases) {
        Table t(c.g, c.inputs, c.missing);
        if (c.nullGrid) t.clut.grid = nullptr;
        EXPECT_EQ(model.poly.mComputeCLUT(nullptr, &t.clut, model.gamma, c.space), c.status) << c.what;
        EXPECT_EQ(model.poly.mComputeCLUT(nullptr, &t.clut, model.gamma, c.space, true), c.status) << c.what;
        for (uint16_t v : t.values) ASSERT_EQ(v, 0xABCD) << c.what;
    }
    // The plain table takes CMYK, with four inputs.
    Table cmykShort(9, 3);
    EXPECT_EQ(model.poly.mComputeCLUT(&cmykShort.clut, model.gamma, kPDSigCMYK), -32764);
    Table lab(9, 3);
    EXPECT_EQ(model.poly.mComputeCLUT(&lab.clut, model.gamma, kPDSigLab), -32765);
}

TEST(PolyCLUT, PlainTables)
{
    Model model;
    Table rgb(9);
    ASSERT_EQ(model.poly.mComputeCLUT(&rgb.clut, model.gamma, kPDSigRGB), 0);
    expectLabNear(decode(rgb.at(9, 8, 4, 2)), labOf(kMain, 1.0, 0.5, 0.25), 0.01, "rgb");

    // CMYK: the model sees (256 - C)(256 - K) / 65536 and so on; K varies fastest.
    Table cmyk(5, 4);
    ASSERT_EQ(model.poly.mComputeCLUT(&cmyk.clut, model.gamma, kPDSigCMYK), 0);
    const int c = 1, m = 2, y = 0, k = 2;  // grid values 64, 128, 0, 128
    const uint16_t* v = &cmyk.values[size_t((((c * 5 + m) * 5 + y) * 5 + k) * 3)];
    expectLabNear(decode(v), labOf(kMain, 192.0 * 128 / 65536, 128.0 * 128 / 65536, 256.0 * 128 / 65536), 0.01,
                  "cmyk");
}

TEST(PolyCLUT, RangeMarkingTable)
{
    Model model;
    model.addAlt();
    Table t(9);
    ASSERT_EQ(model.poly.mComputeCLUT(nullptr, &t.clut, model.gamma, kPDSigRGB, false), 0);
    // Every colour of this alternative model stays within 0 .. 1: nothing is marked.
    expectLabNear(decode(t.at(9, 0, 0, 0)), {0, 0, 0}, 0.01, "black");
    expectLabNear(decode(t.at(9, 8, 0, 0)), labOf(kMain, 1, 0, 0), 0.01, "red");
    // An alternative whose X reaches 1.5 marks the colours it sends out of range.
    Model marked;
    MatrixPtr wide = makeMatrix(3, 3, {1.5, 0, 0, 0, 1, 0, 0, 0, 1});
    FLOAT_LUT luts[3] = {};
    marked.poly.mAddAlt(wide.get(), marked.gamma, nullptr, luts, nullptr);
    Table u(9);
    ASSERT_EQ(marked.poly.mComputeCLUT(nullptr, &u.clut, marked.gamma, kPDSigRGB, false), 0);
    expectLabNear(decode(u.at(9, 8, 0, 0)), {65, -127, 0}, 0.01, "marked");
    expectLabNear(decode(u.at(9, 4, 0, 0)), labOf(kMain, 0.5, 0, 0), 0.01, "inside");
}

TEST(PolyCLUT, LittleCMSProfileOfTheTableMapsNodesToTheModel)
{
    Model model;
    Table table(33);
    ASSERT_EQ(model.poly.mComputeCLUT(nullptr, &table.clut, model.gamma, kPDSigRGB), 0);

    // A version 2.1 input profile whose A2B0 is a lut16 with our table, written and read back.
    cmsContext ctx = nullptr;
    cmsHPROFILE p = cmsCreateProfilePlaceholder(ctx);
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, cmsSigInputClass);
    cmsSetColorSpace(p, cmsSigRgbData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* lut = cmsPipelineAlloc(ctx, 3, 3);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bit(ctx, 33, 3, 3, table.values.data()));
    ASSERT_TRUE(cmsWriteTag(p, cmsSigAToB0Tag, lut));
    cmsPipelineFree(lut);
    cmsUInt32Number size = 0;
    ASSERT_TRUE(cmsSaveProfileToMem(p, nullptr, &size));
    std::vector<char> bytes(size);
    ASSERT_TRUE(cmsSaveProfileToMem(p, bytes.data(), &size));
    cmsCloseProfile(p);
    EXPECT_EQ(std::string(bytes.data() + 36, 4), "acsp");
    EXPECT_EQ(uint8_t(bytes[8]), 2);

    cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), size);
    ASSERT_NE(in, nullptr);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_16, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_NE(t, nullptr);
    for (int r = 0; r < 33; r += 4)
        for (int g = 0; g < 33; g += 8)
            for (int b : {0, 1, 15, 31, 32}) {
                auto node = [](int i) { return cmsUInt16Number(i * 65535.0 / 32 + 0.5); };
                const cmsUInt16Number rgb[3] = {node(r), node(g), node(b)};
                cmsCIELab out;
                cmsDoTransform(t, rgb, &out, 1);
                expectLabNear(out, labOf(kMain, r / 32.0, g / 32.0, b / 32.0), 0.01,
                              std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
            }
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);
}

TEST(PDLab2Lab, WithoutCorrectionsOnlyLimits)
{
    ColorCorrStruct none{};
    struct Case
    {
        LABCol in, out;
    };
    const Case cases[] = {
        {{50, 0, 0}, {50, 0, 0}},
        {{150, 0, 0}, {100, 0, 0}},
        {{-3, 0, 0}, {0, 0, 0}},
        {{50, 200, 0}, {50, 128, 0}},  // C 181 at most, a* and b* 128 at most
        {{50, -127, -127}, {50, -127, -127}},
        {{50, -150, 0}, {50, -128, 0}},
    };
    for (const Case& c : cases) {
        LABCol lab = c.in;
        PD_Lab2Lab(&lab, &none);
        EXPECT_NEAR(lab.L, c.out.L, 1e-4);
        EXPECT_NEAR(lab.a, c.out.a, 0.02);
        EXPECT_NEAR(lab.b, c.out.b, 0.02);
    }
}

TEST(PDLab2Lab, IdentityNodesKeepColoursAndGreyStaysGrey)
{
    ColorCorrStruct identity{};
    identity.hueCount = 6;
    for (int k = 0; k < 6; ++k) {
        ColorCorrEntry& e = identity.entries[k];
        e.f0 = e.f1 = -1;
        e.f2 = e.f5 = 20.0f + 60.0f * k;
        e.f3 = 0.0f;
        e.f4 = 1.0f;
        e.f12 = 1.0f;
        e.f13 = 50.0f;
    }
    for (float h = 0.0f; h < 360.0f; h += 7.5f) {
        LABCol lab = {60.0f, 40.0f * std::cos(h * 0.0174533f), 40.0f * std::sin(h * 0.0174533f)};
        const LABCol before = lab;
        PD_Lab2Lab(&lab, &identity);
        EXPECT_NEAR(lab.L, before.L, 1e-3) << h;
        EXPECT_NEAR(lab.a, before.a, 1e-3) << h;
        EXPECT_NEAR(lab.b, before.b, 1e-3) << h;
    }

    // Lightness shifts scale with chroma: grey keeps its lightness and stays grey.
    ColorCorrStruct shifted = identity;
    for (int k = 0; k < 6; ++k) {
        shifted.entries[k].f3 = 8.0f;
        shifted.entries[k].f4 = 1.3f;
        shifted.entries[k].f12 = 0.5f;
    }
    LABCol grey = {42.0f, 0.0f, 0.0f};
    PD_Lab2Lab(&grey, &shifted);
    EXPECT_EQ(grey.L, 42.0f);
    EXPECT_NEAR(grey.a, 0.0f, 1e-6);
    EXPECT_NEAR(grey.b, 0.0f, 1e-6);
    // At the reference chroma the full shift applies.
    LABCol colour = {42.0f, 50.0f * std::cos(20.0f * 0.0174533f), 50.0f * std::sin(20.0f * 0.0174533f)};
    PD_Lab2Lab(&colour, &shifted);
    EXPECT_NEAR(colour.L, 50.0f, 1e-3);
    EXPECT_NEAR(std::hypot(colour.a, colour.b), 65.0f, 1e-2);
}

TEST(PDLab2Lab, DegenerateRecordsStayFinite)
{
    const LABCol start = {55.0f, 30.0f, -20.0f};
    // Fewer than six nodes: the hue step is skipped.
    ColorCorrStruct few{};
    few.hueCount = 3;
    for (int k = 0; k < 3; ++k) {
        few.entries[k] = {};
        few.entries[k].f2 = 10.0f + 100.0f * k;
        few.entries[k].f5 = 40.0f + 100.0f * k;
        few.entries[k].f4 = 2.0f;
        few.entries[k].f12 = 1.0f;
    }
    LABCol lab = start;
    PD_Lab2Lab(&lab, &few);
    EXPECT_NEAR(lab.a, start.a, 1e-3);
    EXPECT_NEAR(lab.b, start.b, 1e-3);

    // Equal target hues and no reference chroma: no division by zero.
    ColorCorrStruct flat{};
    flat.hueCount = 6;
    for (int k = 0; k < 6; ++k) {
        flat.entries[k].f2 = 60.0f * k;
        flat.entries[k].f5 = 100.0f;
        flat.entries[k].f4 = 1.0f;
        flat.entries[k].f12 = 2.0f;
        flat.entries[k].f13 = 0.0f;
        flat.entries[k].f3 = 4.0f;
    }
    flat.entries[5].f5 = 100.0f;
    lab = start;
    PD_Lab2Lab(&lab, &flat);
    EXPECT_TRUE(std::isfinite(lab.L) && std::isfinite(lab.a) && std::isfinite(lab.b));

    // A region whose centre lies on its bounds.
    ColorCorrStruct region{};
    region.regionCount = 1;
    ColorCorrEntry& e = region.entries[6];
    e = {50, 36.06f, 326.31f, 60, 40, 330, 50, 36.06f, 320, 50, 36.06f, 330, 0, 0};
    lab = {50.0f, 30.0f, -20.0f};
    PD_Lab2Lab(&lab, &region);
    EXPECT_TRUE(std::isfinite(lab.L) && std::isfinite(lab.a) && std::isfinite(lab.b));
    region.regionCount = 200;  // more than the record holds
    PD_Lab2Lab(&lab, &region);
    EXPECT_TRUE(std::isfinite(lab.L));
}

TEST(PDLab2Lab, LocalRegionMovesItsCentreToTheTarget)
{
    ColorCorrStruct region{};
    region.regionCount = 1;
    // Centre L* 50, C* 40, hue 90; target 55, 50, 100; bounds L* 40..60, C* 30..50, hue 80..100.
    region.entries[6] = {50, 40, 90, 55, 50, 100, 40, 30, 80, 60, 50, 100, 0, 0};
    LABCol lab = {50.0f, 0.0f, 40.0f};
    PD_Lab2Lab(&lab, &region);
    EXPECT_NEAR(lab.L, 55.0f, 1e-3);
    EXPECT_NEAR(std::hypot(lab.a, lab.b), 50.0f, 1e-3);
    EXPECT_NEAR(std::atan2(lab.b, lab.a) * 57.29578f, 100.0f, 1e-2);
    // Outside the region nothing moves.
    LABCol outside = {50.0f, 40.0f, 0.0f};
    PD_Lab2Lab(&outside, &region);
    EXPECT_NEAR(outside.a, 40.0f, 1e-3);
    EXPECT_NEAR(outside.b, 0.0f, 1e-3);
}

// Below the chart's black the table follows the camera along the ray from device 0 whatever the
// polynomial does there: a point at a share t of the way to the black's level has the colour at
// the black's level, its chromaticity kept, its Y that colour's times t^p, p the model's own power
// along the ray at the black. The model here bends (terms R^2 in X, G^2 in Y): left to itself its
// chromaticity would drift and its Y fall off another way towards 0.
TEST(PolyCLUT, BelowTheBlackTheColourFollowsTheRayFromZero)
{
    short status = 0;
    PolyData poly(2, &status);
    ASSERT_EQ(status, 0);
    // Graded terms: R, G, B, R*R, R*G, R*B, G*G, G*B, B*B.
    const std::vector<double> rows = {0.40, 0.35, 0.15, 3.0, 0, 0, 0,   0, 0,  //
                                      0.20, 0.70, 0.06, 0,   0, 0, 2.0, 0, 0,  //
                                      0.02, 0.10, 0.70, 0,   0, 0, 0,   0, 0};
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    MatrixPtr m = makeMatrix(3, 9, rows);
    poly.mSetTransform(m.get(), gamma);
    std::fill(poly.deviceBlack, poly.deviceBlack + 3, 0.25f);  // grid node 8 of 33
    Table table(33);
    ASSERT_EQ(poly.mComputeCLUT(nullptr, &table.clut, gamma, kPDSigRGB), 0);

    auto model = [&](double r, double g, double b) {
        std::array<double, 3> xyz{};
        const double t[9] = {r, g, b, r * r, r * g, r * b, g * g, g * b, b * b};
        for (size_t k = 0; k < 3; ++k)
            for (size_t j = 0; j < 9; ++j) xyz[k] += rows[k * 9 + j] * t[j];
        return xyz;
    };
    auto xyzAt = [&](int r, int g, int b) {
        cmsCIEXYZ xyz;
        const cmsCIELab lab = decode(table.at(33, r, g, b));
        const cmsCIEXYZ white = {kD50_X / 100.0, kD50_Y / 100.0, kD50_Z / 100.0};
        cmsLab2XYZ(&white, &xyz, &lab);
        return xyz;
    };
    EXPECT_NEAR(decode(table.at(33, 0, 0, 0)).L, 0.0, 0.01) << "device 0 is the camera's black";
    // Rays (a, b, c) * j: j = steps at the black's level (its largest channel at node 8).
    struct Ray
    {
        int r, g, b, steps;
    };
    for (const Ray ray : {Ray{1, 1, 1, 8}, Ray{2, 1, 1, 4}, Ray{4, 1, 2, 2}}) {
        const double er = ray.r * ray.steps / 32.0, eg = ray.g * ray.steps / 32.0, eb = ray.b * ray.steps / 32.0;
        const auto edge = model(er, eg, eb);
        // The model's power along the ray at the black: d ln Y / d ln t at t = 1.
        const double slope = 0.20 * er + 0.70 * eg + 0.06 * eb + 2 * 2.0 * eg * eg;
        const double p = slope / edge[1];
        const cmsCIEXYZ atEdge = xyzAt(ray.r * ray.steps, ray.g * ray.steps, ray.b * ray.steps);
        EXPECT_NEAR(atEdge.Y, edge[1], 0.002);
        double drift = 0.0;  // the model's own drift in X / Y below the black
        for (int j = 1; j < ray.steps; ++j) {
            const double t = double(j) / ray.steps;
            const cmsCIEXYZ got = xyzAt(ray.r * j, ray.g * j, ray.b * j);
            const auto own = model(er * t, eg * t, eb * t);
            const std::string where = std::to_string(ray.r * j) + "," + std::to_string(ray.g * j) + "," + std::to_string(ray.b * j);
            // The camera's colour at every exposure: the black's chromaticity, not the model's drift.
            EXPECT_NEAR(got.X / got.Y, edge[0] / edge[1], 0.01 * edge[0] / edge[1]) << where;
            EXPECT_NEAR(got.Z / got.Y, edge[2] / edge[1], 0.01 * edge[2] / edge[1]) << where;
            drift = std::max(drift, std::fabs(own[0] / own[1] - edge[0] / edge[1]) / (edge[0] / edge[1]));
            // Y falls to 0 as t^p.
            EXPECT_NEAR(got.Y / edge[1], std::pow(t, p), 0.02 * std::pow(t, p)) << where;
        }
        EXPECT_GT(drift, 0.03) << "the fixture's model drifts in chromaticity below the black";
    }
}
