// The request a full computation gets from its entry: options as the run sets them, the cut
// illuminant spectrum, the overrides, the copyright; and the float-array colour differences.
#include <gtest/gtest.h>

#include "ColorScience/DeltaE.h"
#include "ColorScience/IccSignature.h"
#include "ColorScience/csSpectrum.h"
#include "MakeProfile.h"
#include "patchdata/ProfileTypes.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Neither callback does any work: the tests only look for their addresses in the progress record.
void progressNop(int, int) {}
int abortNop() { return 0; }

// The defaults describe a plain run, and a test changes only the fields it is about. The pointers
// are borrowed, so what they point to has to outlive both the build and the checks on the request.
struct Args
{
    bool transmissive = false, negative = false, keepGrey = false, addWhite = false, xyz = false, dng = false,
         p1mx = false;
    int optimization = 0;
    const csSpectrum* spectrum = nullptr;
    const MAKE_PROFILE_PREFS* prefs = nullptr;
    const transferFunction* tf = nullptr;
    const EXPERT_SETTINGS* expert = nullptr;
    const char* copyright = "(c) test";
    TARGET_DEFINITIONS* targets = nullptr;
};

// Seven bools stand side by side in this call, and swapping two of them would still compile. The
// reference path also goes before the device path. Keeping the call in one place means the order
// has to be right only here.
void build(ScanProfileRequest& r, const Args& a)
{
    buildScanProfileRequest(r, "/t/ref.cie", "/t/dev.pix", "/t/P.icc", a.transmissive, a.negative, a.keepGrey,
                            a.addWhite, a.xyz, a.dng, a.p1mx, a.optimization, "Cam", a.spectrum, a.prefs, a.tf,
                            &progressNop, &abortNop, a.targets, a.expert, "/t", a.copyright, "<i/>", "<j/>");
}

// Sample i has the value i, so a value found in the cut spectrum tells which input sample it came
// from.
csSpectrum rampSpectrum(uint32_t n, uint32_t start, uint32_t inc)
{
    std::vector<float> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = float(i);
    return csSpectrum(v.data(), n, start, inc);
}

} // namespace

TEST(MakeProfile, RequestHoldsTheRunsFilesRecordsAndDefaults)
{
    ScanProfileRequest r;
    TARGET_DEFINITIONS targets{};
    Args a;
    a.targets = &targets;
    // The one switch turned on here; it accounts for maintain_original_gray being 1 below, where
    // the next test, which leaves it off, expects 0.
    a.keepGrey = true;
    build(r, a);
    EXPECT_STREQ(r.request.device_data_path, "/t/dev.pix");
    EXPECT_STREQ(r.request.reference_data_path, "/t/ref.cie");
    EXPECT_STREQ(r.request.profile_path, "/t/P.icc");
    EXPECT_EQ(r.request.reserved, nullptr);
    EXPECT_EQ(r.request.creator, iccSignature("qmrk"));
    EXPECT_STREQ(r.request.copyright, "(c) test");
    // The request points at records inside the same ScanProfileRequest. A plain memberwise copy of
    // r would therefore still point into the original, so r has to stay in place while its request
    // is used.
    EXPECT_EQ(r.request.data_flags, &r.data);
    EXPECT_EQ(r.request.creation_flags, &r.creation);
    EXPECT_EQ(r.request.report, &r.report);
    EXPECT_EQ(r.request.progress, &r.progress);
    EXPECT_EQ(r.progress.progress_proc, &progressNop);
    EXPECT_EQ(r.progress.abort_proc, &abortNop);
    EXPECT_EQ(r.progress.start, 0);
    EXPECT_EQ(r.progress.end, 100);
    EXPECT_EQ(r.progress.maximum, 100);

    const DATA_FLAGS& d = r.data;
    EXPECT_EQ(d.white_L, 100.0f);
    for (float w : d.white_device) EXPECT_EQ(w, 255.0f);
    EXPECT_EQ(d.poly_quality, 5);
    EXPECT_EQ(d.map_white_maintain_hue, 1);
    EXPECT_EQ(d.map_in_XYZ, 1);
    EXPECT_EQ(d.iterate_on_gamma, 1);
    EXPECT_EQ(d.iterate_on_gamma_basic, 1);
    EXPECT_EQ(d.merge_transform_with_alt, 1);
    EXPECT_EQ(d.neutral_axis, 1);
    EXPECT_EQ(d.maintain_original_gray, 1);
    EXPECT_EQ(d.add_white_points, 0);
    // Seven flags share one sum: a single one of them set to 1 makes it nonzero.
    EXPECT_EQ(d.map_relative + d.map_absolute + d.map_black_to_zero + d.map_black_maintain_hue + d.map_in_LAB
                  + d.add_points_out_of_gamut + d.map_device_values,
              0);
    EXPECT_EQ(d.added_point_file[0], '\0');

    const PROF_CREATION_FLAGS& c = r.creation;
    EXPECT_TRUE(c.run_writes_profile);
    EXPECT_FALSE(c.single_gamma);
    EXPECT_FALSE(c.xyz_mapping);
    EXPECT_EQ(c.pcs, iccSignature("Lab "));
    EXPECT_EQ(c.illuminant_spectrum.start, 0);
    EXPECT_EQ(c.transfer.count, 0);
    EXPECT_EQ(c.transfer.tables, nullptr);
    // The address is compared, not the content: the request refers to the caller's targets, which
    // must live as long as it does.
    EXPECT_EQ(c.targets, &targets);
    EXPECT_STREQ(c.camera_name, "Cam");
    EXPECT_STREQ(c.temp_folder, "/t");
    EXPECT_STREQ(c.image_info_xml, "<i/>");
    EXPECT_STREQ(c.job_xml, "<j/>");
    // Without expert settings their six fields stay zero.
    EXPECT_EQ(c.method, 0);
    EXPECT_EQ(c.illuminant, 0);
    EXPECT_FALSE(c.neutral_linearization);
}

TEST(MakeProfile, SwitchesExpertSettingsAndTransferFunction)
{
    uint16_t table[256] = {};
    uint16_t* tables[1] = {table};
    const transferFunction tf{1, 256, tables};
    EXPERT_SETTINGS e;
    e.illuminant = 1;
    e.observer = 1;
    e.method = kProfileTypeScanner;
    e.gray_weight = 2;
    e.exposure_offset = -0.5f;
    ScanProfileRequest r;
    Args a;
    a.transmissive = a.negative = a.addWhite = a.p1mx = true;
    a.expert = &e;
    a.tf = &tf;
    build(r, a);
    const PROF_CREATION_FLAGS& c = r.creation;
    EXPECT_TRUE(c.transmissive);
    EXPECT_TRUE(c.negative);
    EXPECT_TRUE(c.write_p1mx);
    // p1mx is on and dng is off here, so asking for the one output must not switch on the other.
    EXPECT_FALSE(c.dcp_output);
    EXPECT_EQ(r.data.add_white_points, 1);
    EXPECT_EQ(r.data.maintain_original_gray, 0);
    EXPECT_EQ(c.illuminant, 1);
    EXPECT_EQ(c.observer, 1);
    EXPECT_EQ(c.method, kProfileTypeScanner);
    EXPECT_EQ(c.gray_weight, 2);
    EXPECT_EQ(c.exposure_offset, -0.5f);
    EXPECT_EQ(c.transfer.count, 1);
    EXPECT_EQ(c.transfer.size, 256);
    // The caller's own table pointers are handed on without a copy of the values, so the tables
    // must outlive the request.
    EXPECT_EQ(c.transfer.tables, tables);
}

TEST(MakeProfile, ConnectionSpaceAndOptimization)
{
    // Lab is the connection space only when both switches are off. A dng run gets XYZ even without
    // asking for it, while xyz alone must leave dcp_output off.
    const struct
    {
        bool xyz, dng;
        uint32_t pcs;
    } spaces[] = {{false, false, iccSignature("Lab ")},
                  {true, false, iccSignature("XYZ ")},
                  {false, true, iccSignature("XYZ ")},
                  {true, true, iccSignature("XYZ ")}};
    for (const auto& s : spaces) {
        ScanProfileRequest r;
        Args a;
        a.xyz = s.xyz;
        a.dng = s.dng;
        build(r, a);
        EXPECT_EQ(r.creation.pcs, s.pcs) << s.xyz << s.dng;
        EXPECT_EQ(r.creation.dcp_output, s.dng);
    }
    // Pairs of option and expected formula: a negative option, be it -1 or -7, becomes 2, while 0,
    // 1 and 3 pass through unchanged.
    const int optimizations[][2] = {{-1, 2}, {-7, 2}, {0, 0}, {1, 1}, {3, 3}};
    for (const auto& o : optimizations) {
        ScanProfileRequest r;
        Args a;
        a.optimization = o[0];
        build(r, a);
        EXPECT_EQ(r.creation.delta_e_formula, o[1]) << o[0];
    }
}

TEST(MakeProfile, IlluminantSpectrumIsCutToAtMost120Samples)
{
    // Up to 120 samples pass uncut; beyond that every step-th one is kept, and the end is the
    // position of the last one kept. With 121 samples from 380, step 5 keeps 25 and ends at 380 +
    // 24 * 5 = 500. With 1201 samples, step 10 would still leave 121, one too many, so step 20
    // keeps 61.
    const struct
    {
        uint32_t n, start, inc;
        int count, increment, end, step;
    } cases[] = {
        {81, 380, 5, 81, 5, 780, 1},
        {120, 380, 1, 120, 1, 499, 1},
        {121, 380, 1, 25, 5, 500, 5},
        {401, 380, 1, 81, 5, 780, 5},
        {1201, 300, 1, 61, 20, 1500, 20},
    };
    for (const auto& k : cases) {
        const csSpectrum s = rampSpectrum(k.n, k.start, k.inc);
        ScanProfileRequest r;
        Args a;
        a.spectrum = &s;
        build(r, a);
        const SPECTRUM& out = r.creation.illuminant_spectrum;
        EXPECT_EQ(out.start, int(k.start)) << k.n;
        EXPECT_EQ(out.increment, k.increment) << k.n;
        EXPECT_EQ(out.end, k.end) << k.n;
        EXPECT_EQ(spectrumSampleCount(out), k.count) << k.n;
        // Output i must be the input sample at i * step: of 401 samples cut by 5, output 80 is
        // input 400.
        for (int i = 0; i < k.count; ++i) ASSERT_EQ(out.samples[i], double(i * k.step)) << k.n << " " << i;
        // The unused tail has to be zero, not left over from whatever the record held before.
        for (int i = k.count; i < SPECTRUM::cMaxSamples; ++i) ASSERT_EQ(out.samples[i], 0.0);
    }
}

TEST(MakeProfile, PrefsOverrideOnlyWhenUsed)
{
    MAKE_PROFILE_PREFS p;
    p.transmissive = p.negative = p.single_gamma = p.add_white_points = p.map_relative = true;
    p.quality_mode = 0;
    // Level and white keep their defaults of 98 and 248, which the checks on white_L and
    // white_device below rely on.
    p.use_level = p.use_white = true;

    // use false: byte for byte the request without prefs.
    ScanProfileRequest plain, ignored;
    Args a;
    build(plain, a);
    a.prefs = &p;
    build(ignored, a);
    // A byte comparison covers padding too, so both records must be cleared alike before they are
    // filled. The request record is left out because it holds pointers into its own object, which
    // differ between the two.
    EXPECT_EQ(std::memcmp(&plain.data, &ignored.data, sizeof plain.data), 0);
    EXPECT_EQ(std::memcmp(&plain.creation, &ignored.creation, sizeof plain.creation), 0);

    // a.prefs still points at p, so the next build sees this change without a being touched.
    p.use = true;
    ScanProfileRequest r;
    build(r, a);
    EXPECT_TRUE(r.creation.transmissive);
    EXPECT_TRUE(r.creation.negative);
    EXPECT_TRUE(r.creation.single_gamma);
    EXPECT_EQ(r.data.add_white_points, 1);
    EXPECT_EQ(r.data.map_relative, 1);
    // These three are 1 in a request without preferences, so the zeros can only come from the
    // overrides.
    EXPECT_EQ(r.data.iterate_on_gamma, 0);
    EXPECT_EQ(r.data.iterate_on_gamma_basic, 0);
    EXPECT_EQ(r.data.merge_transform_with_alt, 0);
    EXPECT_EQ(r.data.white_L, 98.0f);
    // The overriding white is stored as a fraction, 248 / 255 or about 0.973, whereas the default
    // is 255 itself; map_device_values goes to 1 along with it.
    for (float w : r.data.white_device) EXPECT_FLOAT_EQ(w, 248.0f / 255.0f);
    EXPECT_EQ(r.data.map_device_values, 1);
    EXPECT_EQ(r.data.poly_quality, 1);
    EXPECT_EQ(r.data.neutral_axis, 0);

    // Mode 1 gives quality 1, mode 3 takes the preference's own quality, and the others listed
    // give 5. Only mode 4 turns on xyz_mapping. Mode 0, checked above, is the one that clears
    // neutral_axis.
    const struct
    {
        int mode, quality, neutral;
        bool xyzMapping;
    } modes[] = {{1, 1, 1, false}, {2, 5, 1, false}, {3, 9, 1, false}, {4, 5, 1, true}, {5, 5, 1, false},
                 {6, 5, 1, false}};
    for (const auto& m : modes) {
        MAKE_PROFILE_PREFS q;
        q.use = true;
        q.quality_mode = m.mode;
        // 9 differs from the fixed qualities 1 and 5, so a mode that wrongly copied the preference
        // would show.
        q.quality = 9;
        Args b;
        b.prefs = &q;
        ScanProfileRequest s;
        build(s, b);
        EXPECT_EQ(s.data.poly_quality, m.quality) << m.mode;
        EXPECT_EQ(s.data.neutral_axis, m.neutral) << m.mode;
        EXPECT_EQ(s.creation.xyz_mapping, m.xyzMapping) << m.mode;
        EXPECT_TRUE(s.creation.run_writes_profile) << m.mode;
        EXPECT_EQ(s.data.map_in_XYZ, 1) << m.mode;
    }
}

TEST(MakeProfile, CopyrightIsCutTo255AndHasADefault)
{
    const std::string longText(300, 'c');
    ScanProfileRequest r;
    Args a;
    a.copyright = longText.c_str();
    build(r, a);
    // strlen also proves that a terminator follows the last character kept.
    EXPECT_EQ(std::strlen(r.request.copyright), 255u);
    EXPECT_EQ(std::string(r.request.copyright), longText.substr(0, 255));

    ScanProfileRequest d;
    a.copyright = nullptr;
    build(d, a);
    EXPECT_STREQ(d.request.copyright, kDefaultProfileCopyright);
    // The comparison above uses the constant itself and would accept any wording, so the text is
    // checked separately.
    EXPECT_NE(std::string(kDefaultProfileCopyright).find("Quellmarke"), std::string::npos);
}

TEST(MakeProfile, RecordLayouts)
{
    // Pins the record's size in bytes: a field added, resized or padded differently shows up here.
    EXPECT_EQ(sizeof(TARGET_DEFINITIONS), 34820u);
    // A const object without an initialiser compiles only if the type supplies its own defaults,
    // so this line already requires them.
    const EXPERT_SETTINGS e;
    EXPECT_EQ(e.method, 1);
    EXPECT_EQ(e.illuminant + e.observer + e.gray_weight + e.reserved, 0);
    const MAKE_PROFILE_PREFS p;
    EXPECT_FALSE(p.use);
    EXPECT_EQ(p.quality_mode, 2);
    EXPECT_EQ(p.quality, 5);
    // The preferences test depends on this level and the white below without setting them.
    EXPECT_EQ(p.level, 98);
    EXPECT_EQ(p.white, 248);
}

TEST(MakeProfile, FloatArrayColourDifferencesMatchTheColourCore)
{
    float a[3] = {50.0f, 2.6772f, -79.7751f};
    float b[3] = {50.0f, 0.0f, -82.7485f};
    const LABCol la{a[0], a[1], a[2]}, lb{b[0], b[1], b[2]};
    // Both colours have L* 50, so their lightness part is 0; starting from -1 reveals a part that
    // was never written.
    float parts[3] = {-1, -1, -1};
    LCHCol p{};
    // The first pair of Sharma's CIEDE2000 test data: 2.0425.
    EXPECT_NEAR(makeprofile::DeltaE2000(a, b, parts), 2.0425f, 1e-4f);
    // Equality is exact because the array version should do the same arithmetic as the global
    // function, with its flag false, not merely come close.
    EXPECT_EQ(makeprofile::DeltaE2000(a, b, parts), ::DeltaE2000(la, lb, &p, false));
    EXPECT_EQ(parts[0], p.L);
    EXPECT_EQ(parts[1], p.C);
    EXPECT_EQ(parts[2], p.H);
    // The cast gives the null pointer a type to choose the overload by. These last three calls
    // also show that the parts may be left out.
    EXPECT_EQ(makeprofile::DeltaE(a, b, nullptr), ::DeltaE(la, lb, static_cast<LCHCol*>(nullptr)));
    EXPECT_EQ(makeprofile::DeltaE96(a, b, nullptr), ::DeltaE96(la, lb, nullptr));
    EXPECT_EQ(makeprofile::DeltaE2000L(a, b, nullptr), ::DeltaE2000L(la, lb, nullptr));
}
