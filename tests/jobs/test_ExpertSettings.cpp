// Expert settings of a job: defaults, typed values, temporary values, locks, tab queries, and the
// ExpertSettings element and page XML.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "vx_jobExpertSettings.h"

namespace {

const QString kDelta = QStringLiteral("\u0394");

// The element of a new settings object, keys in ascending order.
const QString kDefaultElement = QStringLiteral(
    "\t<ExpertSettings>\n"
    "\t\t<ExpertExposureOffset>None</ExpertExposureOffset>\n"
    "\t\t<ExpertIlluminantCamera locked='true'>As Shot</ExpertIlluminantCamera>\n"
    "\t\t<ExpertIlluminantICC>CIE_D50</ExpertIlluminantICC>\n"
    "\t\t<ExpertObserver>2-Degree</ExpertObserver>\n"
    "\t\t<ExpertProfileOptimization>\u0394E 2000</ExpertProfileOptimization>\n"
    "\t\t<ExpertProfileTypeC1>Photography Linear Response</ExpertProfileTypeC1>\n"
    "\t\t<ExpertProfileTypeCamera>Art Repro / Archival</ExpertProfileTypeCamera>\n"
    "\t\t<ExpertProfileTypeICC>Art Repro / Archival</ExpertProfileTypeICC>\n"
    "\t\t<ExpertQualityControl>Default</ExpertQualityControl>\n"
    "\t\t<ExpertWhitePoint>None</ExpertWhitePoint>\n"
    "\t</ExpertSettings>\n");

QString uiItem(const QString& tab, const QString& name, const QString& value, bool locked, bool fixed)
{
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return "<" + tab + "><name>" + name + "</name><value>" + value + "</value><locked>" + b(locked)
        + "</locked><lockFixed>" + b(fixed) + "</lockFixed></" + tab + ">";
}

void readElement(vx_jobExpertSettings& s, const QString& body)
{
    QDomDocument d;
    s.readFromXML(parsedRoot("<ExpertSettings>" + body + "</ExpertSettings>", d));
}

} // namespace

TEST(ExpertSettings, DefaultsGiveTheirTypedValues)
{
    const vx_jobExpertSettings s;
    EXPECT_EQ(s.profileTypeCameraVal(), 0);
    EXPECT_EQ(s.profileTypeC1Val(), 7);
    EXPECT_EQ(s.profileTypeICCVal(), 0);
    EXPECT_EQ(s.profileOptimizationVal(), 2);
    EXPECT_EQ(s.illuminantICCVal(), 1);
    EXPECT_EQ(s.observerVal(), 0);
    EXPECT_EQ(s.illuminantCameraVal(), 0);
    EXPECT_EQ(s.exposureOffsetVal(), 0.0);
    EXPECT_FALSE(s.autoExposureIsOn());
    EXPECT_TRUE(s.connectionSpaceXYZ());
    EXPECT_EQ(s.grayWeightVal(), 0);
    EXPECT_FALSE(s.shadingIsOn());
    EXPECT_TRUE(s.shading().isNull());
    EXPECT_EQ(s.qualityControl(), "Default");
    EXPECT_EQ(s.getItemValue("ExpertQualityControl"), "Default");
    EXPECT_TRUE(s.batchMode().isEmpty());
    EXPECT_FALSE(s.useCustomInfo());
    EXPECT_TRUE(s.profileTypeC1IsPhoto());
    EXPECT_FALSE(s.profileTypeC1IsFilmStd());
    EXPECT_FALSE(s.allAllLocked());
    EXPECT_FALSE(s.c1iccAllLocked());
    EXPECT_FALSE(s.cameraAllLocked());
    EXPECT_FALSE(s.c1AllLocked());
    EXPECT_FALSE(s.iccAllLocked());
    EXPECT_TRUE(s.removeAllTab());
    EXPECT_EQ(s.illuminantCamera(), "As Shot");
    EXPECT_EQ(s.illuminantICC(), "CIE_D50");
    EXPECT_EQ(s.profileOptimization(), kDelta + "E 2000");
}

TEST(ExpertSettings, TextsGiveTheTypedValuesOfTheirVocabulary)
{
    struct Case
    {
        const char* name;
        QString text;
        double (*typed)(const vx_jobExpertSettings&);
        double expected;
    };
    auto optimization = [](const vx_jobExpertSettings& s) { return double(s.profileOptimizationVal()); };
    auto illuminant = [](const vx_jobExpertSettings& s) { return double(s.illuminantICCVal()); };
    auto camera = [](const vx_jobExpertSettings& s) { return double(s.profileTypeCameraVal()); };
    auto c1 = [](const vx_jobExpertSettings& s) { return double(s.profileTypeC1Val()); };
    auto icc = [](const vx_jobExpertSettings& s) { return double(s.profileTypeICCVal()); };
    auto exposure = [](const vx_jobExpertSettings& s) { return s.exposureOffsetVal(); };
    auto observer = [](const vx_jobExpertSettings& s) { return double(s.observerVal()); };
    auto cameraIlluminant = [](const vx_jobExpertSettings& s) { return double(s.illuminantCameraVal()); };
    auto autoExposure = [](const vx_jobExpertSettings& s) { return double(s.autoExposureIsOn()); };
    const Case cases[] = {
        {"profileOptimization", kDelta + "E 76", optimization, 0},
        {"profileOptimization", kDelta + "E 94", optimization, 1},
        {"profileOptimization", kDelta + "E 2000L", optimization, 3},
        {"profileOptimization", "dE 76", optimization, 2}, // misspelt: CIEDE2000
        {"profileOptimization", kDelta + "E 1976", optimization, 2},
        {"ICCIlluminant", "D50", illuminant, 1},
        {"ICCIlluminant", "CIE_D50", illuminant, 1},
        {"ICCIlluminant", "cie_d50", illuminant, 0},
        {"ICCIlluminant", " CIE_D50", illuminant, 0},
        {"ICCIlluminant", "CIE_A", illuminant, 2},
        {"ICCIlluminant", "CIE_B", illuminant, 19},
        {"ICCIlluminant", "CIE_C", illuminant, 20},
        {"ICCIlluminant", "CIE_D55", illuminant, 17},
        {"ICCIlluminant", "CIE_D65", illuminant, 3},
        {"ICCIlluminant", "CIE_D75", illuminant, 18},
        {"ICCIlluminant", "CIE_E", illuminant, 16},
        {"ICCIlluminant", "CIE_F1", illuminant, 4},
        {"ICCIlluminant", "CIE_F7", illuminant, 10},
        {"ICCIlluminant", "CIE_F12", illuminant, 15},
        {"ICCIlluminant", "My Lamp", illuminant, 0},
        {"profileTypeCamera", "Repro+", camera, 4},
        {"profileTypeCamera", "Photography", camera, 1},
        {"profileTypeCamera", "Grayscale", camera, 10},
        {"profileTypeCamera", "Scanner", camera, 0},
        {"profileTypeC1", "Photography Linear Response", c1, 7},
        {"profileTypeC1", "Color", c1, 7},
        {"profileTypeC1", "", c1, 7},
        {"profileTypeC1", "Grayscale", c1, 10},
        {"profileTypeICC", "Photography", icc, 1},
        {"profileTypeICC", "Scanner", icc, 3},
        {"profileTypeICC", "Grayscale", icc, 10},
        {"exposureOffset", "0.5", exposure, 0.5},
        {"exposureOffset", "1", exposure, 1.0},
        {"exposureOffset", "1.5", exposure, 1.5},
        {"exposureOffset", "2", exposure, 2.0},
        {"exposureOffset", "2.5", exposure, 2.5},
        {"exposureOffset", "3", exposure, 3.0},
        {"exposureOffset", "3.5", exposure, 3.5},
        {"exposureOffset", "4", exposure, 4.0},
        {"exposureOffset", "4.5", exposure, 4.5},
        {"exposureOffset", "5", exposure, 5.0},
        {"exposureOffset", "5.5", exposure, 0.0},
        {"exposureOffset", "1.0", exposure, 0.0},
        {"observer", "10-Degree", observer, 1},
        {"observer", "10-degree", observer, 0},
        {"cameraIlluminant", "D65 + Std. Illuminant A", cameraIlluminant, 1},
        {"whitePoint", "Auto Exposure", autoExposure, 1},
        {"whitePoint", "auto exposure", autoExposure, 0},
    };
    for (const Case& c : cases) {
        vx_jobExpertSettings s;
        s.valueChanged(c.name, c.text, false);
        EXPECT_EQ(c.typed(s), c.expected) << c.name << " = \"" << c.text.toStdString() << "\"";
    }
    vx_jobExpertSettings grey;
    grey.valueChanged("profileTypeC1", "Grayscale", false);
    EXPECT_FALSE(grey.profileTypeC1IsPhoto());
    EXPECT_FALSE(grey.profileTypeC1IsFilmStd());
}

TEST(ExpertSettings, TemporaryValuesOverrideUntilClearedAndNeverReachAFile)
{
    vx_jobExpertSettings s;
    s.valueChanged("exposureOffset", "1.5", true);
    EXPECT_EQ(s.exposureOffsetVal(), 1.5);
    EXPECT_EQ(s.exposureOffset(), "1.5");
    EXPECT_EQ(s.makeExportXMLString(), kDefaultElement);
    EXPECT_TRUE(s.makeUIXMLString(false, true, "DCP").contains(uiItem("itemCamera", "exposureOffset", "1.5", false, false)));
    s.clearTemporaries();
    EXPECT_EQ(s.exposureOffsetVal(), 0.0);

    // An empty temporary value never hides the stored one.
    s.valueChanged("exposureOffset", "2", false);
    s.valueChanged("exposureOffset", "", true);
    EXPECT_EQ(s.exposureOffsetVal(), 2.0);
}

TEST(ExpertSettings, ChangesGoByUINameOnly)
{
    vx_jobExpertSettings s;
    s.valueChanged("ExpertObserver", "10-Degree", false);
    s.valueChanged("noSuchItem", "10-Degree", false);
    s.lockChanged("ExpertObserver", true);
    EXPECT_EQ(s.observerVal(), 0);
    EXPECT_EQ(s.makeExportXMLString(), kDefaultElement);

    // Locks steer the pages only; a locked item still takes a value.
    s.lockChanged("observer", true);
    s.valueChanged("observer", "10-Degree", false);
    EXPECT_EQ(s.observerVal(), 1);
    EXPECT_TRUE(s.makeExportXMLString().contains("<ExpertObserver locked='true'>10-Degree</ExpertObserver>"));

    // The camera illuminant's lock is fixed.
    s.lockChanged("cameraIlluminant", false);
    EXPECT_TRUE(s.makeExportXMLString().contains("<ExpertIlluminantCamera locked='true'>"));
}

TEST(ExpertSettings, TabQueriesLookAtTheItemsEachTabShows)
{
    vx_jobExpertSettings s;
    for (const char* name : {"profileOptimization", "ICCIlluminant", "observer"})
        s.lockChanged(name, true);
    // The QA checks are shown on all three tabs too.
    EXPECT_FALSE(s.allAllLocked());
    s.lockChanged("qualityControl", true);
    EXPECT_TRUE(s.allAllLocked());
    EXPECT_TRUE(s.c1iccAllLocked()); // no item of its own
    EXPECT_FALSE(s.cameraAllLocked());
    EXPECT_FALSE(s.iccAllLocked());
    EXPECT_FALSE(s.c1AllLocked());

    s.lockChanged("profileTypeCamera", true);
    EXPECT_FALSE(s.cameraAllLocked());
    s.lockChanged("exposureOffset", true);
    EXPECT_TRUE(s.cameraAllLocked());

    s.lockChanged("profileTypeICC", true);
    EXPECT_FALSE(s.iccAllLocked());
    s.lockChanged("whitePoint", true);
    EXPECT_TRUE(s.iccAllLocked());

    s.lockChanged("profileTypeC1", true);
    EXPECT_TRUE(s.c1AllLocked());

    // An including tab that is not all locked makes every tab it includes unlocked.
    s.lockChanged("observer", false);
    EXPECT_FALSE(s.allAllLocked());
    EXPECT_FALSE(s.cameraAllLocked());
    EXPECT_FALSE(s.c1AllLocked());
    EXPECT_FALSE(s.iccAllLocked());
}

TEST(ExpertSettings, IsAllLockedPassesOverSkippedTabsAndSpectralItems)
{
    vx_jobExpertSettings s;
    for (const char* name : {"profileTypeICC", "whitePoint", "profileOptimization", "qualityControl"})
        s.lockChanged(name, true);
    EXPECT_TRUE(s.isAllLocked(true, true, false, false));
    EXPECT_FALSE(s.isAllLocked(true, true, false, true));
    EXPECT_FALSE(s.isAllLocked(false, true, false, false));
    // All three tabs skipped: only the "itemAll" items are passed over too.
    EXPECT_TRUE(s.isAllLocked(true, true, true, true));
}

TEST(ExpertSettings, CopiesHoldTheirOwnItems)
{
    vx_jobExpertSettings a;
    a.valueChanged("observer", "10-Degree", false);
    vx_jobExpertSettings b;
    b = a;
    vx_jobExpertSettings c(a);
    EXPECT_EQ(b.observerVal(), 1);
    EXPECT_EQ(c.observerVal(), 1);
    a.valueChanged("observer", "2-Degree", false);
    b.lockChanged("observer", true);
    EXPECT_EQ(b.observerVal(), 1);
    EXPECT_EQ(c.observerVal(), 1);
    EXPECT_EQ(a.makeExportXMLString(), kDefaultElement);
    b = b;
    EXPECT_EQ(b.observerVal(), 1);
    b.resetDefaults();
    EXPECT_EQ(b.makeExportXMLString(), kDefaultElement);
    EXPECT_EQ(c.observerVal(), 1);
}

TEST(ExpertSettingsXml, ElementOfNewSettingsIsExactAndReadsBack)
{
    vx_jobExpertSettings s;
    EXPECT_EQ(s.makeExportXMLString(), kDefaultElement);
    vx_jobExpertSettings other;
    other.valueChanged("whitePoint", "Auto Exposure", false);
    QDomDocument d;
    other.readFromXML(parsedRoot(s.makeExportXMLString(), d));
    EXPECT_EQ(other.makeExportXMLString(), kDefaultElement);

    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(runXmllint(s.makeExportXMLString(), {"--noout"}), 0);
}

TEST(ExpertSettingsXml, LockAttributeSetsTheLockUnlessFixed)
{
    struct Case
    {
        QString element;
        bool locked;
    };
    const Case cases[] = {
        {"<ExpertObserver locked='true'>10-Degree</ExpertObserver>", true},
        {"<ExpertObserver locked=\"true\">10-Degree</ExpertObserver>", true},
        {"<ExpertObserver locked='TRUE'>10-Degree</ExpertObserver>", false},
        {"<ExpertObserver locked='1'>10-Degree</ExpertObserver>", false},
        {"<ExpertObserver>10-Degree</ExpertObserver>", false},
        {"<group><ExpertObserver locked='true'>10-Degree</ExpertObserver></group>", true},
    };
    for (const Case& c : cases) {
        vx_jobExpertSettings s;
        s.lockChanged("observer", !c.locked);
        readElement(s, c.element);
        EXPECT_EQ(s.observerVal(), 1) << c.element.toStdString();
        EXPECT_EQ(s.makeExportXMLString().contains("<ExpertObserver locked='true'>"), c.locked)
            << c.element.toStdString();
    }

    vx_jobExpertSettings s;
    readElement(s, "<ExpertIlluminantCamera>D65 + Std. Illuminant A</ExpertIlluminantCamera>");
    EXPECT_EQ(s.illuminantCameraVal(), 1);
    EXPECT_TRUE(s.makeExportXMLString().contains("<ExpertIlluminantCamera locked='true'>"));
}

TEST(ExpertSettingsXml, MissingEmptyOrDoubledElementsKeepTheItem)
{
    const QString bodies[] = {
        "",
        "<ExpertWhitePoint></ExpertWhitePoint>",
        "<ExpertWhitePoint/>",
        "<ExpertWhitePoint>None</ExpertWhitePoint><x><ExpertWhitePoint>None</ExpertWhitePoint></x>",
    };
    for (const QString& body : bodies) {
        vx_jobExpertSettings s;
        s.valueChanged("whitePoint", "Auto Exposure", false);
        s.lockChanged("whitePoint", true);
        readElement(s, body);
        EXPECT_TRUE(s.autoExposureIsOn()) << body.toStdString();
        EXPECT_TRUE(s.makeExportXMLString().contains("<ExpertWhitePoint locked='true'>Auto Exposure<"));
    }
    // Elements that name no item are not read; the QA checks are an item of their own.
    vx_jobExpertSettings s;
    readElement(s, "<ExpertBatchMode>On</ExpertBatchMode><ExpertGrayWeight>More</ExpertGrayWeight>");
    EXPECT_TRUE(s.batchMode().isEmpty());
    EXPECT_EQ(s.makeExportXMLString(), kDefaultElement);
    readElement(s, "<ExpertQualityControl>Metamorfoze</ExpertQualityControl>");
    EXPECT_EQ(s.qualityControl(), "Metamorfoze");
    // A job file written before the checks were offered keeps the default.
    vx_jobExpertSettings old;
    readElement(old, "<ExpertWhitePoint>None</ExpertWhitePoint>");
    EXPECT_EQ(old.qualityControl(), "Default");
}

TEST(ExpertSettingsXml, ReadingLeavesTemporaryValuesAlone)
{
    vx_jobExpertSettings s;
    s.valueChanged("exposureOffset", "1", true);
    readElement(s, "<ExpertExposureOffset>2</ExpertExposureOffset>");
    EXPECT_EQ(s.exposureOffsetVal(), 1.0);
    s.clearTemporaries();
    EXPECT_EQ(s.exposureOffsetVal(), 2.0);
}

TEST(ExpertSettingsXml, QuestionMarkForDeltaIsMended)
{
    const QString cases[][2] = {
        {"?E 94", kDelta + "E 94"},
        {"?", kDelta},
        {kDelta + "E 76", kDelta + "E 76"},
    };
    for (const auto& c : cases) {
        vx_jobExpertSettings s;
        readElement(s, "<ExpertProfileOptimization>" + c[0] + "</ExpertProfileOptimization>");
        EXPECT_EQ(s.profileOptimization(), c[1]) << c[0].toStdString();
    }
}

TEST(ExpertSettingsXml, MarkupCharactersInValuesAreWrittenEscapedAndReadBack)
{
    vx_jobExpertSettings s;
    const QString lamp = "Tom & Jerry <lamp> 3\r\n";
    s.valueChanged("ICCIlluminant", lamp, false);
    const QString xml = s.makeExportXMLString();
    EXPECT_TRUE(xml.contains("<ExpertIlluminantICC>Tom &amp; Jerry &lt;lamp&gt; 3&#13;\n</ExpertIlluminantICC>"));
    vx_jobExpertSettings back;
    QDomDocument d;
    back.readFromXML(parsedRoot(xml, d));
    EXPECT_EQ(back.illuminantICC(), lamp);
    EXPECT_EQ(back.illuminantICCVal(), 0);

    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(runXmllint(xml, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(xml, "/ExpertSettings/ExpertIlluminantICC"), lamp);
    const QString ui = s.makeUIXMLString(false, true, "");
    EXPECT_EQ(runXmllint(ui, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(ui, "/expertSettings/itemIcc[name='ICCIlluminant']/value"), lamp);
}

TEST(ExpertSettingsXml, PageXmlListsEachTabInRankOrder)
{
    vx_jobExpertSettings s;
    const QString optimization = kDelta + "E 2000";
    const QString camera = uiItem("itemCamera", "profileTypeCamera", "Art Repro / Archival", false, false)
        + uiItem("itemCamera", "profileOptimization", optimization, false, false)
        + uiItem("itemCamera", "ICCIlluminant", "CIE_D50", false, false)
        + uiItem("itemCamera", "observer", "2-Degree", false, false)
        + uiItem("itemCamera", "cameraIlluminant", "As Shot", true, true)
        + uiItem("itemCamera", "qualityControl", "Default", false, false)
        + uiItem("itemCamera", "exposureOffset", "None", false, false);
    EXPECT_EQ(s.makeUIXMLString(false, true, "DCP"), "<expertSettings>\n" + camera + "</expertSettings>\n");

    const QString c1 = uiItem("itemC1", "profileTypeC1", "Photography Linear Response", false, false)
        + uiItem("itemC1", "profileOptimization", optimization, false, false)
        + uiItem("itemC1", "qualityControl", "Default", false, false);
    EXPECT_EQ(s.makeUIXMLString(true, false, "C1"), "<expertSettings>\n" + c1 + "</expertSettings>\n");

    const QString icc = uiItem("itemIcc", "profileTypeICC", "Art Repro / Archival", false, false)
        + uiItem("itemIcc", "profileOptimization", optimization, false, false)
        + uiItem("itemIcc", "qualityControl", "Default", false, false)
        + uiItem("itemIcc", "whitePoint", "None", false, false);
    EXPECT_EQ(s.makeUIXMLString(false, false, "ICC"), "<expertSettings>\n" + icc + "</expertSettings>\n");

    // All tabs: the camera illuminant is left out when locked items are skipped.
    const QString all = s.makeUIXMLString(false, true, "");
    EXPECT_EQ(all.count("<itemCamera>"), 7);
    EXPECT_EQ(all.count("<itemC1>"), 5);
    EXPECT_EQ(all.count("<itemIcc>"), 6);
    EXPECT_FALSE(all.contains("itemAll"));
    const QString trimmed = s.makeUIXMLString(true, true, "");
    EXPECT_EQ(trimmed.count("<itemCamera>"), 6);
    EXPECT_FALSE(trimmed.contains("cameraIlluminant"));

    for (const char* filter : {"DNG", "dcp", "All"})
        EXPECT_EQ(s.makeUIXMLString(false, true, filter), "<expertSettings>\n</expertSettings>\n") << filter;

    vx_jobExpertSettings locked;
    for (const char* name : {"profileTypeCamera", "profileTypeC1", "profileTypeICC", "profileOptimization",
                             "ICCIlluminant", "observer", "exposureOffset", "whitePoint", "qualityControl"})
        locked.lockChanged(name, true);
    EXPECT_EQ(locked.makeUIXMLString(true, true, ""), "<expertSettings>\n</expertSettings>\n");
}
