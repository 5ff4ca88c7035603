// The measurement files of a profiling run (Target::saveForProfile): their exact text, the
// corrections of the device values in their order, the set count across several targets, and
// that both files read back in LittleCMS's cmsIT8LoadFromFile and in the profile computation's
// own reader (CollectTheData) with the values written.
#include <gtest/gtest.h>
#include <lcms2.h>

#include "LcmsIt8.h"

#include "Patch.h"
#include "TargetTestSupport.h"
#include "vx_test_env.h"

#include "ColorScience/CIEColor.h"
#include "ColorScience/qmrk_BezierLut.h"
#include "ColorScience/qmrk_Spline1.h"
#include "patchdata/CgatsDataReader.h"
#include "patchdata/CollectData.h"
#include "patchdata/WhitePatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A loaded target of rows x columns patches with Lab reference data and the given codes; every
// patch sampled with `channels` channels, value (i + 1) * 257 * (c + 1) for patch i, channel c.
std::unique_ptr<Target> sampledTarget(int rows, int columns, unsigned channels, const QStringList& controls = {"N"})
{
    // The helper loads and samples in one go. Its checks are EXPECTs, so a failed load is reported
    // but the target is still returned, because ASSERT cannot be used in a function that returns a
    // value.
    auto t = std::make_unique<Target>();
    const int n = rows * columns;
    int counted = 0;
    for (int i = 0; i < n; ++i) counted += controls.at(i % controls.size()) != QLatin1String("I");
    EXPECT_EQ(loadTarget(*t, labReferenceText(counted), definitionText(n, controls), rows, columns), 0);
    // With 0 channels the loop is skipped and the patches stay unsampled, which the tests of
    // missing data rely on.
    for (int i = 0; i < n && channels > 0; ++i) {
        PatchIF* p = t->patch(unsigned(i));
        p->setNumInputChannels(channels);
        // The factor 257 is 65535 / 255, so the files show plain products: patch 1, channel 2
        // holds 2 * 257 * 3 = 1542 and is written as 6.00. The fmod keeps larger targets inside
        // the 16-bit range.
        for (unsigned c = 0; c < channels; ++c) p->setSampledColor(int(c), std::fmod((i + 1) * 257.0 * (c + 1), 65535.0));
    }
    return t;
}

// Holds the arguments of a whole profiling run with neutral defaults, so that a test sets only
// what it is about. One object has to serve all targets of a job, since the set number and the
// file positions left by one call are the input of the next.
struct ProfileRun
{
    QString reference = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/run.cie");
    QString device = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/run.pix");
    // Running state of the job: setNumber counts the sets written so far and also gives the next
    // SAMPLE_ID, so it must start at 0 and stay untouched between calls.
    unsigned long setNumber = 0, referencePos = 0, devicePos = 0;
    bool dataError = false;
    csContext::Observer observer = csContext::CIE1931_2;
    csContext::Illuminant illuminant = csContext::D50;
    QString illuminantPath;
    bool neutralize = false;
    const qmrk_BezierLut* table = nullptr;
    const qmrk_Spline1* spline = nullptr;
    // A gamma of 1.0 and a scale target of 0.0 leave the values unchanged, as do the null table
    // and spline above.
    double gamma = 1.0;
    double scaleTarget = 0.0;
    bool noSpectra = false;

    bool save(Target& t, bool first, bool last)
    {
        return t.saveForProfile(reference, device, first, last, setNumber, referencePos, devicePos, observer, illuminant,
                                illuminantPath, dataError, neutralize, table, spline, gamma, scaleTarget, noSpectra);
    }
};

// The data lines of a file, each split at its tabs (the empty field after the last tab dropped).
std::vector<QList<QByteArray>> dataLines(const QString& path)
{
    // Works on the raw bytes without any CGATS parser, so padding and tabs stay visible to the
    // tests. Field 0 is SAMPLE_ID, field 1 CONTROL, and the values start at field 2.
    const QList<QByteArray> lines = vxReadFile(path).split('\n');
    std::vector<QList<QByteArray>> out;
    bool inData = false;
    for (const QByteArray& line : lines) {
        if (line == "BEGIN_DATA") {
            inData = true;
            continue;
        }
        // The comparison is with the whole line, so END_DATA_FORMAT does not match. A file that is
        // not finished yet is simply read to its end.
        if (line == "END_DATA") break;
        if (!inData || line.isEmpty()) continue;
        QList<QByteArray> fields = line.split('\t');
        // Splitting "0\tN\t" gives three fields, the last of them empty. It is checked and then
        // removed, so that the size of the list equals the number of columns.
        EXPECT_TRUE(fields.last().isEmpty()) << "every field is followed by a tab: " << line.constData();
        fields.removeLast();
        out.push_back(fields);
    }
    return out;
}

// A single target is both the first and the last of its job, so one call writes headers, data and
// END_DATA. The whole text is compared, which makes any change of spacing, order or header wording
// fail here.
TEST(MeasurementFiles, HeadersOfTheFirstCall)
{
    auto t = sampledTarget(2, 3, 3);
    ProfileRun run;
    ASSERT_TRUE(run.save(*t, true, true));
    EXPECT_FALSE(run.dataError);
    // Values are padded to six characters with two decimals, and the set count to six characters
    // as well. The a* of patch 5 is -5 + 5 = 0; its expected text carries a minus sign, as printf
    // gives a zero or tiny value below zero.
    EXPECT_EQ(vxReadFile(run.reference).toStdString(),
              std::string("IS12642\nDESCRIPTOR\t\"Quellmarke vexa\"\nMATERIAL\t\"Quellmarke vexa\"\n"
                         "MANUFACTURER\t\"Quellmarke vexa\"\nILLUMINANT\t\"CIE_D50\"\nOBSERVER\t\"2\"\n"
                         "CREATED\t\"xxx\"\nPROD_DATE\t\"xxx\"\nSERIAL\t\"Quellmarke vexa\"\nNUMBER_OF_FIELDS\t5\n"
                         "BEGIN_DATA_FORMAT\nSAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\n"
                         "NUMBER_OF_SETS\t     6\nBEGIN_DATA\n"
                         "0\tN\t 10.00\t -5.00\t-20.00\t\n1\tN\t 11.00\t -4.00\t-18.00\t\n"
                         "2\tN\t 12.00\t -3.00\t-16.00\t\n3\tN\t 13.00\t -2.00\t-14.00\t\n"
                         "4\tN\t 14.00\t -1.00\t-12.00\t\n5\tN\t 15.00\t -0.00\t-10.00\t\nEND_DATA\n"));
    // The device file has no illuminant or observer, but announces its two extra columns by
    // KEYWORD. Its six fields are the ID, the code, three channels and the clipped share; the
    // share has four decimals where the channels have two.
    EXPECT_EQ(vxReadFile(run.device).toStdString(),
              std::string("IS12642\nDESCRIPTOR\t\"Quellmarke vexa\"\nMATERIAL\t\"Quellmarke vexa\"\n"
                         "MANUFACTURER\t\"Quellmarke vexa\"\nCREATED\t\"xxx\"\nPROD_DATE\t\"xxx\"\n"
                         "SERIAL\t\"Quellmarke vexa\"\nKEYWORD\t\"CONTROL\"\nKEYWORD\t\"RAW_CLIPPED\"\n"
                         "NUMBER_OF_FIELDS\t6\n"
                         "BEGIN_DATA_FORMAT\nSAMPLE_ID\tCONTROL\tRGB_R\tRGB_G\tRGB_B\tRAW_CLIPPED\nEND_DATA_FORMAT\n"
                         "NUMBER_OF_SETS\t     6\nBEGIN_DATA\n"
                         "0\tN\t  1.00\t  2.00\t  3.00\t0.0000\t\n1\tN\t  2.00\t  4.00\t  6.00\t0.0000\t\n"
                         "2\tN\t  3.00\t  6.00\t  9.00\t0.0000\t\n3\tN\t  4.00\t  8.00\t 12.00\t0.0000\t\n"
                         "4\tN\t  5.00\t 10.00\t 15.00\t0.0000\t\n5\tN\t  6.00\t 12.00\t 18.00\t0.0000\t\n"
                         "END_DATA\n"));
}

// Each patch's share of pixels at the raw white level goes with its device values, that of its most
// clipped channel, in both targets of a job of two; the profile run's reader marks a patch clipped
// from a share of one in a hundred on, and leaves a patch whose pixels never reach the level
// (however near its mean comes) unmarked.
TEST(MeasurementFiles, EachPatchCarriesItsShareOfPixelsAtTheRawWhiteLevel)
{
    auto first = sampledTarget(1, 3, 3), second = sampledTarget(1, 2, 3);
    const struct
    {
        Target* target;
        unsigned patch;
        int channel;
        // Patch 1 of the first target gets two shares, 0.25 and 0.5, to show that the larger one
        // is written. The last two rows lie on either side of one in a hundred: 0.004 stays
        // unmarked, 0.01 is exactly on the line and counts as clipped.
        double share;
    } clipped[] = {{first.get(), 0, 1, 1.0}, {first.get(), 1, 0, 0.25}, {first.get(), 1, 2, 0.5},
                   {first.get(), 2, 1, 0.004}, {second.get(), 1, 1, 0.01}};
    for (const auto& c : clipped) c.target->patch(c.patch)->setSampledClipped(c.channel, c.share);
    // The white level's neighbour without a pixel at it.
    second->patch(0u)->setSampledColor(1, 0.98 * 65535.0);
    ProfileRun run;
    ASSERT_TRUE(run.save(*first, true, false));
    ASSERT_TRUE(run.save(*second, false, true));
    EXPECT_FALSE(run.dataError);
    const auto lines = dataLines(run.device);
    ASSERT_EQ(lines.size(), 5u);
    const char* const shares[] = {"1.0000", "0.5000", "0.0040", "0.0000", "0.0100"};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(lines[i].size(), 6) << i;
        EXPECT_EQ(lines[i][5].trimmed(), QByteArray(shares[i])) << i;
    }
    CollectData data;
    // The reader takes the address of a pointer to the result, hence the extra variable beside the
    // object on the stack.
    CollectData* set = &data;
    std::string message;
    ASSERT_EQ(CollectTheData(run.device.toLocal8Bit().constData(), &set, &message), kPDNoErr) << message;
    ASSERT_EQ(data.count, 5);
    EXPECT_EQ(data.channels, 3) << "the share is no device channel";
    const bool marked[] = {true, true, false, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((data.colors[i].flags & G_COLOR::cFlagRawClipped) != 0, marked[i]) << i;
}

// The fit reads a patch's share from the file, to four decimals; the quality view holds the
// share itself (vx_isRawClipped). Both call a patch clipped on the same side of the line of one in
// a hundred: 2 of 201 pixels (0.00995) are not clipped for either, though the share rounds to 0.0100.
TEST(MeasurementFiles, TheFileTellsTheOneInAHundredLineAsTheShareItself)
{
    // The fourth decimal is cut, not rounded. 2 / 201 = 0.00995 would round up to 0.0100 and cross
    // the line in the file alone, so 0.0099 is expected. 101 / 10000 checks the other side:
    // cutting must not cost an exact value its last digit.
    const struct
    {
        double share;
        const char* written;
    } cases[] = {{2.0 / 201.0, "0.0099"}, {2.0 / 200.0, "0.0100"}, {3.0 / 301.0, "0.0099"},
                 {101.0 / 10000.0, "0.0101"}, {0.00999999, "0.0099"}, {0.019999, "0.0199"}, {1.0, "1.0000"},
                 {0.0, "0.0000"}};
    const int n = int(sizeof cases / sizeof cases[0]);
    auto target = sampledTarget(1, n, 3);
    // One patch for each case, so line i of the file belongs to case i.
    for (int i = 0; i < n; ++i) target->patch(unsigned(i))->setSampledClipped(1, cases[i].share);
    ProfileRun run;
    ASSERT_TRUE(run.save(*target, true, true));
    const auto lines = dataLines(run.device);
    ASSERT_EQ(int(lines.size()), n);
    CollectData data;
    CollectData* set = &data;
    std::string message;
    ASSERT_EQ(CollectTheData(run.device.toLocal8Bit().constData(), &set, &message), kPDNoErr) << message;
    ASSERT_EQ(data.count, n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].share);
        EXPECT_EQ(lines[size_t(i)][5].trimmed(), QByteArray(cases[i].written));
        // The flag comes from the text in the file, the right-hand side from the unshortened
        // share. This equality is what breaks if the writer starts to round or one of the two
        // thresholds moves.
        EXPECT_EQ((data.colors[i].flags & G_COLOR::cFlagRawClipped) != 0, isRawClippedShare(cases[i].share))
            << "the fit's patch is clipped where the view's is";
    }
}

// Follows a job of 24 and 48 patches through both calls. The first call leaves the files
// open-ended with a count of 24, the second raises the count to 72, appends its sets and closes
// the data.
TEST(MeasurementFiles, TwoTargetsShareOnePairOfFiles)
{
    auto first = sampledTarget(4, 6, 3);
    auto second = sampledTarget(6, 8, 3);
    ProfileRun run;
    ASSERT_TRUE(run.save(*first, true, false));
    EXPECT_EQ(run.setNumber, 24u);
    for (const QString& path : {run.reference, run.device}) {
        const QByteArray text = vxReadFile(path);
        // The count is padded to six characters, so a later call can replace it in place without
        // moving the bytes behind it.
        EXPECT_TRUE(text.contains("\nNUMBER_OF_SETS\t    24\n")) << path.toStdString();
        // The newline in the pattern matters: without it the pattern would be found in
        // END_DATA_FORMAT too.
        EXPECT_FALSE(text.contains("END_DATA\n")) << path.toStdString();
    }
    ASSERT_TRUE(run.save(*second, false, true));
    EXPECT_EQ(run.setNumber, 72u);
    for (const QString& path : {run.reference, run.device}) {
        const QByteArray text = vxReadFile(path);
        EXPECT_TRUE(text.contains("\nNUMBER_OF_SETS\t    72\n")) << path.toStdString();
        EXPECT_EQ(text.count("END_DATA\n"), 1) << path.toStdString();
        EXPECT_TRUE(text.endsWith("\nEND_DATA\n"));
        const auto lines = dataLines(path);
        ASSERT_EQ(lines.size(), 72u);
        // The IDs run on across the targets, 0 to 23 and then 24 to 71; a restart at 0 would give
        // two sets the same SAMPLE_ID.
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i][0].toInt(), int(i));
    }

    // LittleCMS reads both with the values written.
    It8 ref(cmsIT8LoadFromFile(nullptr, run.reference.toLocal8Bit().constData()));
    It8 dev(cmsIT8LoadFromFile(nullptr, run.device.toLocal8Bit().constData()));
    ASSERT_TRUE(ref);
    ASSERT_TRUE(dev);
    EXPECT_EQ(cmsIT8GetPropertyDbl(ref.get(), "NUMBER_OF_SETS"), 72.0);
    EXPECT_EQ(cmsIT8GetPropertyDbl(dev.get(), "NUMBER_OF_SETS"), 72.0);
    for (int row = 0; row < 72; ++row) {
        // The helper fills both targets by the same formula, so the expected values start again at
        // row 24 although the IDs go on.
        const int i = row < 24 ? row : row - 24; // index within its target
        // Columns 2 and 4 are LAB_L and LAB_B, behind SAMPLE_ID and CONTROL. The reference data
        // rises by 1 in L* and by 2 in b* from patch to patch.
        EXPECT_NEAR(cmsIT8GetDataRowColDbl(ref.get(), row, 2), 10.0 + i, 1e-9) << row;
        EXPECT_NEAR(cmsIT8GetDataRowColDbl(ref.get(), row, 4), 2.0 * i - 20.0, 1e-9) << row;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cmsIT8GetDataRowColDbl(dev.get(), row, 2 + c), std::fmod((i + 1) * 257.0 * (c + 1), 65535.0) / 257.0, 0.005)
                << row;
    }

    // So does the profile computation's reader.
    for (const QString& path : {run.reference, run.device}) {
        CollectData data;
        CollectData* set = &data;
        std::string message;
        ASSERT_EQ(CollectTheData(path.toLocal8Bit().constData(), &set, &message), kPDNoErr) << message;
        ASSERT_EQ(data.count, 72) << path.toStdString();
        EXPECT_EQ(data.colors[71].sampleId, 71);
        if (path == run.reference) {
            // Row 30 is patch 6 of the second target: L* = 10 + 6 = 16 and b* = 2 * 6 - 20 = -8.
            EXPECT_NEAR(data.colors[30].lab.L, 16.0, 1e-4);
            EXPECT_NEAR(data.colors[30].lab.b, -8.0, 1e-4);
        } else {
            // The same patch in the device file: channel 1 holds (6 + 1) * 2 = 14 on the scale of
            // 0 to 255.
            EXPECT_NEAR(data.colors[30].device[1], 7 * 2.0, 1e-4);
        }
    }
}

// Table, spline and gamma exclude each other in this order: a table wins over a spline, and a
// spline over gamma. Each case sends the same value, 128 on the scale of 0 to 255, through one
// combination.
TEST(MeasurementFiles, ToneTransfer)
{
    struct Case
    {
        const char* what;
        double gamma;
        bool table, spline;
        const char* expected; // null: the table's own value
    };
    // The table and the spline both halve their input, so 128 becomes 64. The table's points run
    // from 0 to 100, while apply below is called with a fraction of 1.
    qmrk_BezierLut line(QMap<double, double>{{0.0, 0.0}, {100.0, 50.0}});
    qmrk_Spline1 half(QMap<double, double>{{0.0, 0.0}, {0.5, 0.25}, {1.0, 0.5}});
    // Gamma 1.8 gives 255 * (128 / 255)^(1 / 1.8) = 173.88, and a gamma of 0 acts like 1.0. With
    // the spline set the result is exactly 64.00; a gamma applied after it would give about 118,
    // one before it about 87.
    const Case cases[] = {
        {"gamma 1.8", 1.8, false, false, "173.88"},
        {"gamma 1.0", 1.0, false, false, "128.00"},
        {"gamma 0", 0.0, false, false, "128.00"},
        {"spline before gamma", 1.8, false, true, " 64.00"},
        {"table before spline", 1.8, true, true, nullptr},
    };
    for (const Case& c : cases) {
        auto t = sampledTarget(1, 1, 3);
        // 32896 is 128 * 257, the 16-bit form of 128.
        t->patch(0u)->setSampledColor(0, 32896.0);
        ProfileRun run;
        run.gamma = c.gamma;
        run.table = c.table ? &line : nullptr;
        run.spline = c.spline ? &half : nullptr;
        ASSERT_TRUE(run.save(*t, true, true)) << c.what;
        const auto lines = dataLines(run.device);
        ASSERT_EQ(lines.size(), 1u);
        if (c.expected) {
            EXPECT_EQ(lines[0][2], QByteArray(c.expected)) << c.what;
        } else {
            // The first check compares with the table itself to half of the last written decimal.
            // The second does not depend on apply and rules out a second halving by the spline,
            // which would give 32.
            EXPECT_NEAR(lines[0][2].toDouble(), line.apply(128.0 / 255.0) * 255.0, 0.005) << c.what;
            EXPECT_NEAR(lines[0][2].toDouble(), 64.0, 0.5) << c.what;
        }
    }
}

// Checks the order of the corrections: shading first, then the neutralize factors with their
// limit, then the scaling. The same target serves all three blocks, so the factors set for the
// second are still in force in the third.
TEST(MeasurementFiles, ShadingNeutralizeAndScale)
{
    // White image: channel 1 is brightest at 200; the patch's white there is 100, so its values
    // double, and nothing limits them to 255 afterwards.
    auto t = sampledTarget(1, 2, 3);
    for (unsigned i = 0; i < 2; ++i) {
        PatchIF* p = t->patch(i);
        // Channels 0 and 2 have the same shading in both patches. A factor taken for each channel
        // by itself would leave them unchanged, so their doubling below shows that the brightest
        // channel's factor, 200 / 100, applies to all three.
        p->setSampledShading(0, 150 * 257.0);
        p->setSampledShading(1, (i == 0 ? 100 : 200) * 257.0);
        p->setSampledShading(2, 120 * 257.0);
        p->setSampledColor(0, 150 * 257.0);
        p->setSampledColor(1, 60 * 257.0);
        p->setSampledColor(2, 10 * 257.0);
    }
    {
        ProfileRun run;
        ASSERT_TRUE(run.save(*t, true, true));
        const auto lines = dataLines(run.device);
        EXPECT_EQ(lines[0][2], "300.00");
        EXPECT_EQ(lines[0][3], "120.00");
        EXPECT_EQ(lines[0][4], " 20.00");
        // The second patch's white is already the brightest, 200 / 200, so its factor is 1 and the
        // 150 stays.
        EXPECT_EQ(lines[1][2], "150.00");
    }
    // Neutralize factors come after the shading and limit to 0..255.
    t->setNumInputChannels(3);
    // The factors only take effect in a run whose neutralize flag is set; they are stored in the
    // target, not in the run.
    t->setNeutralizeFactor(0, 0.5);
    t->setNeutralizeFactor(1, 2.0);
    t->setNeutralizeFactor(2, 1.0);
    {
        ProfileRun run;
        run.neutralize = true;
        ASSERT_TRUE(run.save(*t, true, true));
        const auto lines = dataLines(run.device);
        // The limit acts after the factor. Were the 300 cut to 255 first, the result would be
        // 127.50.
        EXPECT_EQ(lines[0][2], "150.00"); // 300 * 0.5
        EXPECT_EQ(lines[0][3], "240.00"); // 120 * 2
        // The second patch has a shading factor of 1, so 60 * 2 = 120 and, below, 150 * 0.5 = 75.
        EXPECT_EQ(lines[1][3], "120.00");
        EXPECT_EQ(lines[1][2], " 75.00");
    }
    {
        // Scaling: the largest corrected channel maximum (240) becomes 100.
        ProfileRun run;
        run.neutralize = true;
        run.scaleTarget = 100.0;
        ASSERT_TRUE(run.save(*t, true, true));
        const auto lines = dataLines(run.device);
        // The maxima of the scale step are taken without shading: 150 * 0.5, 60 * 2, 10.
        EXPECT_EQ(lines[0][3], "200.00"); // 240 * 100 / 120
    }
}

TEST(MeasurementFiles, ControlCodesOfLaterTargets)
{
    const QStringList controls = {"PR", "GBW", "LC", "I", "N", "PB"};
    auto first = sampledTarget(1, 6, 3, controls);
    auto second = sampledTarget(1, 6, 3, controls);
    ProfileRun run;
    ASSERT_TRUE(run.save(*first, true, false));
    ASSERT_TRUE(run.save(*second, false, true));
    EXPECT_FALSE(run.dataError);
    for (const QString& path : {run.reference, run.device}) {
        const auto lines = dataLines(path);
        // Ignored patches also get a line, so 6 + 6 lines are expected and the line number still
        // equals the patch's place in the job.
        ASSERT_EQ(lines.size(), 12u);
        const char* expected[] = {"PR", "GBW", "LC", "I", "N", "PB", "N", "N", "LC", "I", "N", "N"};
        for (size_t i = 0; i < 12; ++i) EXPECT_EQ(lines[i][1], QByteArray(expected[i])) << i;
    }
    // An ignored patch writes zeros for its reference values.
    const auto ref = dataLines(run.reference);
    EXPECT_EQ(ref[3][2], "  0.00");
    EXPECT_EQ(ref[3][4], "  0.00");
}

// Reference data with spectra adds 31 columns, R_400 to R_700, to the five ordinary ones. Bands
// outside that range, here 380, 390 and 710 to 730, are left out, and noSpectra removes all of the
// spectral columns.
TEST(MeasurementFiles, SpectralColumns)
{
    const QString reference =
        spectralText("R_", range(380, 730, 10), 2, [](int i, int w) { return 0.002 * w - 0.5 + 0.1 * i; });
    // Each block gets a newly loaded target, so nothing that a save does to the patches can reach
    // the next block. Two reference sets are enough for the three patches because the middle one
    // is ignored.
    auto make = [&]() {
        auto t = std::make_unique<Target>();
        EXPECT_EQ(loadTarget(*t, reference, definitionText(3, {"N", "I", "N"}), 1, 3), 0);
        for (unsigned i = 0; i < 3; ++i) {
            t->patch(i)->setNumInputChannels(3);
            for (int c = 0; c < 3; ++c) t->patch(i)->setSampledColor(c, 1000.0 * (i + 1));
        }
        return t;
    };
    {
        auto t = make();
        ProfileRun run;
        ASSERT_TRUE(run.save(*t, true, true));
        const QByteArray text = vxReadFile(run.reference);
        // 36 is 5 + 31. The source data happens to have 36 bands as well, so the check of the
        // column names below is needed to tell the two apart.
        EXPECT_TRUE(text.contains("NUMBER_OF_FIELDS\t36\n"));
        QByteArray names = "SAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\tLAB_B\t";
        for (int w = 400; w <= 700; w += 10) names += "R_" + QByteArray::number(w) + "\t";
        EXPECT_TRUE(text.contains("\n" + names + "\n"));
        const auto lines = dataLines(run.reference);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].size(), 36);
        // 0.002 * 400 - 0.5 = 0.3, and at 700 nm 0.002 * 700 - 0.5 = 0.9; spectral values have
        // four decimals.
        EXPECT_EQ(lines[0][5], "0.3000"); // 400 nm
        EXPECT_EQ(lines[0][35], "0.9000"); // 700 nm
        EXPECT_EQ(lines[1][1], "I");
        // The ignored patch keeps its place in the file with zeros in the spectral and the Lab
        // columns, so every line has the same number of fields.
        EXPECT_EQ(lines[1][5], "0.0000");
        EXPECT_EQ(lines[1][2], "  0.00");
        // The patch colours are back under the standard context.
        float L = 0, a = 0, b = 0;
        // Computes Lab again from the patch's own XYZ with the standard context. If a save left
        // the patches converted for the run's light or observer, the two would no longer belong
        // together.
        CIEColor::stdContext()->xyz2lab(float(t->patch(0u)->xyz(0)), float(t->patch(0u)->xyz(1)),
                                       float(t->patch(0u)->xyz(2)), &L, &a, &b);
        EXPECT_NEAR(t->patch(0u)->lab(0), L, 1e-3);

        It8 it8(cmsIT8LoadFromFile(nullptr, run.reference.toLocal8Bit().constData()));
        ASSERT_TRUE(it8);
        // SAMPLE_ID 2 is the third patch, which took the second reference set.
        EXPECT_NEAR(cmsIT8GetDataDbl(it8.get(), "2", "R_550"), 0.002 * 550 - 0.5 + 0.1, 1e-4);
        CollectData data;
        CollectData* set = &data;
        std::string message;
        ASSERT_EQ(CollectTheData(run.reference.toLocal8Bit().constData(), &set, &message), kPDNoErr) << message;
        ASSERT_EQ(data.count, 3);
    }
    {
        auto t = make();
        ProfileRun run;
        run.noSpectra = true;
        ASSERT_TRUE(run.save(*t, true, true));
        // The same reference data without its spectra: 36 fields shrink to the 5 of a plain Lab
        // file, in the header as well as in the data lines.
        EXPECT_TRUE(vxReadFile(run.reference).contains("NUMBER_OF_FIELDS\t5\n"));
        EXPECT_TRUE(vxReadFile(run.reference).contains("\nSAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\tLAB_B\n"));
        const auto lines = dataLines(run.reference);
        EXPECT_EQ(lines[0].size(), 5);
    }
}

// The device columns follow the number of channels: RGB for the first three, a MCLR name for the
// fourth, and never fewer than three columns in the cases shown here.
TEST(MeasurementFiles, ChannelCounts)
{
    {
        auto t = sampledTarget(1, 2, 4);
        ProfileRun run;
        ASSERT_TRUE(run.save(*t, true, true));
        const QByteArray text = vxReadFile(run.device);
        // 2 + 4 + 1 fields. The fourth channel goes between RGB_B and RAW_CLIPPED, and for patch 1
        // it holds 2 * 4 = 8.
        EXPECT_TRUE(text.contains("NUMBER_OF_FIELDS\t7\n"));
        EXPECT_TRUE(text.contains("\nSAMPLE_ID\tCONTROL\tRGB_R\tRGB_G\tRGB_B\tMCLR_4\tRAW_CLIPPED\n"));
        EXPECT_EQ(dataLines(run.device)[1][5], "  8.00");
    }
    {
        // Grey: three equal columns.
        auto t = sampledTarget(1, 2, 1);
        ProfileRun run;
        ASSERT_TRUE(run.save(*t, true, true));
        EXPECT_TRUE(vxReadFile(run.device).contains("NUMBER_OF_FIELDS\t6\n"));
        // The single channel of patch 1 is 2 * 1 = 2 and is repeated, so a grey measurement has
        // the same layout as an RGB one.
        const auto lines = dataLines(run.device);
        ASSERT_EQ(lines[1].size(), 6);
        EXPECT_EQ(lines[1][2], "  2.00");
        EXPECT_EQ(lines[1][3], "  2.00");
        EXPECT_EQ(lines[1][4], "  2.00");
    }
}

// Checks the two header lines that depend on the viewing conditions: a built-in illuminant is
// written by its CIE name, a custom one by the name of its file.
TEST(MeasurementFiles, IlluminantAndObserver)
{
    const QString folder = QString::fromStdString(vxTestSandbox());
    const QString lamp = folder + QStringLiteral("/Studio.lamp.txt");
    QByteArray spectrum = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID R_400 R_550 R_700\nEND_DATA_FORMAT\n"
                          "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 50 100 150\nEND_DATA\n";
    ASSERT_FALSE(vxWriteFile(lamp, spectrum).isEmpty());
    // A double quote in the file name would end the quoted header value early; the expected name
    // has an underscore in its place.
    const QString quoted = folder + QStringLiteral("/Bad\"name.txt");
    ASSERT_FALSE(vxWriteFile(quoted, spectrum).isEmpty());
    struct Case
    {
        csContext::Illuminant illuminant;
        QString path;
        csContext::Observer observer;
        const char* illuminantLine;
        const char* observerLine;
    };
    // Only the last suffix is dropped, so Studio.lamp.txt becomes Studio.lamp. A missing file or
    // an empty path gives an empty name, not an error. A built-in illuminant ignores the path, as
    // the F12 row shows, and the observer Deviate is written as 2.
    const Case cases[] = {
        {csContext::Custom, lamp, csContext::CIE1931_2, "ILLUMINANT\t\"Studio.lamp\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::Custom, folder + "/missing.txt", csContext::CIE1964_10, "ILLUMINANT\t\"\"\n", "OBSERVER\t\"10\"\n"},
        {csContext::Custom, QString(), csContext::Deviate, "ILLUMINANT\t\"\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::Custom, quoted, csContext::CIE1931_2, "ILLUMINANT\t\"Bad_name\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::D65, QString(), csContext::CIE1931_2, "ILLUMINANT\t\"CIE_D65\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::F12, lamp, csContext::CIE1931_2, "ILLUMINANT\t\"CIE_F12\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::FL3_1, QString(), csContext::CIE1931_2, "ILLUMINANT\t\"CIE_FL3_1\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::Illuminant(22), QString(), csContext::CIE1931_2, "ILLUMINANT\t\"CIE_FL3_2\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::HP5, QString(), csContext::CIE1931_2, "ILLUMINANT\t\"CIE_HP5\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::D55, QString(), csContext::CIE1931_2, "ILLUMINANT\t\"CIE_D55\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::C, QString(), csContext::CIE1931_2, "ILLUMINANT\t\"CIE_C\"\n", "OBSERVER\t\"2\"\n"},
        {csContext::Illuminant(41), lamp, csContext::CIE1931_2, "ILLUMINANT\t\"Studio.lamp\"\n", "OBSERVER\t\"2\"\n"},
    };
    for (const Case& c : cases) {
        auto t = sampledTarget(1, 1, 3);
        ProfileRun run;
        run.illuminant = c.illuminant;
        run.illuminantPath = c.path;
        run.observer = c.observer;
        ASSERT_TRUE(run.save(*t, true, true)) << c.illuminantLine;
        const QByteArray text = vxReadFile(run.reference);
        EXPECT_TRUE(text.contains(c.illuminantLine)) << c.illuminantLine;
        EXPECT_TRUE(text.contains(c.observerLine)) << c.observerLine;
        // Loading the file again shows that each name, the empty one included, leaves the header
        // readable.
        It8 it8(cmsIT8LoadFromFile(nullptr, run.reference.toLocal8Bit().constData()));
        EXPECT_TRUE(it8) << c.illuminantLine;
    }
}

TEST(MeasurementFiles, CustomIlluminantChangesTheReferenceLab)
{
    // L*a*b* stay relative to the D50 white: under a warm light a grey keeps its L* and turns
    // reddish yellow.
    const QString lamp = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/Warm.txt");
    // 37 fields are the SAMPLE_ID and 36 bands from 380 to 730 nm in steps of 10.
    QByteArray spectrum = "CGATS.17\nNUMBER_OF_FIELDS 37\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    QByteArray values = "1";
    for (int w = 380; w <= 730; w += 10) {
        spectrum += " R_" + QByteArray::number(w);
        // The lamp's power rises in a straight line from 20 at 380 nm to 20 + 350 / 3.5 = 120 at
        // 730 nm, which makes the light warm.
        values += " " + QByteArray::number(20 + (w - 380) / 3.5);
    }
    spectrum += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n" + values + "\nEND_DATA\n";
    ASSERT_FALSE(vxWriteFile(lamp, spectrum).isEmpty());

    // A flat grey and a blue.
    const QString reference = spectralText("R_", range(380, 730, 10), 2,
                                           [](int i, int w) { return i == 0 ? 0.5 : w < 500 ? 0.6 : 0.1; });
    auto t = std::make_unique<Target>();
    ASSERT_EQ(loadTarget(*t, reference, definitionText(2), 1, 2), 0);
    for (unsigned i = 0; i < 2; ++i) {
        t->patch(i)->setNumInputChannels(3);
        // The device value is not looked at here; it only gives the save a sampled patch to write.
        t->patch(i)->setSampledColor(0, 1000.0);
    }
    std::vector<double> labD50, labWarm;
    // Saves the same target twice, first under D50 and then under the lamp. The path is set in
    // both passes but matters only for Custom.
    for (int k = 0; k < 2; ++k) {
        ProfileRun run;
        run.illuminant = k == 0 ? csContext::D50 : csContext::Custom;
        run.illuminantPath = lamp;
        ASSERT_TRUE(run.save(*t, true, true));
        It8 it8(cmsIT8LoadFromFile(nullptr, run.reference.toLocal8Bit().constData()));
        ASSERT_TRUE(it8);
        // Each vector collects L*, a*, b* of the grey and then of the blue, so index 5 is the b*
        // of the blue.
        auto& out = k == 0 ? labD50 : labWarm;
        for (int row = 0; row < 2; ++row)
            for (int c = 2; c < 5; ++c) out.push_back(cmsIT8GetDataRowColDbl(it8.get(), row, c));
    }
    // A flat reflectance of 0.5 has Y = 0.5 under any light, so L* = 116 * 0.5^(1/3) - 16 = 76.07
    // in both runs. Only a* and b* can move with the lamp.
    EXPECT_NEAR(labD50[0], 76.07, 0.01);
    EXPECT_NEAR(labD50[1], 0.0, 0.01);
    EXPECT_NEAR(labD50[2], 0.0, 0.01);
    EXPECT_NEAR(labWarm[0], 76.07, 0.01);
    EXPECT_GT(labWarm[1], 1.0);
    EXPECT_GT(labWarm[2], 5.0);
    // Under the lamp the blue must also shift towards yellow, by more than 10 in b*.
    EXPECT_GT(labWarm[5], labD50[5] + 10.0);
}

// The return value and dataError say different things: true means that the files were written,
// while dataError marks values that are unfit for a profile. A run can therefore succeed and still
// be flagged.
TEST(MeasurementFiles, DataErrors)
{
    {
        // All values 0: written, but flagged.
        auto t = sampledTarget(1, 2, 3);
        for (unsigned i = 0; i < 2; ++i)
            for (int c = 0; c < 3; ++c) t->patch(i)->setSampledColor(c, 0.0);
        ProfileRun run;
        EXPECT_TRUE(run.save(*t, true, true));
        EXPECT_TRUE(run.dataError);
    }
    {
        // A value that is not a number: flagged.
        auto t = sampledTarget(1, 2, 3);
        t->patch(1u)->setSampledColor(1, std::nan(""));
        ProfileRun run;
        EXPECT_TRUE(run.save(*t, true, true));
        EXPECT_TRUE(run.dataError);
    }
    {
        // A patch without sampled values still gets all its fields (zeros) and flags the data;
        // an ignored one does not flag.
        auto t = sampledTarget(1, 3, 3, {"N", "N", "I"});
        auto fresh = std::make_unique<Target>();
        ASSERT_EQ(loadTarget(*fresh, labReferenceText(2), definitionText(3, {"N", "N", "I"}), 1, 3), 0);
        // Only patch 0 is sampled. Patch 1 needs values and has none, which raises the flag; patch
        // 2 is ignored and does not count.
        fresh->patch(0u)->setNumInputChannels(3);
        fresh->patch(0u)->setSampledColor(0, 5000.0);
        ProfileRun run;
        EXPECT_TRUE(run.save(*fresh, true, true));
        EXPECT_TRUE(run.dataError);
        const auto lines = dataLines(run.device);
        ASSERT_EQ(lines.size(), 3u);
        // The unsampled patch takes its number of columns from the rest of the target, so the line
        // is as long as the others and the reader still accepts the file.
        EXPECT_EQ(lines[1].size(), 6);
        EXPECT_EQ(lines[1][2], "  0.00");
        CollectData data;
        CollectData* set = &data;
        EXPECT_EQ(CollectTheData(run.device.toLocal8Bit().constData(), &set), kPDNoErr);

        fresh->patch(1u)->setNumInputChannels(3);
        fresh->patch(1u)->setSampledColor(0, 5000.0);
        // A new run starts with dataError false, so the flag tells of this call alone.
        ProfileRun again;
        EXPECT_TRUE(again.save(*fresh, true, true));
        EXPECT_FALSE(again.dataError); // the ignored patch 2 has no values and needs none
    }
    {
        // A first target without any sampled patch: files created empty, false, flagged.
        auto t = sampledTarget(1, 2, 0);
        ProfileRun run;
        EXPECT_FALSE(run.save(*t, true, true));
        EXPECT_TRUE(run.dataError);
        EXPECT_TRUE(QFile::exists(run.reference));
        // Both files exist but have no header, since there is no sampled patch from which the
        // columns could be derived.
        EXPECT_EQ(QFileInfo(run.reference).size(), 0);
        EXPECT_EQ(QFileInfo(run.device).size(), 0);
    }
    {
        // Files that cannot be created.
        auto t = sampledTarget(1, 2, 3);
        ProfileRun run;
        run.reference = QStringLiteral("/nonexistent-folder/x.cie");
        EXPECT_FALSE(run.save(*t, true, true));
        EXPECT_TRUE(run.dataError);
        // The second half fails on the device file alone, with the reference file at its normal
        // place.
        ProfileRun dev;
        dev.device = QStringLiteral("/nonexistent-folder/x.pix");
        EXPECT_FALSE(dev.save(*t, true, true));
        EXPECT_TRUE(dev.dataError);
    }
}

// The first target fixes the header, and with it the columns and the room for the set count. A
// later target either fits into that or is refused before anything is written.
TEST(MeasurementFiles, LaterTargetsKeepToTheHeaders)
{
    {
        // Another channel count than the first target: refused, the files stay as they were.
        auto first = sampledTarget(1, 3, 3);
        // Four channels would need a column that the header, written for three, does not have.
        auto second = sampledTarget(1, 3, 4);
        ProfileRun run;
        ASSERT_TRUE(run.save(*first, true, false));
        const QByteArray before = vxReadFile(run.device);
        EXPECT_FALSE(run.save(*second, false, true));
        EXPECT_TRUE(run.dataError);
        EXPECT_EQ(vxReadFile(run.device), before);
        // The refused target does not advance the numbering either, so the count still matches the
        // three sets in the file.
        EXPECT_EQ(run.setNumber, 3u);
    }
    {
        // A later target without sampled values writes zeros in the first target's columns.
        auto first = sampledTarget(1, 3, 3);
        auto second = sampledTarget(1, 2, 0);
        ProfileRun run;
        ASSERT_TRUE(run.save(*first, true, false));
        EXPECT_TRUE(run.save(*second, false, true));
        EXPECT_TRUE(run.dataError);
        const auto lines = dataLines(run.device);
        ASSERT_EQ(lines.size(), 5u);
        // The second target has no channels of its own, so its lines take the three of the first:
        // 2 + 3 + 1 fields.
        EXPECT_EQ(lines[4].size(), 6);
        It8 it8(cmsIT8LoadFromFile(nullptr, run.device.toLocal8Bit().constData()));
        EXPECT_TRUE(it8);
    }
    {
        // The set count must fit its six characters.
        auto first = sampledTarget(1, 3, 3);
        auto second = sampledTarget(2, 3, 3);
        ProfileRun run;
        ASSERT_TRUE(run.save(*first, true, false));
        // 999995 + 6 patches = 1000001 has seven digits and would run over the line end behind the
        // count, so the call must fail.
        run.setNumber = 999995;
        const QByteArray before = vxReadFile(run.reference);
        EXPECT_FALSE(run.save(*second, false, true));
        EXPECT_TRUE(run.dataError);
        EXPECT_EQ(vxReadFile(run.reference), before);
        // 999993 + 6 = 999999 just fits. The same run is used after the refusal, which also shows
        // that the refused call left the files and their positions usable.
        run.setNumber = 999993;
        EXPECT_TRUE(run.save(*second, false, true));
        EXPECT_TRUE(vxReadFile(run.reference).contains("NUMBER_OF_SETS\t999999\n"));
    }
}

// Qt sets the C library's locale from the environment; under a German one printf writes
// "173,88", which no CGATS reader takes. The numbers must not follow it.
TEST(MeasurementFiles, NumbersIgnoreTheProcessLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer. The value of LOCPATH is copied for the same reason, as setenv may replace
    // it.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* oldLocPath = std::getenv("LOCPATH");
    const std::string savedLocPath = oldLocPath ? oldLocPath : "";
    // A locale of nothing but a decimal comma, built in the sandbox (glibc's localedef; with
    // the ASCII character map it takes a fraction of a second).
    const std::string dir = vxTestSandbox() + "/locale";
    QDir().mkpath(QString::fromStdString(dir));
    const std::string definition = vxWriteSandboxFile(
        "comma.def", "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    const std::string command =
        "localedef -c -i '" + definition + "' -f ANSI_X3.4-1968 '" + dir + "/comma' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    // glibc looks for locales in the folder named by LOCPATH, so the one built in the sandbox is
    // found without being installed.
    setenv("LOCPATH", dir.c_str(), 1);
    const bool comma = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    // Finding the locale is not enough: the probe makes sure that printf really writes 1,5.
    // Without that the test would pass even if the writer followed the locale.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // The results are only collected while the locale is changed. An ASSERT in between would leave
    // the function at once and pass the comma on to the tests that follow.
    bool ok = false;
    std::vector<QList<QByteArray>> lines;
    if (comma && std::string(probe) == "1,5") {
        auto t = sampledTarget(1, 1, 3);
        t->patch(0u)->setSampledColor(0, 32896.0);
        ProfileRun run;
        // The gamma gives a value with decimals that are not zero, the same 173.88 as in the tone
        // transfer test.
        run.gamma = 1.8;
        ok = run.save(*t, true, true);
        lines = dataLines(run.device);
    }
    // Locale and LOCPATH are restored before the first line that can leave the test, which
    // includes the skip.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (oldLocPath)
        setenv("LOCPATH", savedLocPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (!comma || std::string(probe) != "1,5") GTEST_SKIP() << "localedef could not build a locale with a decimal comma";
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][2], "173.88");
}

} // namespace
