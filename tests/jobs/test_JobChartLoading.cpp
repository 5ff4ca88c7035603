// Loading a job's chart: the patch-order conversions, the repair of spreadsheet exports (checked
// against LittleCMS's CGATS reader) and the result codes of loadTarget on fixture texts.
#include <gtest/gtest.h>

#include <lcms2.h>

#include "TargetTestSupport.h"
#include "JobsTestSupport.h"
#include "Patch.h"
#include "vx_Job.h"
#include "vx_RunRecords.h"
#include "patchdata/LightnessCorrection.h"

namespace {

// A job with one target of rows x columns patches, its chart loaded from a definition in row
// order (the control codes cycled) and Lab reference data.
class ChartJob : public vx_Job
{
public:
    ChartJob(int rows, int columns, const QStringList& controls = {"N"}) : vx_Job("", "")
    {
        vx_targetInfo* t = makeTarget("Chart");
        t->mRows = rows;
        t->mColumns = columns;
        t->mPatches = rows * columns;
        t->mTargetDefinition = definitionText(rows * columns, controls);
        t->mReferenceData = labReferenceText(rows * columns);
        mTargets.setTargetInfo(t);
    }
    vx_targetInfo* info() { return mTargets.mTargetInfos[0]; }
    bool raw = false;
    bool isRawImages() const override { return raw; }
};

// The data lines of a CGATS text.
QStringList dataLines(const QString& text)
{
    const QStringList lines = text.split('\n');
    const int begin = lines.indexOf("BEGIN_DATA");
    const int end = lines.indexOf("END_DATA");
    return begin >= 0 && end > begin ? lines.mid(begin + 1, end - begin - 1) : QStringList();
}

QString lettered(const QString& letters)
{
    return cgatsText({"SAMPLE_ID"}, letters.split(' '));
}

// Whether LittleCMS's CGATS reader takes the text.
bool lcmsAccepts(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    cmsHANDLE it8 = cmsIT8LoadFromMem(nullptr, bytes.constData(), cmsUInt32Number(bytes.size()));
    if (!it8)
        return false;
    cmsIT8Free(it8);
    return true;
}

// A line as a spreadsheet exports it: in quotes, its own quotes doubled.
QString spreadsheetExport(const QString& text)
{
    QStringList lines;
    for (QString line : text.split('\n', Qt::SkipEmptyParts))
        lines << '"' + line.replace("\"", "\"\"") + '"';
    return lines.join("\r\n") + "\r\n";
}

} // namespace

TEST(ChartOrder, DefinitionInColumnOrderBecomesRowOrder)
{
    ChartJob job(2, 3);
    struct Case
    {
        const char* order;
        const char* want;
    } cases[] = {{"TLR", "a c e b d f"}, {"TRR", "e c a f d b"}};
    for (const Case& c : cases) {
        QString text = "# exported\n" + lettered("a b c d e f");
        ASSERT_TRUE(job.convertDefToTLC(c.order, text)) << c.order;
        EXPECT_EQ(dataLines(text).join(' '), c.want) << c.order;
        EXPECT_FALSE(text.contains("# exported")) << "comment lines are dropped";
    }
}

TEST(ChartOrder, RefusedConversionsLeaveTheTextAsItWas)
{
    ChartJob job(2, 3);
    const QString original = lettered("a b c d e f");
    struct Case
    {
        const char* what;
        const char* order;
        QString text;
        int patches;
    } cases[] = {
        {"unknown order", "TLC", original, 6},
        {"line count differs from the patches", "TLR", lettered("a b c d e"), 6},
        {"rows x columns differ from the patches", "TLR", lettered("a b c d e"), 5},
        {"no data block", "TLR", "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\n", 6},
    };
    for (Case& c : cases) {
        job.info()->mPatches = c.patches;
        const QString before = c.text;
        EXPECT_FALSE(job.convertDefToTLC(c.order, c.text)) << c.what;
        EXPECT_EQ(c.text, before) << c.what;
    }
    job.info()->mPatches = 6;
    QString text = original;
    EXPECT_FALSE(job.convertRefToTLC("TRR", text)) << "reference data only in TLR order";
    EXPECT_EQ(text, original);
}

TEST(ChartOrder, ReferenceWithoutTheIgnoredPatch)
{
    // Column 1 of row 0 (patch index 1 in row order) is ignored: it has no reference line.
    ChartJob job(2, 3, {"N", "I", "N", "N", "N", "N"});
    job.info()->mReferenceData = labReferenceText(5);
    ASSERT_TRUE(job.updateTarget());
    ASSERT_EQ(job.target()->patch(1, 0)->type(), PatchIF::PatchIgnored);
    QString text = lettered("a b c d e");
    ASSERT_TRUE(job.convertRefToTLC("TLR", text));
    EXPECT_EQ(dataLines(text).join(' '), "a d b c e");

    const QString six = lettered("a b c d e f");
    text = six;
    EXPECT_FALSE(job.convertRefToTLC("TLR", text)) << "six lines for five patches";
    EXPECT_EQ(text, six);
}

TEST(CleanupCGATS, ValidTextsStayAsTheyAre)
{
    cmsSetLogErrorHandler(nullptr);
    const QString fixtures[] = {
        labReferenceText(4),
        definitionText(4),
        cgatsText({"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"}, {"1 0 0 0", "2 255 255 255"}),
        "CGATS.17\nORIGINATOR \"X\"\nDESCRIPTOR \"DCP Profile 'v2'\"\nCREATED \"2024-01-01\"\n"
        "NUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME\nEND_DATA_FORMAT\n"
        "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 \"white\"\n2 \"black\"\nEND_DATA\n",
        "CGATS.17\r\n# comment\r\n\r\nORIGINATOR \"X\"\r\nNUMBER_OF_FIELDS 1\r\nBEGIN_DATA_FORMAT\r\n"
        "SAMPLE_ID\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS 1\r\nBEGIN_DATA\r\n1\r\nEND_DATA\r\n",
    };
    for (const QString& fixture : fixtures) {
        ASSERT_TRUE(lcmsAccepts(fixture)) << fixture.toStdString();
        QString text = fixture;
        vx_Job::cleanupCGATS(text);
        EXPECT_EQ(text, fixture);
    }
}

TEST(CleanupCGATS, RepairsASpreadsheetExport)
{
    cmsSetLogErrorHandler(nullptr);
    const QString original = "CGATS.17\nORIGINATOR \"vexa tests\"\nDESCRIPTOR \"it's a 'chart'\"\n"
                             "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                             "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 50 0 0\n2 51 1 2\nEND_DATA";
    QString text = spreadsheetExport(original);
    EXPECT_FALSE(lcmsAccepts(text));
    vx_Job::cleanupCGATS(text);
    EXPECT_EQ(text, original) << "outer quotes gone, doubled quotes single, inner single quotes kept";
    EXPECT_TRUE(lcmsAccepts(text));
}

TEST(LoadTarget, ResultCodesOfFixtureTexts)
{
    const QString goodRef = labReferenceText(6);
    const QString goodDef = definitionText(6);
    struct Case
    {
        const char* what;
        QString ref;
        QString def;
        int want;
    } cases[] = {
        {"loads", goodRef, goodDef, 0},
        {"spreadsheet export of the reference", spreadsheetExport(goodRef), goodDef, 0},
        {"no reference data", "CGATS.17\nORIGINATOR \"x\"\n", goodDef, 5},
        {"reference does not parse", "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA\n1 2\n", goodDef, 6},
        {"definition does not parse", goodRef, "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA\n1 2\n", 7},
        {"definition of another patch count (loader code passed on)", goodRef, definitionText(5), 9},
    };
    for (const Case& c : cases) {
        ChartJob job(2, 3);
        job.info()->mReferenceData = c.ref;
        job.info()->mTargetDefinition = c.def;
        EXPECT_EQ(job.loadTarget(false), c.want) << c.what;
    }
}

TEST(LoadTarget, ReadsTheReferenceFileWhenNothingIsEmbedded)
{
    ChartJob job(2, 3);
    job.info()->mReferenceData.clear();
    job.info()->mReferenceFilePath = QString::fromStdString(vxWriteSandboxFile("ref.txt", labReferenceText(6).toStdString()));
    EXPECT_EQ(job.loadTarget(false), 0);
    EXPECT_NEAR(job.target()->patch(5)->lab(0), 15.0, 1e-9);
    EXPECT_TRUE(job.info()->mReferenceData.isEmpty()) << "the target description is not changed";
    job.info()->mReferenceFilePath = "/nonexistent/ref.txt";
    EXPECT_EQ(job.loadTarget(false), 5);
}

TEST(LoadTarget, ConvertsDefinitionAndReferenceOrder)
{
    ChartJob job(2, 3);
    // Patches listed column by column: A1 A4 A2 A5 A3 A6 is the row order A1..A6 read by columns.
    const QStringList byColumns = {"1 A1 N", "4 A4 N", "2 A2 N", "5 A5 N", "3 A3 N", "6 A6 N"};
    job.info()->mTargetDefinition = cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "CONTROL"}, byColumns);
    job.info()->mFieldOrder = "TLR";
    const QStringList refByColumns = {"1 10 0 0", "4 13 0 0", "2 11 0 0", "5 14 0 0", "3 12 0 0", "6 15 0 0"};
    job.info()->mReferenceData = cgatsText({"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"}, refByColumns);
    ASSERT_EQ(job.loadTarget(true), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(job.target()->patch(unsigned(i))->name(), QString("A%1").arg(i + 1));
        EXPECT_NEAR(job.target()->patch(unsigned(i))->lab(0), 10.0 + i, 1e-9);
    }
    EXPECT_EQ(job.info()->mTargetDefinition, cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "CONTROL"}, byColumns));
}

// Repro+ and Grayscale of raw shots are made for the reference lifted in its mid-tones; a Lab
// reference is lifted as the chart loads. A spectral one keeps its spectra for Repro+, whose matrix
// is made for the light chosen for the run: the run and the quality view lift it there. Grayscale
// turns it into lifted Lab under D50 as before.
TEST(LoadTarget, RawShotsOfSomeProfileKindsGetTheLightnessCorrection)
{
    struct Case
    {
        bool raw;
        const char* cameraType;
        bool spectral;
        bool corrected;
    } cases[] = {
        {true, "Repro+", false, true},
        {true, "Grayscale", false, true},
        {true, "Art Repro / Archival", false, false},
        {true, "Photography", false, false},
        {false, "Repro+", false, false},
        {true, "Repro+", true, false},
        {true, "Grayscale", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cameraType) + (c.raw ? " raw" : "") + (c.spectral ? " spectral" : ""));
        ChartJob job(2, 3);
        job.raw = c.raw;
        if (c.spectral)
            job.info()->mReferenceData = spectralText("SPECTRAL_", range(380, 730, 10), 6,
                                                      [](int i, int) { return 10.0 + 10.0 * i; });
        job.expertSettings()->valueChanged("profileTypeCamera", c.cameraType, false);
        ASSERT_EQ(job.loadTarget(false), 0);
        const PatchIF* patch = job.target()->patch(5);
        const double L = patch->lab(0);
        // The last patch: L* 15 in the Lab reference; a flat 60 % reflectance (L* 81.8) as spectra.
        const double plain = c.spectral ? 81.84 : 15.0;
        EXPECT_EQ(std::abs(L - plain) > 0.1, c.corrected) << "L " << L;
        EXPECT_EQ(patch->hasSpectrum(), c.spectral && !c.corrected) << "spectra kept for the light of the run";
    }
}

// A profile type chosen after the chart loaded (in the job editor, or for one run on the run's
// settings page) decides the lift as the run and the quality view ask for it with the type they
// use, any number of times: the reference is lifted once at most, and the way back gives the chart
// as loaded, spectra and all.
TEST(LoadTarget, TheTypeChosenAfterTheLoadDecidesTheLift)
{
    const char* const types[] = {"Repro+", "Photography", "Grayscale", "Art Repro / Archival"};
    for (const bool spectral : {false, true})
        for (const char* loaded : types) {
            ChartJob job(2, 3);
            job.raw = true;
            if (spectral)
                job.info()->mReferenceData = spectralText("SPECTRAL_", range(380, 730, 10), 6,
                                                          [](int i, int) { return 10.0 + 10.0 * i; });
            job.expertSettings()->valueChanged("profileTypeCamera", loaded, false);
            ASSERT_EQ(job.loadTarget(false), 0);
            // The last patch: L* 15 in the Lab reference; a flat 60 % reflectance (L* 81.8) as spectra.
            const double plain = spectral ? 81.84 : 15.0;
            for (const char* chosen : types)
                for (const bool forTheRun : {true, false}) {
                    SCOPED_TRACE(std::string(spectral ? "spectral, " : "Lab, ") + "loaded as " + loaded + ", "
                                 + chosen + (forTheRun ? " for the run" : " in the job editor"));
                    job.expertSettings()->valueChanged("profileTypeCamera", chosen, forTheRun);
                    for (int ask = 0; ask < 2; ++ask)
                        job.matchReferenceToProfileType(expertSettingsForRun(job).method);
                    const bool lifted = chosen == std::string("Grayscale") || (chosen == std::string("Repro+") && !spectral);
                    const PatchIF* patch = job.target()->patch(5);
                    if (lifted)
                        EXPECT_NEAR(patch->lab(0), double(ACRLightness(float(plain))), 0.05);
                    else
                        EXPECT_NEAR(patch->lab(0), plain, 0.05);
                    EXPECT_EQ(patch->hasSpectrum(), spectral && !lifted);
                    job.expertSettings()->clearTemporaries();
                }
        }
}
