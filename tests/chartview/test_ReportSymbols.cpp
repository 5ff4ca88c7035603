// The QA report's symbols: recognition, replacement, escaping and the format of every value.
#include "ReportTestSupport.h"
#include "vx_test_log.h"
#include "vx_Application.h"
#include "vx_Report.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTranslator>

#include <functional>

namespace {

// The debug lines logged while f runs.
QStringList messagesOf(const std::function<void()>& f)
{
    vx_LogCapture log;
    f();
    return log.lines();
}

QString filled(const vx_ReportRecord& record, const QString& text, int row = 0, const vx_ReportPatch* patch = nullptr)
{
    vx_Report report;
    report.setRecord(record);
    return report.replaceVariableFields(text, row, patch);
}

// Whether the heading is the title, " - " and the date in the default locale's long format of a
// report made between the two looks at the clock: either day when midnight passed in between.
bool headingDated(const QString& heading, const QString& title, const QDate& before, const QDate& after)
{
    for (const QDate& day : {before, after})
        if (heading == title + " - " + QLocale().toString(day, QLocale::LongFormat)) return true;
    return false;
}

} // namespace

TEST(ReportSymbols, SymbolCharactersAreAsciiWordCharacters)
{
    vx_Report report;
    for (QChar c : QStringLiteral("AZazmq09_"))
        EXPECT_TRUE(report.isSymbolChar(c)) << c.unicode();
    for (QChar c : {QChar('$'), QChar(' '), QChar('-'), QChar('&'), QChar(';'), QChar(0xE4), QChar(0x0661), QChar(0x00B2)})
        EXPECT_FALSE(report.isSymbolChar(c)) << c.unicode();
}

TEST(ReportSymbols, ReplacementTable)
{
    vx_ReportRecord r;
    r.cameraName = QStringLiteral("Cam");
    r.profileName = QStringLiteral("Prof");
    r.colorToleranceModel = 1;
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"$ x", "$ x"},
        {"a$", "a$"},
        {"$$", "$$"},
        {"", ""},
        {"&Delta;E*$CDT", "&Delta;E*94"},
        {"$UNKNOWN_SYMBOL x", " x"},
        {"$UNKNOWN_SYMBOL", ""},
        // A symbol right behind a symbol is a symbol too.
        {"$CAMERANAME$PROFILENAME", "CamProf"},
        {"[$CAMERANAME]", "[Cam]"},
        {"$CAMERANAME $", "Cam $"},
        {"$CAMERANAME-x", "Cam-x"},
        // Row symbols outside a row have no value.
        {"<$PATCH_INDEX>", "<>"},
        {"$COLUMN", "even"},
        {"$DEVICECOLORNAME_1|$DEVICECOLORNAME_2|$DEVICECOLORNAME_3", "R %|G %|B %"},
        {"$REF_MEASCOLORNAME_1|$REF_MEASCOLORNAME_2|$REF_MEASCOLORNAME_3", "L*|a*|b*"},
        {"$CAMERA_HEADER_LABEL $DELTAE_WHITE_LABEL $DELTAE_BLACK_LABEL", "Camera Model: Uniformity Reflection"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filled(r, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(ReportSymbols, ColourDifferenceFormula)
{
    const struct
    {
        int model;
        const char* cdt;
    } cases[] = {{0, "ab"}, {1, "94"}, {2, "00"}, {3, "00"}};
    for (const auto& c : cases) {
        vx_ReportRecord r;
        r.colorToleranceModel = c.model;
        QString out;
        EXPECT_TRUE(messagesOf([&] { out = filled(r, "&Delta;E*$CDT"); }).isEmpty());
        EXPECT_EQ(out, QString("&Delta;E*") + c.cdt);
    }
    for (int model : {7, -1}) {
        vx_ReportRecord r;
        r.colorToleranceModel = model;
        QString out;
        const QStringList lines = messagesOf([&] { out = filled(r, "&Delta;E*$CDT"); });
        EXPECT_EQ(out, "&Delta;E*E?");
        EXPECT_EQ(lines, QStringList{"report: unknown color tolerance model!"});
    }
}

TEST(ReportSymbols, ValuesAreHtmlEscapedExceptTheToleranceBar)
{
    vx_ReportRecord r;
    r.cameraName = QStringLiteral("A<B & \"C\" >");
    r.targetFileNames << "a&b.tif" << "c.tif";
    vx_ReportPatch p = reportPatch(1, "<i>", 1.0);
    vx_Report report;
    report.setRecord(r);
    EXPECT_EQ(report.lookupSymbol("CAMERANAME", 0, nullptr), r.cameraName);
    EXPECT_EQ(report.replaceVariableFields("$CAMERANAME", 0, nullptr), "A&lt;B &amp; &quot;C&quot; &gt;");
    EXPECT_EQ(report.replaceVariableFields("$TARGETFILENAME", 0, nullptr), "a&amp;b.tif, c.tif");
    EXPECT_EQ(report.replaceVariableFields("$PATCH_COLORNAME", 1, &p), "&lt;i&gt;");
    EXPECT_EQ(report.replaceVariableFields("$PATCH_TOLERANCEBAR_COLOR_FULL&nbsp;</span>", 1, &p),
              "<span style=\"background: rgb(0,170,0); color: rgb(0,170,0);\">&nbsp;</span>");
}

TEST(ReportSymbols, ExifValues)
{
    using R = ExifInfo::Rational;
    struct Case
    {
        QVector<ExifInfo> shots;
        const char* symbol;
        const char* expected;
    } cases[] = {
        {{exif(R(1, 125)), exif(R(30, 1))}, "EXPOSURETIME", "1/125; 30"},
        {{exif(R(1, 10000))}, "EXPOSURETIME", "0.0001"},
        {{exif(R(1, 100000))}, "EXPOSURETIME", "1e-05"},
        {{exif(R(10, 20))}, "EXPOSURETIME", "10/20"},
        {{exif(R(1, 9999))}, "EXPOSURETIME", "1/9999"},
        {{exif(R())}, "EXPOSURETIME", "?"},
        // Without an exposure time the APEX shutter speed value Tv gives t = 2^-Tv.
        {{exif(R(), R(), 0, R(), R(7, 1))}, "EXPOSURETIME", "1/128"},
        {{exif(R(), R(), 0, R(), R(-1, 1))}, "EXPOSURETIME", "2"},
        {{exif(R(), R(), 0, R(), R(-1, 2))}, "EXPOSURETIME", "1.4"},
        {{exif(R(), R(), 0, R(), R(2000, 1))}, "EXPOSURETIME", "?"},
        {{exif(R(1, 60), R(), 0, R(), R(7, 1))}, "EXPOSURETIME", "1/60"},
        {{exif(R(), R(56, 10))}, "FSTOPS", "5.6"},
        {{exif(R(), R(8, 1))}, "FSTOPS", "8"},
        // Without an f-number the APEX aperture value Av gives N = 2^(Av/2).
        {{exif(R(), R(), 0, R(), R(), R(4, 1))}, "FSTOPS", "4"},
        {{exif(R(), R(), 0, R(), R(), R(5, 1))}, "FSTOPS", "5.7"},
        {{exif(R(), R(28, 10), 0, R(), R(), R(5, 1))}, "FSTOPS", "2.8"},
        {{exif(R())}, "FSTOPS", "?"},
        {{exif(R(), R(), 100), exif(R(), R(), 0), exif(R(), R(), -5)}, "ISOSPEED", "100; ?; ?"},
        {{exif(R(), R(), 0, R(50, 1)), exif(R(), R(), 0, R(355, 10)), exif(R())}, "FOCALLENGTH", "50; 35.5; ?"},
        // The focal length has no fallback.
        {{exif(R(), R(), 0, R(), R(7, 1), R(4, 1))}, "FOCALLENGTH", "?"},
        {{}, "EXPOSURETIME", ""},
        {{}, "FSTOPS", ""},
        {{}, "ISOSPEED", ""},
        {{}, "FOCALLENGTH", ""},
    };
    for (const Case& c : cases) {
        vx_ReportRecord r;
        r.exifInfos = c.shots;
        vx_Report report;
        report.setRecord(r);
        EXPECT_EQ(report.lookupSymbol(c.symbol, 0, nullptr), QString::fromUtf8(c.expected)) << c.symbol << " " << c.expected;
    }
}

TEST(ReportSymbols, RowClasses)
{
    vx_ReportPatch passed = reportPatch(1, "a", 1.0, true);
    vx_ReportPatch failed = reportPatch(1, "a", 1.0, false);
    struct Case
    {
        bool active;
        int row;
        const vx_ReportPatch* patch;
        const char* expected;
    } cases[] = {
        {true, 1, &passed, "odd"},   {true, 2, &passed, "even"},     {true, 3, &failed, "oddfailed"},
        {true, 4, &failed, "evenfailed"}, {false, 3, &failed, "odd"}, {false, 4, &failed, "even"},
        {true, 0, nullptr, "even"},  {true, 1, nullptr, "odd"},
    };
    for (const Case& c : cases) {
        vx_ReportRecord r;
        r.metamorfozeActive = c.active;
        vx_Report report;
        report.setRecord(r);
        EXPECT_EQ(report.lookupSymbol("COLUMN", c.row, c.patch), c.expected) << c.row << " " << c.active;
    }
}

TEST(ReportSymbols, RowValues)
{
    vx_ReportPatch p = reportPatch(7, "A1", 1.005);
    p.deviceColor[0] = 0.5;
    p.deviceColor[1] = 1.0;
    p.deviceColor[2] = 0.0;
    p.referenceDeviceColor[0] = 1.0;
    p.referenceDeviceColor[1] = 0.5;
    p.referenceDeviceColor[2] = 0.0;
    p.measuredDeviceColor[0] = 1.5;  // out of range: clamped
    p.measuredDeviceColor[1] = -0.2;
    p.measuredDeviceColor[2] = 0.002;
    p.deltaH = -0.126;
    vx_ReportPatch blank;
    struct Case
    {
        const vx_ReportPatch* patch;
        const char* symbol;
        const char* expected;
    } cases[] = {
        {&p, "PATCH_INDEX", "7"},
        {&p, "PATCH_COLORNAME", "A1"},
        {&p, "PATCH_DEVICECOLOR_1", "50.00"},
        {&p, "PATCH_DEVICECOLOR_2", "100.00"},
        {&p, "PATCH_DEVICECOLOR_3", "0.00"},
        {&p, "PATCH_REFERENCE_DEVICECOLOR", "rgb(255,128,0)"},
        {&p, "PATCH_MEASURED_DEVICECOLOR", "rgb(255,0,1)"},
        {&p, "PATCH_REFERENCE_LAB_A", "-12.50"},
        {&p, "PATCH_MEASURED_LAB_L", "51.00"},
        {&p, "PATCH_DELTA_H", "-0.13"},
        {&p, "PATCH_DELTA_B", "-1.00"},
        {&p, "PATCH_TOLERANCEBAR_COLOR_FULL", "<span style=\"background: rgb(0,170,0); color: rgb(0,170,0);\">"},
        {&blank, "PATCH_TOLERANCEBAR_COLOR_FULL", "<span style=\"background: rgb(0,0,0); color: rgb(0,0,0);\">"},
        {&blank, "PATCH_COLORNAME", ""},
        {nullptr, "PATCH_DELTA_E", ""},
        {nullptr, "PATCH_TOLERANCEBAR_COLOR_FULL", ""},
    };
    vx_Report report;
    for (const Case& c : cases)
        EXPECT_EQ(report.lookupSymbol(c.symbol, 1, c.patch), QString::fromUtf8(c.expected)) << c.symbol;
}

TEST(ReportSymbols, StatisticsBlocks)
{
    vx_ReportRecord r;
    r.deltaEAll = {1.234, 5.678, 0.5, 3};
    r.deltaEWhite = {0.126, 0.25, 0.0, 1};
    r.deltaEBlack = {-0.5, 1234567.891, 2.0, 2};
    vx_Report report;
    report.setRecord(r);
    EXPECT_EQ(report.replaceVariableFields("$AVERAGE_DELTAE_ALL/$PEAK_DELTAE_ALL/$STDDEV_DELTAE_ALL", 0, nullptr),
              "1.23/5.68/0.50");
    EXPECT_EQ(report.replaceVariableFields("$AVERAGE_DELTAE_WHITE/$PEAK_DELTAE_WHITE/$STDDEV_DELTAE_WHITE", 0, nullptr),
              "0.13/0.25/0.00");
    EXPECT_EQ(report.replaceVariableFields("$AVERAGE_DELTAE_BLACK/$PEAK_DELTAE_BLACK/$STDDEV_DELTAE_BLACK", 0, nullptr),
              "-0.50/1234567.89/2.00");
    // A group without patches (a chart without such patches) was not measured.
    r.deltaEBlack = {};
    report.setRecord(r);
    EXPECT_EQ(report.replaceVariableFields("$AVERAGE_DELTAE_BLACK/$PEAK_DELTAE_BLACK/$STDDEV_DELTAE_BLACK", 0, nullptr),
              QString::fromUtf8("not measured/–/–"));
    EXPECT_EQ(report.lookupSymbol("MEDIAN_DELTAE_ALL", 0, nullptr), "");
    EXPECT_EQ(report.lookupSymbol("_DELTAE_ALL", 0, nullptr), "");
}

// The report's figures are read by people: in German with the decimal comma, never with group
// separators; integers (ISO, patch numbers) and exposure fractions stay as they are.
TEST(ReportSymbols, NumbersAreWrittenInTheInterfaceLanguage)
{
    const QLocale previous;
    vx_ReportRecord r;
    r.deltaEAll = {28.123, 0.5, 0.25, 2};
    r.exifInfos << exif(ExifInfo::Rational(1, 100000), ExifInfo::Rational(63, 10), 12800, ExifInfo::Rational(355, 10))
                << exif(ExifInfo::Rational(1, 250), {}, 0, {}, {}, ExifInfo::Rational(53, 10));
    vx_ReportPatch p = reportPatch(1, "a", 1234.5);
    p.deviceColor[0] = 12.345;
    const struct
    {
        QLocale::Language language;
        const char *device, *average, *exposure, *fStops, *iso, *focal, *deltaE;
    } cases[] = {
        {QLocale::German, "1234,50", "28,12", "1e-05; 1/250", "6,3; 6,3", "12800; ?", "35,5; ?", "1234,50"},
        {QLocale::English, "1234.50", "28.12", "1e-05; 1/250", "6.3; 6.3", "12800; ?", "35.5; ?", "1234.50"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.language, c.language == QLocale::German ? QLocale::Germany : QLocale::UnitedStates));
        const QDate before = QDate::currentDate();
        vx_Report report;
        const QDate after = QDate::currentDate();
        report.setRecord(r);
        SCOPED_TRACE(QLocale().name().toStdString());
        EXPECT_EQ(report.lookupSymbol("PATCH_DEVICECOLOR_1", 1, &p), c.device);
        EXPECT_EQ(report.lookupSymbol("AVERAGE_DELTAE_ALL", 0, nullptr), c.average);
        EXPECT_EQ(report.lookupSymbol("EXPOSURETIME", 0, nullptr), c.exposure);
        EXPECT_EQ(report.lookupSymbol("FSTOPS", 0, nullptr), c.fStops);
        EXPECT_EQ(report.lookupSymbol("ISOSPEED", 0, nullptr), c.iso);
        EXPECT_EQ(report.lookupSymbol("FOCALLENGTH", 0, nullptr), c.focal);
        EXPECT_EQ(report.lookupSymbol("PATCH_DELTA_E", 1, &p), c.deltaE);
        EXPECT_EQ(report.lookupSymbol("PATCH_INDEX", 1, &p), "1");
        // The heading's date is in the default locale's long format.
        const QString heading = report.lookupSymbol("PAGE_HEADING_CTRL", 0, nullptr);
        EXPECT_TRUE(headingDated(heading, "Quellmarke vexa Profile Report", before, after)) << heading.toStdString();
    }
    QLocale::setDefault(previous);
}

TEST(ReportSymbols, LabelTable)
{
    const char* const labels[] = {
        "PAGE_HEADING_CTRL", "CAMERA_HEADER_LABEL", "TARGET_HEADER_LABEL", "EXPTIM_HEADER_LABEL",
        "F_STOP_HEADER_LABEL", "ISOSPD_HEADER_LABEL", "FOCLEN_HEADER_LABEL", "PROFILE_HEADER_LABEL",
        "PROFTYPE_HEADER_LABEL", "DELTAE_DELTAE_HEADER_LABEL", "AVERAGE_DELTAE_HEADER_LABEL",
        "PEAK_DELTAE_HEADER_LABEL", "STDDEV_DELTAE_HEADER_LABEL", "DELTAE_ALL_LABEL", "DELTAE_WHITE_LABEL",
        "DELTAE_BLACK_LABEL", "TARGET_PTABLE_HEADER_LABEL", "CAMERA_PTABLE_HEADER_LABEL",
        "MEAS_PTABLE_HEADER_LABEL", "COLDIFF_PTABLE_HEADER_LABEL", "FIELDID_PTABLE_HEADER_LABEL",
        "FNAME_PTABLE_HEADER_LABEL", "REF_PTABLE_HEADER_LABEL", "METAMORFOZE_PASSED_MESSAGE",
        "METAMORFOZE_FAILED_MESSAGE"};
    const QDate before = QDate::currentDate();
    vx_Report report;
    const QDate after = QDate::currentDate();
    for (const char* label : labels) {
        EXPECT_FALSE(report.lookupSymbol(label, 0, nullptr).isEmpty()) << label;
        EXPECT_FALSE(report.lookupSymbol(label, 3, nullptr).isEmpty()) << label;
    }
    const QString heading = report.lookupSymbol("PAGE_HEADING_CTRL", 0, nullptr);
    EXPECT_TRUE(headingDated(heading, "Quellmarke vexa Profile Report", before, after)) << heading.toStdString();
    EXPECT_EQ(report.lookupSymbol("STDDEV_DELTAE_HEADER_LABEL", 0, nullptr), "Std.Dev.");
    EXPECT_EQ(report.lookupSymbol("METAMORFOZE_FAILED_MESSAGE", 0, nullptr), "Metamorfoze failed");
    // Names are case-sensitive.
    EXPECT_EQ(report.lookupSymbol("camera_header_label", 0, nullptr), "");
}

TEST(ReportSymbols, GermanTranslation)
{
    QTranslator german;
    ASSERT_TRUE(german.load(vx_Application::translationsDirPath() + "/vexa_de.qm"));
    QCoreApplication::installTranslator(&german);
    {
        vx_Report report;
        EXPECT_EQ(report.lookupSymbol("CAMERA_HEADER_LABEL", 0, nullptr), "Kameramodell:");
        EXPECT_EQ(report.lookupSymbol("DELTAE_WHITE_LABEL", 0, nullptr), QString::fromUtf8("Gleichmäßigkeit"));
        EXPECT_EQ(report.lookupSymbol("AVERAGE_DELTAE_WHITE", 0, nullptr), "nicht gemessen");
        EXPECT_EQ(report.lookupSymbol("METAMORFOZE_FAILED_MESSAGE", 0, nullptr), "Metamorfoze nicht bestanden");
        EXPECT_TRUE(report.lookupSymbol("PAGE_HEADING_CTRL", 0, nullptr).startsWith("Quellmarke vexa Profilbericht - "));
        QString error;
        EXPECT_FALSE(report.save(QString(), &error));
        EXPECT_EQ(error, QString::fromUtf8("Für den Bericht wurde kein Dateiname angegeben."));
    }
    QCoreApplication::removeTranslator(&german);
}

// A shot with clipped patches, the white or any other: the report says how many beside the mean,
// after the exposure the figures hold at where there is one, in the interface's language. A shot
// clipped past measuring has no mean: the report says in words that the chart cannot be measured,
// no figure of nothing.
TEST(ReportSymbols, ClippedPatchesAreCountedBesideTheMean)
{
    const QLocale previous;
    QTranslator german;
    ASSERT_TRUE(german.load(vx_Application::translationsDirPath() + "/vexa_de.qm"));
    const struct
    {
        bool german;
        double ev;
        int clipped;
        const char* average;
        bool overexposed = false;
    } cases[] = {
        {false, 0.0, 0, "1.60"},
        {false, 0.0, 1, "1.60 1 of the chart's patches is clipped"},
        {false, -0.51, 3, "1.60 at -0.51 EV, 3 of the chart's patches are clipped"},
        {true, -0.51, 3, "1,60 bei -0,51 LW, 3 der Felder des Targets sind beschnitten"},
        {true, 0.0, 1, "1,60 1 der Felder des Targets ist beschnitten"},
        {false, 0.0, 23, "the chart cannot be measured: the shot is overexposed", true},
        {true, 0.0, 23, "das Target kann nicht gemessen werden: die Aufnahme ist überbelichtet", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.average);
        if (c.german) QCoreApplication::installTranslator(&german);
        QLocale::setDefault(QLocale(c.german ? QLocale::German : QLocale::English,
                                    c.german ? QLocale::Germany : QLocale::UnitedStates));
        vx_ReportRecord r;
        if (!c.overexposed) r.deltaEAll = {1.6, 3.0, 0.5, 24};
        r.exposureEV = c.ev;
        r.clippedPatches = c.clipped;
        r.overexposed = c.overexposed;
        vx_Report report;
        report.setRecord(r);
        EXPECT_EQ(report.lookupSymbol("AVERAGE_DELTAE_ALL", 0, nullptr), QString::fromUtf8(c.average));
        EXPECT_EQ(report.lookupSymbol("AVERAGE_DELTAE_WHITE", 0, nullptr).contains("clipped"), false);
        if (c.german) QCoreApplication::removeTranslator(&german);
    }
    QLocale::setDefault(previous);
}
