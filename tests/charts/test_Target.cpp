// Target loading: the job's order of reference pass 1, definition and pass 2, the CONTROL table,
// device values, the choice among Lab, XYZ and spectral columns and the settling of spectral
// ranges. Reference values are checked against readers that are not ours: LittleCMS's
// cmsIT8LoadFromFile for ArgyllCMS's ColorChecker.cie, and ArgyllCMS's spec2cie for spectra
// (data/spectral_reference_d50_2.txt, made by data/make_spectral_reference.py).
#include <gtest/gtest.h>
#include <lcms2.h>

#include "LcmsIt8.h"

#include "CgatsTestSupport.h"
#include "Patch.h"
#include "TargetTestSupport.h"

#include "ColorScience/csContext.h"
#include "ColorScience/csSpectrum.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char kArgyllRef[] = "/usr/share/color/argyll/ref";

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(Target, RefIsIso12642)
{
    Target t;
    EXPECT_TRUE(t.refIsISO12642(QStringLiteral("x\nBEGIN_DATA\n")));
    EXPECT_TRUE(t.refIsISO12642(QStringLiteral("...BEGIN_DATA_FORMAT")));
    EXPECT_FALSE(t.refIsISO12642(QStringLiteral("begin_data\n")));
    EXPECT_FALSE(t.refIsISO12642(QString()));
}

TEST(Target, NewTargetIsEmpty)
{
    Target t;
    EXPECT_EQ(t.rows(), 0);
    EXPECT_EQ(t.columns(), 0);
    EXPECT_EQ(t.referenceLines(), 0);
    EXPECT_EQ(t.definitionLines(), 0);
    EXPECT_EQ(t.patch(0u), nullptr);
    EXPECT_EQ(t.patch(0u, 0u), nullptr);
    EXPECT_EQ(t.scaleRGBFactor(), 1.0);
    EXPECT_EQ(t.numInputChannels(), 0u);
    EXPECT_FALSE(t.hasNeutralizeFactors(0));
}

TEST(Target, LoadCodes)
{
    const QString ref = labReferenceText(4);
    const QString def = definitionText(4);
    {
        Target t;
        EXPECT_EQ(t.loadReferenceFromISO12642(QString(), 1), 6);
        EXPECT_EQ(t.loadReferenceFromISO12642(QString(), 2), 6);
        EXPECT_EQ(t.loadDefFromISO12642(QString()), 7);
        EXPECT_EQ(t.loadReferenceFromISO12642(ref, 3), 10);
        EXPECT_EQ(t.loadReferenceFromISO12642(ref, 0), 10);
    }
    {
        Target t;
        EXPECT_EQ(t.loadReferenceFromISO12642(QStringLiteral("BEGIN_DATA\nno data format here\n"), 1), 5);
        EXPECT_FALSE(t.parseError().isEmpty());
        EXPECT_EQ(t.referenceLines(), 0);
        EXPECT_EQ(t.loadReferenceFromISO12642(ref, 1), 0);
        EXPECT_TRUE(t.parseError().isEmpty());
        EXPECT_EQ(t.referenceLines(), 4);
        EXPECT_EQ(t.loadDefFromISO12642(QStringLiteral("garbage without any block")), 5);
        EXPECT_FALSE(t.parseError().isEmpty());
    }
    {
        // Reference data with no colour column at all.
        Target t;
        const QString noColour = cgatsText({"SAMPLE_ID", "RGB_R"}, {"1 3", "2 4", "3 5", "4 6"});
        EXPECT_EQ(loadTarget(t, noColour, def, 2, 2), 10);
        EXPECT_EQ(t.patch(0u)->lab(0), 0.0);
    }
    {
        Target t;
        EXPECT_EQ(loadTarget(t, ref, def, 2, 2), 0);
        EXPECT_NEAR(t.patch(1u, 1u)->lab(0), 13.0, 1e-5);
        EXPECT_NEAR(t.patch(1u, 1u)->lab(2), -14.0, 1e-5);
    }
}

// A reference value that is no colour's (a text, a missing one, an infinity, a number beyond
// single precision) refuses the whole reference, naming the set, its id and the column; the
// patches keep what they held. Numbers in any CGATS spelling load.
TEST(Target, ReferenceValuesNoColourCanHaveAreRefusedAndNamed)
{
    const struct
    {
        const char* second;  // the second set's line
        const char* column;
        const char* text;
    } cases[] = {{"2 abc 20 30", "XYZ_X", "abc"},     {"2 nan 20 30", "XYZ_X", "nan"},
                 {"2 10 -inf 30", "XYZ_Y", "-inf"},  {"2 10 20 1e39", "XYZ_Z", "1e39"},
                 {"2 10 20 \"\"", "XYZ_Z", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        const QString ref = cgatsText({"SAMPLE_ID", "XYZ_X", "XYZ_Y", "XYZ_Z"}, {"1 5 10 15", c.second, "3 1e5 1e-3 +7."});
        Target t;
        ASSERT_EQ(loadTarget(t, ref, definitionText(3), 1, 3), Target::kValueNotANumber);
        EXPECT_EQ(t.valueFault().set, 2);
        EXPECT_EQ(t.valueFault().sample, "2");
        EXPECT_EQ(t.valueFault().column, c.column);
        EXPECT_EQ(t.valueFault().text, c.text);
        EXPECT_EQ(t.patch(0u)->xyz(0), 0.0);
        // A copy tells the same.
        const Target copy(t);
        EXPECT_EQ(copy.valueFault().column, c.column);
    }
    const QString fine = cgatsText({"SAMPLE_ID", "XYZ_X", "XYZ_Y", "XYZ_Z"}, {"1 5 10 15", "2 -0 2E1 .5", "3 1e5 1e-3 +7."});
    Target t;
    ASSERT_EQ(loadTarget(t, fine, definitionText(3), 1, 3), 0);
    EXPECT_EQ(t.valueFault().set, 0);
    EXPECT_EQ(t.patch(2u)->xyz(0), 1e5);
    EXPECT_EQ(t.patch(1u)->xyz(1), 20.0);
}

// A spectral value that is no colour's refuses the reference as well, named by the column as the
// file spells it (the repair renames every spelling to "R_"), wherever the file parts its words
// with tabs; spectra whose every value is a colour's load.
TEST(Target, SpectralValuesNoColourCanHaveAreNamedByTheFilesColumn)
{
    // remissions of three sets at 400 .. 700 nm in columns prefix + wavelength, the second set's
    // value at the wavelength bad given as text
    const auto spectra = [](const QString& prefix, int bad, const QString& text) {
        QStringList columns{"SAMPLE_ID"}, rows;
        for (int nm = 400; nm <= 700; nm += 10) columns << prefix + QString::number(nm);
        for (int set = 1; set <= 3; ++set) {
            QString row = QString::number(set);
            for (int nm = 400; nm <= 700; nm += 10) row += " " + (set == 2 && nm == bad ? text : QStringLiteral("40"));
            rows << row;
        }
        return cgatsText(columns, rows);
    };
    const struct
    {
        QString reference;
        const char* column;
        const char* text;
    } cases[] = {
        {spectra("R_", 410, "abc"), "R_410", "abc"},
        {spectra("SPECTRAL_", 410, "abc"), "SPECTRAL_410", "abc"},
        {spectra("SPECTRAL_", 440, "nan"), "SPECTRAL_440", "nan"},
        {spectra("nm", 700, "inf"), "nm700", "inf"},
        {spectra("nm_", 400, "\"\""), "nm_400", ""},
        {spectra("SPECTRUM_", 550, "1e39"), "SPECTRUM_550", "1e39"},
        {spectra("NM_", 410, "x"), "NM_410", "x"},
        {spectra("SPECTRAL_", 410, "abc").replace(' ', '\t'), "SPECTRAL_410", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Target t;
        ASSERT_EQ(loadTarget(t, c.reference, definitionText(3), 1, 3), Target::kValueNotANumber);
        EXPECT_EQ(t.valueFault().set, 2);
        EXPECT_EQ(t.valueFault().sample, "2");
        EXPECT_EQ(t.valueFault().column, c.column);
        EXPECT_EQ(t.valueFault().text, c.text);
        EXPECT_FALSE(t.hasSpectralReference());
    }
    Target t;
    ASSERT_EQ(loadTarget(t, spectra("SPECTRAL_", 410, "40"), definitionText(3), 1, 3), 0);
    EXPECT_TRUE(t.hasSpectralReference());
}

TEST(Target, IgnoredPatchesAndTheSetCount)
{
    QStringList controls;
    for (int i = 0; i < 24; ++i) controls << (i == 3 || i == 10 ? "I" : "N");
    QStringList defRows;
    for (int i = 0; i < 24; ++i) defRows << QStringLiteral("%1 A%1 %2").arg(i + 1).arg(controls[i]);
    const QString def = cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "CONTROL"}, defRows);

    Target t;
    EXPECT_EQ(loadTarget(t, labReferenceText(22), def, 4, 6), 0);
    EXPECT_EQ(t.definitionLines(), 22);
    ASSERT_NE(t.patch(23u), nullptr);
    EXPECT_EQ(t.patch(24u), nullptr);
    // Ignored patches take no reference set: patch 4 reads set 3, the last patch set 21.
    EXPECT_EQ(t.patch(3u)->type(), PatchIF::PatchIgnored);
    EXPECT_EQ(t.patch(3u)->lab(0), 0.0);
    EXPECT_NEAR(t.patch(4u)->lab(0), 13.0, 1e-5);
    EXPECT_NEAR(t.patch(23u)->lab(0), 31.0, 1e-5);

    Target u;
    EXPECT_EQ(loadTarget(u, labReferenceText(24), def, 4, 6), 9);
    EXPECT_EQ(u.rows(), 0);
    EXPECT_EQ(u.columns(), 0);
}

TEST(Target, ControlCodeTable)
{
    struct Case
    {
        const char* control;
        PatchIF::PatchType type;
        PatchIF::PrimaryType primary;
    };
    const Case cases[] = {
        {"I", PatchIF::PatchIgnored, PatchIF::PrimaryNone},
        {"N", PatchIF::PatchNormal, PatchIF::PrimaryNone},
        {"LC", PatchIF::PatchLightnessControl, PatchIF::PrimaryNone},
        {"BK", PatchIF::PatchBlack, PatchIF::PrimaryNone},
        {"GB", PatchIF::PatchGreyBalance, PatchIF::PrimaryNone},
        {"GBW", PatchIF::PatchGreyBalance, PatchIF::PrimaryWhite},
        {"PC", PatchIF::PatchNormal, PatchIF::PrimaryCyan},
        {"PM", PatchIF::PatchNormal, PatchIF::PrimaryMagenta},
        {"PY", PatchIF::PatchNormal, PatchIF::PrimaryYellow},
        {"PK", PatchIF::PatchNormal, PatchIF::PrimaryBlack},
        {"PR", PatchIF::PatchNormal, PatchIF::PrimaryRed},
        {"PG", PatchIF::PatchNormal, PatchIF::PrimaryGreen},
        {"PB", PatchIF::PatchNormal, PatchIF::PrimaryBlue},
        {"X", PatchIF::PatchNormal, PatchIF::PrimaryNone},
        {"gb", PatchIF::PatchNormal, PatchIF::PrimaryNone},
        {"gbw", PatchIF::PatchNormal, PatchIF::PrimaryNone},
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    QStringList controls;
    for (const Case& c : cases) controls << QLatin1String(c.control);
    Target t;
    // Every code but "I" takes a reference set, the unknown ones ("X", "gb") included.
    ASSERT_EQ(loadTarget(t, labReferenceText(n - 1), definitionText(n, controls), 1, n), 0);
    EXPECT_EQ(t.definitionLines(), n - 1);
    int set = 0;
    for (int i = 0; i < n; ++i) {
        const PatchIF* p = t.patch(unsigned(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->control(), QLatin1String(cases[i].control)) << cases[i].control;
        EXPECT_EQ(p->type(), cases[i].type) << cases[i].control;
        EXPECT_EQ(p->primary(), cases[i].primary) << cases[i].control;
        if (cases[i].type == PatchIF::PatchIgnored) continue;
        EXPECT_NEAR(p->lab(0), 10.0 + set, 1e-5) << cases[i].control;
        ++set;
    }
}

TEST(Target, DefinitionWithoutControlColumnLoads)
{
    const QString def = cgatsText({"SAMPLE_ID", "SAMPLE_LOC"}, {"1 A1", "2 A2", "3 A3"});
    Target t;
    ASSERT_EQ(loadTarget(t, labReferenceText(3), def, 1, 3), 0);
    EXPECT_EQ(t.definitionLines(), 3);
    EXPECT_EQ(t.patch(2u)->control(), QStringLiteral("N"));
    EXPECT_NEAR(t.patch(2u)->lab(0), 12.0, 1e-5);
}

TEST(Target, DeviceValuesAndNames)
{
    const QString def = cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "CONTROL", "RGB_R", "RGB_G", "RGB_B"},
                                  {"1 \"\" N 254.6 -3 300", "2 B7 N 0.49 0.5 127.5", QString::fromLatin1("3 Feld_\xe4 N 1 2 3")});
    Target t;
    ASSERT_EQ(loadTarget(t, labReferenceText(3), def, 1, 3), 0);
    EXPECT_EQ(t.patch(0u)->devColor(0), 255);
    EXPECT_EQ(t.patch(0u)->devColor(1), 0);
    EXPECT_EQ(t.patch(0u)->devColor(2), 255);
    EXPECT_EQ(t.patch(1u)->devColor(0), 0);
    EXPECT_EQ(t.patch(1u)->devColor(1), 1);
    EXPECT_EQ(t.patch(1u)->devColor(2), 128);
    // An empty SAMPLE_LOC names the patch by its SAMPLE_ID; a Latin-1 name keeps its letters.
    EXPECT_EQ(t.patch(0u)->name(), QStringLiteral("1"));
    EXPECT_EQ(t.patch(1u)->name(), QStringLiteral("B7"));
    EXPECT_EQ(t.patch(2u)->name(), QString::fromLatin1("Feld_\xe4"));

    // Without RGB_B in set 0 no patch gets device values.
    const QString partial = cgatsText({"SAMPLE_ID", "CONTROL", "RGB_R", "RGB_G"}, {"1 N 10 20", "2 N 30 40"});
    Target u;
    ASSERT_EQ(loadTarget(u, labReferenceText(2), partial, 1, 2), 0);
    EXPECT_EQ(u.patch(0u)->devColor(0), 0);
}

TEST(Target, XyzWinsOverLabAndSpectraOverBoth)
{
    const QString def = definitionText(2);
    const QString both = cgatsText({"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B", "XYZ_X", "XYZ_Y", "XYZ_Z"},
                                   {"1 50 0 0 20 30 40", "2 60 0 0 10 20 30"});
    Target t;
    ASSERT_EQ(loadTarget(t, both, def, 1, 2), 0);
    EXPECT_NEAR(t.patch(0u)->xyz(0), 20.0, 1e-5);
    EXPECT_NEAR(t.patch(1u)->xyz(2), 30.0, 1e-5);

    QStringList columns = {"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"};
    for (int w = 380; w <= 730; w += 10) columns << QStringLiteral("SPECTRAL_%1").arg(w);
    QStringList rows;
    for (int i = 0; i < 2; ++i) {
        QString row = QStringLiteral("%1 1 2 3").arg(i + 1);
        for (int w = 380; w <= 730; w += 10) row += QStringLiteral(" 0.5");
        rows << row;
    }
    Target u;
    ASSERT_EQ(loadTarget(u, cgatsText(columns, rows), def, 1, 2), 0);
    ASSERT_TRUE(u.patch(0u)->hasSpectrum());
    EXPECT_NEAR(u.patch(0u)->lab(0), 76.07, 0.02);
}

// The same value everywhere.
QString flatSpectralText(const QString& prefix, const std::vector<int>& wavelengths, double value, int patches)
{
    return spectralText(prefix, wavelengths, patches, [value](int, int) { return value; });
}

TEST(Target, SpectralRanges)
{
    const QString def = definitionText(3);
    struct Case
    {
        const char* what;
        QString text;
        int code;
        int spMin, spMax, spInc; // after the load; 0 for no colour
        double sample;           // the resampled spectrum's first sample
    };
    const Case cases[] = {
        {"10 nm", flatSpectralText("R_", range(380, 730, 10), 0.4, 3), 0, 400, 700, 10, 0.4},
        {"5 nm read at 10 nm", flatSpectralText("nm_", range(380, 730, 5), 0.4, 3), 0, 400, 700, 10, 0.4},
        {"405 nm start", flatSpectralText("R_", range(405, 705, 10), 0.4, 3), 10, 0, 0, 0, 0.0},
        {"one wavelength", flatSpectralText("R_", {550}, 0.4, 3), 10, 0, 0, 0, 0.0},
        {"gap at 550 nm", flatSpectralText("R_", {380, 390, 400, 410, 420, 430, 440, 450, 460, 470, 480, 490, 500, 510, 520,
                                              530, 540, 560, 570, 580, 590, 600},
                                       0.4, 3),
         10, 0, 0, 0, 0.0},
        {"percent", flatSpectralText("SPECTRAL_", range(400, 700, 10), 40.0, 3), 0, 400, 700, 10, 0.4},
        {"exactly 3.0 is no percentage", flatSpectralText("R_", range(400, 700, 10), 3.0, 3), 0, 400, 700, 10, 3.0},
        {"20 nm from 380", flatSpectralText("R_", range(380, 780, 20), 0.4, 3), 0, 400, 700, 10, 0.4},
    };
    for (const Case& c : cases) {
        Target t;
        EXPECT_EQ(loadTarget(t, c.text, def, 1, 3), c.code) << c.what;
        for (unsigned i = 0; i < 3; ++i) {
            const PatchIF* p = t.patch(i);
            ASSERT_NE(p, nullptr) << c.what;
            EXPECT_EQ(p->spMin(), c.spMin) << c.what;
            EXPECT_EQ(p->spMax(), c.spMax) << c.what;
            EXPECT_EQ(p->spInc(), c.spInc) << c.what;
            if (p->hasSpectrum()) {
                EXPECT_NEAR(p->spectrum()->samples()[0], c.sample, 1e-5) << c.what;
            }
        }
    }
}

TEST(Target, UnsettledRangeChangesNoPatch)
{
    const QString def = definitionText(2);
    Target t;
    ASSERT_EQ(loadTarget(t, labReferenceText(2), def, 1, 2), 0);
    EXPECT_EQ(t.loadReferenceFromISO12642(flatSpectralText("R_", range(405, 705, 10), 0.4, 2), 2), 10);
    EXPECT_NEAR(t.patch(0u)->lab(0), 10.0, 1e-5);
    EXPECT_NEAR(t.patch(1u)->lab(0), 11.0, 1e-5);
}

TEST(Target, SpectrumBlockGivesTheRange)
{
    // The maker's dialect states the range; its columns must all be there.
    QString text = flatSpectralText("R_", range(380, 730, 10), 0.25, 2);
    text.replace(QStringLiteral("ORIGINATOR"),
                 QStringLiteral("BEGIN_SPECTRUM\nSPECTRUM_START 380\nSPECTRUM_END 730\nSPECTRUM_INC 10\nEND_SPECTRUM\nORIGINATOR"));
    Target t;
    ASSERT_EQ(loadTarget(t, text, definitionText(2), 1, 2), 0);
    EXPECT_EQ(t.patch(1u)->spMin(), 400);
    EXPECT_NEAR(t.patch(1u)->xyz(1), 25.0, 0.02);
}

struct SpectralReference
{
    std::string name;
    double argyll[3];   // spec2cie
    double integral[3]; // 1 nm integral of the CIE tables
    std::vector<double> percent;
};

std::vector<SpectralReference> spectralReference()
{
    std::vector<SpectralReference> out;
    std::ifstream in(VX_TEST_DATA_DIR "/spectral_reference_d50_2.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        SpectralReference r;
        fields >> r.name >> r.argyll[0] >> r.argyll[1] >> r.argyll[2] >> r.integral[0] >> r.integral[1] >> r.integral[2];
        double v;
        while (fields >> v) r.percent.push_back(v);
        out.push_back(r);
    }
    return out;
}

// spec2cie samples the colour-matching functions at the data's 10 nm wavelengths; the program's
// colour science weights them over each 10 nm band, like an integral at 1 nm. The two methods
// differ by up to 0.26 for these spectra, so spec2cie is met within 0.3 and the 1 nm integral
// within 0.1. A spectrum read one column off (10 nm shifted) misses both by several units.
TEST(Target, SpectraGiveTheLabOfSpec2cie)
{
    const std::vector<SpectralReference> ref = spectralReference();
    ASSERT_EQ(ref.size(), 8u);
    const int n = int(ref.size());
    struct Style
    {
        const char* prefix;
        double scale; // 1: percent, 0.01: fractions
    };
    for (const Style& style : {Style{"R_", 1.0}, Style{"SPECTRAL_", 0.01}, Style{"nm_", 1.0}}) {
        QStringList columns = {"SAMPLE_ID"};
        for (int w = 380; w <= 730; w += 10) columns << QLatin1String(style.prefix) + QString::number(w);
        QStringList rows;
        for (const SpectralReference& r : ref) {
            ASSERT_EQ(r.percent.size(), 36u) << r.name;
            QString row = QString::fromStdString(r.name);
            for (double v : r.percent) row += QLatin1Char(' ') + QString::number(v * style.scale, 'f', 6);
            rows << row;
        }
        Target t;
        ASSERT_EQ(loadTarget(t, cgatsText(columns, rows), definitionText(n), 1, n), 0) << style.prefix;
        for (int i = 0; i < n; ++i) {
            const PatchIF* p = t.patch(unsigned(i));
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(p->lab(k), ref[size_t(i)].argyll[k], 0.3) << ref[size_t(i)].name << " " << style.prefix;
                EXPECT_NEAR(p->lab(k), ref[size_t(i)].integral[k], 0.1) << ref[size_t(i)].name << " " << style.prefix;
            }
            EXPECT_EQ(p->spMin(), 400);
            EXPECT_EQ(p->spMax(), 700);
            // The stored spectrum is the fraction, sampled at 400 nm = the fixture's third value.
            EXPECT_NEAR(p->spectrum()->samples()[0], ref[size_t(i)].percent[2] / 100.0, 1e-6);
        }
    }
}

TEST(Target, ColorCheckerReferenceAsLittleCmsReadsIt)
{
    const std::string path = std::string(kArgyllRef) + "/ColorChecker.cie";
    if (!exists(path)) GTEST_SKIP() << path << " missing (Debian package argyll-ref)";
    std::unique_ptr<void, It8Deleter> it8(cmsIT8LoadFromFile(nullptr, path.c_str()));
    ASSERT_TRUE(it8);
    const int sets = int(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"));
    ASSERT_EQ(sets, 24);

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString reference = QString::fromLatin1(file.readAll());
    Target t;
    ASSERT_EQ(loadTarget(t, reference, definitionText(24), 4, 6), 0) << t.parseError().toStdString();
    for (int row = 0; row < sets; ++row) {
        const char* id = cmsIT8GetDataRowCol(it8.get(), row, 0);
        const PatchIF* p = t.patch(unsigned(row % 6), unsigned(row / 6));
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->lab(0), cmsIT8GetDataDbl(it8.get(), id, "LAB_L"), 1e-4) << id;
        EXPECT_NEAR(p->lab(1), cmsIT8GetDataDbl(it8.get(), id, "LAB_A"), 1e-4) << id;
        EXPECT_NEAR(p->lab(2), cmsIT8GetDataDbl(it8.get(), id, "LAB_B"), 1e-4) << id;
    }
}

TEST(Target, CopiesSharePatchesAndOutliveTheOriginal)
{
    const QString reference = spectralText("R_", range(380, 730, 10), 4, [](int i, int) { return 0.1 * (i + 1); });
    auto original = std::make_unique<Target>();
    ASSERT_EQ(loadTarget(*original, reference, definitionText(4), 2, 2), 0);
    original->setNumInputChannels(3);
    original->setNeutralizeFactor(1, 1.5);

    Target copy(*original);
    Target assigned;
    assigned = *original;
    original->patch(1u, 1u)->setNumInputChannels(3);
    original->patch(1u, 1u)->setSampledColor(2, 4242.0);
    EXPECT_EQ(copy.patch(1u, 1u)->sampledColor(2), 4242.0);
    EXPECT_EQ(assigned.patch(1u, 1u)->sampledColor(2), 4242.0);
    // Factors are copied, not shared.
    original->setNeutralizeFactor(1, 2.0);
    EXPECT_EQ(copy.neutralizeFactor(1), 1.5);

    original.reset();
    ASSERT_NE(copy.patch(3u), nullptr);
    EXPECT_EQ(copy.patch(1u, 1u)->sampledColor(2), 4242.0);
    // The spectral colours still reach the context of their load.
    copy.patch(3u)->scaleSpect(2.0);
    EXPECT_NEAR(copy.patch(3u)->xyz(1), 80.0, 0.05);
    csContext tenDegree;
    tenDegree.setObserver(csContext::CIE1964_10);
    copy.patch(3u)->setContext(&tenDegree);
    copy.patch(3u)->setContext(nullptr);
    EXPECT_NEAR(copy.patch(3u)->xyz(1), 80.0, 0.05);

    // A new definition load drops the shared list of that target only.
    ASSERT_EQ(loadTarget(assigned, labReferenceText(2), definitionText(2), 1, 2), 0);
    EXPECT_NE(copy.patch(3u), nullptr);
    EXPECT_EQ(assigned.patch(3u), nullptr);
}

TEST(Target, PatchByColumnAndRow)
{
    Target t;
    ASSERT_EQ(loadTarget(t, labReferenceText(6), definitionText(6), 2, 3), 0);
    EXPECT_EQ(t.patch(2u, 1u), t.patch(5u));
    EXPECT_EQ(t.patch(0u, 2u), nullptr);
    EXPECT_EQ(t.patch(6u, 0u), nullptr);
    EXPECT_EQ(t.patch(0u, 0x80000000u), nullptr);
    EXPECT_EQ(t.patch(0xFFFFFFFFu, 0u), nullptr);
}

TEST(Target, NeutralizeAndScaleFactors)
{
    Target t;
    t.setNumInputChannels(3);
    EXPECT_FALSE(t.hasNeutralizeFactors(3));
    EXPECT_TRUE(t.hasNeutralizeFactors(0));
    t.setNeutralizeFactor(0, 1.1);
    t.setNeutralizeFactor(1, 0.9);
    t.setNeutralizeFactor(2, 1.2);
    t.setNeutralizeFactor(5, 7.0);
    EXPECT_TRUE(t.hasNeutralizeFactors(3));
    EXPECT_FALSE(t.hasNeutralizeFactors(4));
    EXPECT_EQ(t.neutralizeFactor(5), 0.0);
    EXPECT_EQ(t.neutralizeFactor(2), 1.2);
    t.setNumInputChannels(4);
    EXPECT_EQ(t.neutralizeFactor(2), 1.2);
    EXPECT_FALSE(t.hasNeutralizeFactors(4));
    t.resetNeutralizeFactors();
    EXPECT_FALSE(t.hasNeutralizeFactors(1));
    EXPECT_EQ(t.neutralizeFactor(0), 0.0);

    t.setScaleRGBFactor(1.7);
    EXPECT_EQ(t.scaleRGBFactor(), 1.7);
    t.resetScaleRGBFactor();
    EXPECT_EQ(t.scaleRGBFactor(), 1.0);
}

// The natural cubic spline through (0, 0), (x1, y1), (100, 100), derived by hand: with both end
// second derivatives 0 the middle one is M = 3 ((100 - y1) / h1 - y1 / h0) / (h0 + h1), and on
// each interval S(x) = M (x - xa)^3 / (6 h) + ... in the usual form below.
double handSpline(double x)
{
    const double x1 = 49.80392, y1 = 58.82353;
    const double h0 = x1, h1 = 100.0 - x1;
    const double M = 3.0 * ((100.0 - y1) / h1 - y1 / h0) / (h0 + h1);
    if (x <= x1) return M * std::pow(x, 3) / (6 * h0) + (y1 / h0 - M * h0 / 6) * x;
    return M * std::pow(100.0 - x, 3) / (6 * h1) + (y1 / h1 - M * h1 / 6) * (100.0 - x) + (100.0 / h1) * (x - x1);
}

TEST(Target, AcrCorrectLightness)
{
    const QString ref = cgatsText({"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"},
                                  {"1 49.80392 3 -4", "2 0 0 0", "3 100 0 0", "4 25 10 10", "5 75 -5 20", "6 0 0 0"});
    const QString def = definitionText(7, {"N", "N", "N", "N", "N", "N", "I"});
    Target t;
    ASSERT_EQ(loadTarget(t, ref, def, 1, 7), 0);
    t.ACRCorrectLightness();
    EXPECT_NEAR(t.patch(0u)->lab(0), 58.82353, 1e-3);
    EXPECT_NEAR(t.patch(0u)->lab(1), 3.0, 1e-5);
    EXPECT_NEAR(t.patch(0u)->lab(2), -4.0, 1e-5);
    EXPECT_EQ(t.patch(1u)->lab(0), 0.0); // all 0: left alone
    EXPECT_NEAR(t.patch(2u)->lab(0), 100.0, 1e-3);
    EXPECT_NEAR(t.patch(3u)->lab(0), handSpline(25.0), 1e-3);
    EXPECT_NEAR(t.patch(4u)->lab(0), handSpline(75.0), 1e-3);
    EXPECT_GT(handSpline(25.0), 25.0);

    // XYZ colours stay XYZ colours, with the corrected lightness.
    Target x;
    ASSERT_EQ(loadTarget(x, cgatsText({"SAMPLE_ID", "XYZ_X", "XYZ_Y", "XYZ_Z"}, {"1 17.8 18.42 15.2"}), definitionText(1), 1, 1), 0);
    const double before = x.patch(0u)->lab(0);
    x.ACRCorrectLightness();
    EXPECT_NEAR(x.patch(0u)->lab(0), handSpline(before), 2e-3);
}

TEST(Target, AcrTurnsSpectraIntoLab)
{
    Target t;
    ASSERT_EQ(loadTarget(t, flatSpectralText("R_", range(380, 730, 10), 0.18, 1), definitionText(1), 1, 1), 0);
    ASSERT_TRUE(t.patch(0u)->hasSpectrum());
    const double L = t.patch(0u)->lab(0);
    t.ACRCorrectLightness();
    EXPECT_FALSE(t.patch(0u)->hasSpectrum());
    EXPECT_NEAR(t.patch(0u)->lab(0), handSpline(L), 1e-3);
}

// The lift follows the profile type a run uses, chosen any number of times either way: it lifts the
// reference as loaded once at most, and the way back gives the loaded reference, spectra and all.
// A copy shares the lift with the patches; a new load is the reference as loaded.
TEST(Target, LiftAndBackNeverLiftTwice)
{
    Target t;
    const QString ref = cgatsText({"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"}, {"1 25 10 10", "2 75 -5 20"});
    ASSERT_EQ(loadTarget(t, ref, definitionText(2), 1, 2), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        t.setLightnessLifted(true);
        t.setLightnessLifted(true);
        EXPECT_TRUE(t.lightnessLifted());
        EXPECT_NEAR(t.patch(0u)->lab(0), handSpline(25.0), 1e-3);
        EXPECT_NEAR(t.patch(1u)->lab(0), handSpline(75.0), 1e-3);
        EXPECT_NEAR(t.patch(1u)->lab(2), 20.0, 1e-5);
        t.setLightnessLifted(false);
        t.setLightnessLifted(false);
        EXPECT_FALSE(t.lightnessLifted());
        EXPECT_NEAR(t.patch(0u)->lab(0), 25.0, 1e-4);
        EXPECT_NEAR(t.patch(1u)->lab(0), 75.0, 1e-4);
    }
    // A copy holds the same patches, lifted or not.
    t.setLightnessLifted(true);
    Target copy(t);
    copy.setLightnessLifted(true);
    EXPECT_NEAR(t.patch(0u)->lab(0), handSpline(25.0), 1e-3);
    copy.setLightnessLifted(false);
    EXPECT_FALSE(t.lightnessLifted());
    EXPECT_NEAR(t.patch(0u)->lab(0), 25.0, 1e-4);

    t.setLightnessLifted(true);
    ASSERT_EQ(t.loadReferenceFromISO12642(ref, 2), 0);
    EXPECT_FALSE(t.lightnessLifted());
    EXPECT_NEAR(t.patch(0u)->lab(0), 25.0, 1e-4);

    Target s;
    ASSERT_EQ(loadTarget(s, flatSpectralText("R_", range(380, 730, 10), 0.18, 1), definitionText(1), 1, 1), 0);
    const double L = s.patch(0u)->lab(0);
    s.setLightnessLifted(true);
    EXPECT_FALSE(s.patch(0u)->hasSpectrum());
    EXPECT_TRUE(s.hasSpectralReference()) << "as loaded, the reference is spectral";
    EXPECT_NEAR(s.patch(0u)->lab(0), handSpline(L), 1e-3);
    s.setLightnessLifted(false);
    ASSERT_TRUE(s.patch(0u)->hasSpectrum());
    EXPECT_NEAR(s.patch(0u)->spectrum()->samples()[0], 0.18, 1e-6);
    EXPECT_NEAR(s.patch(0u)->lab(0), L, 1e-4);
}

TEST(Target, RepairedTextIsCachedPerText)
{
    Target t;
    const QString ref = labReferenceText(3);
    const QByteArray once = t.cgats_max_korrigieren_proxy(ref);
    EXPECT_FALSE(once.isEmpty());
    EXPECT_EQ(t.cgats_max_korrigieren_proxy(ref), once);
    // The repaired text reaches the parser as Latin-1 bytes.
    const QString latin = cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "LAB_L", "LAB_A", "LAB_B"}, {QString::fromLatin1("1 Gr\xfcn 50 1 2")});
    EXPECT_TRUE(t.cgats_max_korrigieren_proxy(latin).contains("Gr\xfcn"));
}

} // namespace
