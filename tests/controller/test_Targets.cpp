// Target templates: reading the "Targets" folder, the "allTargets" document, selecting and
// unselecting templates with their multiplicity and clones, reference files and the custom
// illuminants.

#include "ControllerTestSupport.h"

#include <QSet>
#include <QSignalSpy>
#include <QUrl>

namespace {

class TargetsTest : public ControllerTest
{
protected:
    static QString templates() { return vx_Application::templatesDirPath(); }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_FALSE(vxWriteFile(path, bytes).isEmpty());
    }
    // A template file named file.xml describing the chart name (markup in name escaped here).
    static void writeTemplate(const QString& file, const QString& name, const QString& picture = "Pictures/x.png")
    {
        QString escaped = name;
        escaped.replace("&", "&amp;").replace("<", "&lt;");
        writeFile(templates() + "/Targets/" + file + ".xml",
                  ("<targetdescription><name>" + escaped + "</name><TargetVendor>V</TargetVendor>"
                   "<TargetFullResFilePath>" + picture + "</TargetFullResFilePath>"
                   "<ReferencePath>References</ReferencePath><ReferenceName>" + file + ".txt</ReferenceName>"
                   "<patches>24</patches><rows>4</rows><columns>6</columns></targetdescription>")
                      .toUtf8());
        writeFile(templates() + "/References/" + file + ".txt", "CGATS.17\nNUMBER_OF_FIELDS 4\n");
    }
    // X and Y as templates, a started controller without jobs: the working job is in use.
    vexaQt& startWithTemplates()
    {
        notFirstStart();
        writeTemplate("x", "X");
        writeTemplate("y", "Y");
        return start();
    }
    static QString xpath(const QString& xml, const QString& path)
    {
        const QString file = QString::fromStdString(vxTestSandbox()) + "/all-targets.xml";
        if (vxWriteFile(file, xml.toUtf8()).isEmpty()) return "<not written>";
        const ToolRun run = runTool("xmllint", {"--xpath", "string(" + path + ")", file});
        if (run.exitCode != 0) return "<xmllint failed>";
        return QString::fromUtf8(run.out).trimmed();
    }
    QVariant key(const char* name) const { return mController->m_currentJob.value(QLatin1String(name)); }
    // A CGATS reference of sets remissions at 380 .. 720 nm (36 fields with SAMPLE_ID).
    static QByteArray spectralReference(int sets)
    {
        QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 36\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
        for (int nm = 380; nm <= 720; nm += 10) text += " R_" + QByteArray::number(nm);
        text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(sets) + "\nBEGIN_DATA\n";
        for (int i = 1; i <= sets; ++i) {
            text += QByteArray::number(i);
            for (int nm = 380; nm <= 720; nm += 10) text += " 0.5";
            text += "\n";
        }
        return text + "END_DATA\n";
    }
    QStringList targetEntries() const
    {
        QStringList names;
        for (const vx_targetInfo* t : mController->jobInUse()->mTargets.mTargetInfos)
            names << t->mName + (t->mIsClone ? "*" : "");
        return names;
    }
};

TEST_F(TargetsTest, TemplatesAreTheXmlFilesInNameOrder)
{
    notFirstStart();
    writeTemplate("b", "B");
    writeTemplate("a", "A&B", "Pictures/a#b.png");
    writeFile(templates() + "/Targets/notes.txt", "not a template");
    writeFile(templates() + "/Targets/x.xml", "<targetdescription><name>broken");
    writeFile(templates() + "/Pictures/a#b.png", "png");
    vexaQt& c = start();

    ASSERT_EQ(c.targetTemplates().size(), 3);
    EXPECT_EQ(c.targetTemplates()[0]->mName, "A&B");
    EXPECT_EQ(c.targetTemplates()[1]->mName, "B");
    // A file that does not parse still gives an entry with the default fields.
    EXPECT_EQ(c.targetTemplates()[2]->mName, "");
    EXPECT_EQ(c.targetTemplates()[2]->mPatches, 0);
    EXPECT_EQ(c.targetTemplates()[2]->mTargetMultiplicity, 1);

    const QString xml = c.m_allTargets.value("xml").toString();
    EXPECT_EQ(xml, c.makeAllTargetsUIXMLString());
    EXPECT_TRUE(xml.startsWith("<?xml version='1.0' encoding='UTF-8'?>\n<targets>\n<target>\n    <name>"));
    EXPECT_TRUE(xml.endsWith("</target>\n</targets>\n"));
    EXPECT_EQ(xpath(xml, "count(/targets/target)"), "3");
    EXPECT_EQ(xpath(xml, "/targets/target[1]/name"), "A&B");
    EXPECT_EQ(xpath(xml, "/targets/target[2]/index"), "1");
    // The picture's URL names the file, "#" and all.
    const QUrl icon(xpath(xml, "/targets/target[1]/targetIcon"));
    EXPECT_EQ(icon.toLocalFile(), templates() + "/Pictures/a#b.png");
    EXPECT_TRUE(QFileInfo::exists(icon.toLocalFile()));
    EXPECT_EQ(QUrl(xpath(xml, "/targets/target[1]/referenceFolder")).toLocalFile(), templates() + "/References");
    EXPECT_EQ(c.m_allTargets.value("firstSelectedIndex").toInt(), 0);
}

TEST_F(TargetsTest, NoTargetsFolderGivesAnEmptyList)
{
    notFirstStart();
    vexaQt& c = start();
    EXPECT_TRUE(c.targetTemplates().isEmpty());
    EXPECT_EQ(c.m_allTargets.value("xml").toString(), "<?xml version='1.0' encoding='UTF-8'?>\n<targets>\n</targets>\n");
}

TEST_F(TargetsTest, SelectingAgainRaisesTheMultiplicity)
{
    vexaQt& c = startWithTemplates();
    QSignalSpy completed(&c, &vexaQt::targetSelectionCompleted);

    c.targetSelected("X");
    EXPECT_EQ(targetEntries(), QStringList({"X"}));
    EXPECT_EQ(key("targetCount").toInt(), 1);
    EXPECT_EQ(c.targetMultiplicity("X"), 1);
    EXPECT_EQ(c.firstSelectedTargetIndex(), 0);

    c.targetSelected("X");
    EXPECT_EQ(targetEntries(), QStringList({"X", "X*"}));
    EXPECT_EQ(c.jobInUse()->mTargets.mTargetInfos[0]->mTargetMultiplicity, 2);
    EXPECT_EQ(key("targetCount").toInt(), 2);
    EXPECT_EQ(c.targetMultiplicity("X"), 2);
    EXPECT_EQ(xpath(key("targets").toString(), "/targets/target[2]/isClone"), "true");

    c.targetUnselected("X");
    EXPECT_EQ(targetEntries(), QStringList({"X"}));
    EXPECT_EQ(c.jobInUse()->mTargets.mTargetInfos[0]->mTargetMultiplicity, 1);
    c.targetUnselected("X");
    EXPECT_TRUE(targetEntries().isEmpty());
    EXPECT_EQ(key("targetCount").toInt(), 0);
    EXPECT_EQ(completed.count(), 4);

    // A name the job does not hold, or no template bears, changes nothing and tells nobody.
    c.targetUnselected("X");
    c.targetSelected("nothing");
    EXPECT_EQ(completed.count(), 4);
    EXPECT_TRUE(targetEntries().isEmpty());
    EXPECT_EQ(c.targetMultiplicity("X"), 0);
}

TEST_F(TargetsTest, TheSecondIlluminantClonesOnRebuild)
{
    vexaQt& c = startWithTemplates();
    c.jobInUse()->expertSettings()->valueChanged("cameraIlluminant", "D65 + Std. Illuminant A", false);
    c.targetSelected("Y");
    EXPECT_EQ(targetEntries(), QStringList({"Y"}));
    c.jobInUse()->checkCloneTargets();
    EXPECT_EQ(targetEntries(), QStringList({"Y", "Y*"}));
    EXPECT_EQ(c.targetMultiplicity("Y"), 2);
    EXPECT_EQ(c.jobInUse()->mTargets.mTargetInfos[0]->mTargetMultiplicity, 1);
    // The first selected template is the second one.
    EXPECT_EQ(c.firstSelectedTargetIndex(), 1);
    c.targetUnselected("Y");
    EXPECT_TRUE(targetEntries().isEmpty());
    EXPECT_EQ(c.firstSelectedTargetIndex(), 0);
}

TEST_F(TargetsTest, ReferenceFilesFollowTheUrlAndTheJob)
{
    vexaQt& c = startWithTemplates();
    c.targetSelected("X");
    c.targetSelected("X");
    writeFile(templates() + "/Other/new.txt", spectralReference(24));
    DebugCapture debug;
    c.changeTargetReferenceFile("X", QUrl::fromLocalFile(templates() + "/Other/new.txt").toString());
    const vx_targetInfo* templ = c.findTargetObject("X");
    ASSERT_TRUE(templ);
    EXPECT_EQ(templ->mReferencePath, "Other");
    EXPECT_EQ(templ->mReferenceName, "new.txt");
    for (const vx_targetInfo* t : c.jobInUse()->mTargets.mTargetInfos) EXPECT_EQ(t->mReferenceFilePath, templates() + "/Other/new.txt");
    EXPECT_TRUE(debug.has("Changed target is spectral= yes"));
    const QString xml = c.m_allTargets.value("xml").toString();
    EXPECT_EQ(QUrl(xpath(xml, "/targets/target[1]/referenceFolder")).toLocalFile(), templates() + "/Other");
    EXPECT_EQ(xpath(xml, "/targets/target[1]/@selected"), "true");

    // A name no template bears changes nothing.
    c.changeTargetReferenceFile("nothing", templates() + "/Other/new.txt");
    EXPECT_EQ(c.findTargetObject("Y")->mReferenceName, "y.txt");

    // The templates take over the files of a job made current.
    vx_targetInfo* y = new vx_targetInfo();
    y->copyFrom(*c.findTargetObject("Y"));
    y->changeReferenceFile(templates() + "/Other/new.txt");
    c.jobInUse()->mTargets.setTargetInfo(y);
    c.overwriteAllTargetReferenceFilesWithJob(c.jobInUse());
    EXPECT_EQ(c.findTargetObject("Y")->mReferenceName, "new.txt");

    // A job file's reference outside the templates folder is not followed: the template shows
    // the job's reference by its name, with the data the job embeds, and its row says so.
    y->mReferenceFilePath.clear();
    y->mReferencePath = "/home/someone/Measurements";
    y->mReferenceName = "mine.txt";
    y->mReferenceData = "CGATS.17\nNUMBER_OF_FIELDS 4\n";
    c.overwriteAllTargetReferenceFilesWithJob(c.jobInUse());
    const vx_targetInfo* shown = c.findTargetObject("Y");
    EXPECT_EQ(shown->mReferenceName, "mine.txt");
    EXPECT_EQ(shown->mReferenceData, y->mReferenceData);
    EXPECT_TRUE(shown->mReferenceFilePath.isEmpty());
    EXPECT_EQ(xpath(c.makeAllTargetsUIXMLString(), "/targets/target[2]/referenceName"), "mine.txt");
}

// A reference file chosen for a target that holds no colour values of the chart (no Lab, XYZ or
// spectral columns, not CGATS) is refused when chosen, in words that
// name the file, the target and what is wrong; the target keeps its reference.
TEST_F(TargetsTest, AReferenceFileThatCannotBeTheTargetsIsRefusedWhenChosen)
{
    vexaQt& c = startWithTemplates();
    c.targetSelected("X");
    const QString kept = c.findTargetObject("X")->mReferenceFilePath;
    const struct
    {
        const char* file;
        QByteArray text;
        const char* why;
    } cases[] = {
        {"rgb only.txt",
         "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n"
         "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 1 2 3\nEND_DATA\n",
         "they hold no values of the chart's patches that can be used (Lab, XYZ or spectra)"},
        {"text.txt", "L* a* b*\n50 0 0\n", "they are not measurement data in CGATS form"},
    };
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.file);
        const QString path = templates() + "/Other/" + c2.file;
        writeFile(path, c2.text);
        c.m_currentJob.insert("alertCriticalTitle", QString());
        c.changeTargetReferenceFile("X", QUrl::fromLocalFile(path).toString());
        EXPECT_EQ(key("alertCriticalTitle").toString(), "Reference data not usable");
        EXPECT_EQ(key("alertCriticalMessage").toString(),
                  QString("The reference data '%1' cannot be used for the target 'X': %2. The target keeps its "
                          "reference data.")
                      .arg(path, c2.why));
        EXPECT_EQ(c.findTargetObject("X")->mReferenceFilePath, kept);
        for (const vx_targetInfo* t : c.jobInUse()->mTargets.mTargetInfos) EXPECT_EQ(t->mReferenceFilePath, kept);
        c.alertClosed("Critical");
    }
}

// A reference file whose values cannot be the chart's colours is refused when chosen, the fault
// named as the file gives it: a value that is no colour's by its data set and the file's own name
// of its column (in every spelling of spectral columns the reader takes), a set with a value
// missing by its place, whether the file's words are parted by spaces, tabs or both.
TEST_F(TargetsTest, AReferenceFileWithBadValuesIsRefusedWithTheFilesOwnWords)
{
    notFirstStart();
    // a chart of two patches, A1 and A2
    writeFile(templates() + "/Targets/z.xml",
              "<targetdescription><name>Z</name><ReferencePath>References</ReferencePath>"
              "<ReferenceName>z.txt</ReferenceName><patches>2</patches><rows>1</rows><columns>2</columns>"
              "<targetdefinition>\nCGATS.17\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC CONTROL\n"
              "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 A1 N\n2 A2 N\nEND_DATA\n</targetdefinition>"
              "</targetdescription>");
    vexaQt& c = start();
    // remissions at 380 .. 730 nm in columns named prefix + wavelength; the second set's value at
    // the wavelength bad given as text
    const auto spectra = [](const QByteArray& prefix, int bad, const QByteArray& text) {
        QByteArray data = "CGATS.17\nNUMBER_OF_FIELDS 38\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC";
        for (int nm = 380; nm <= 730; nm += 10) data += " " + prefix + QByteArray::number(nm);
        data += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n";
        for (int set = 1; set <= 2; ++set) {
            data += QByteArray::number(set) + " A" + QByteArray::number(set);
            for (int nm = 380; nm <= 730; nm += 10) data += " " + (set == 2 && nm == bad ? text : QByteArray("0.5"));
            data += "\n";
        }
        return data + "END_DATA\n";
    };
    // L*a*b* of the two sets, the second short of a value, the words parted as given
    const auto shortLab = [](const char* space) {
        QByteArray data = "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC LAB_L LAB_A LAB_B\n"
                          "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 A1 50 0 0\n2 A2 40 10\nEND_DATA\n";
        return data.replace(" ", space);
    };
    const struct
    {
        const char* name;
        QByteArray text;
        const char* why;
    } cases[] = {
        {"R_", spectra("R_", 410, "abc"), "the data set 2 ('A2') holds 'abc' for R_410"},
        {"SPECTRAL_", spectra("SPECTRAL_", 410, "abc"), "the data set 2 ('A2') holds 'abc' for SPECTRAL_410"},
        {"SPECTRAL_ nan", spectra("SPECTRAL_", 440, "nan"), "the data set 2 ('A2') holds 'nan' for SPECTRAL_440"},
        {"SPECTRAL_ inf", spectra("SPECTRAL_", 730, "-inf"), "the data set 2 ('A2') holds '-inf' for SPECTRAL_730"},
        {"SPECTRUM_", spectra("SPECTRUM_", 410, "abc"), "the data set 2 ('A2') holds 'abc' for SPECTRUM_410"},
        {"nm", spectra("nm", 410, "abc"), "the data set 2 ('A2') holds 'abc' for nm410"},
        {"nm_", spectra("nm_", 410, "1e39"), "the data set 2 ('A2') holds '1e39' for nm_410"},
        {"NM_", spectra("NM_", 380, "x"), "the data set 2 ('A2') holds 'x' for NM_380"},
        {"Lab_L", "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC Lab_L Lab_a Lab_b\n"
                  "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 A1 50 0 0\n2 A2 abc 0 0\nEND_DATA\n",
         "the data set 2 ('A2') holds 'abc' for Lab_L"},
        {"spaces", shortLab(" "), "the data set 2 ('A2') holds 4 values where NUMBER_OF_FIELDS names 5"},
        {"tabs", shortLab("\t"), "the data set 2 ('A2') holds 4 values where NUMBER_OF_FIELDS names 5"},
        {"tabs and spaces", shortLab(" \t"), "the data set 2 ('A2') holds 4 values where NUMBER_OF_FIELDS names 5"},
    };
    c.targetSelected("Z");
    const QString kept = c.findTargetObject("Z")->mReferenceFilePath;
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const QString path = templates() + "/Other/" + bad.name + ".txt";
        writeFile(path, bad.text);
        c.changeTargetReferenceFile("Z", QUrl::fromLocalFile(path).toString());
        EXPECT_EQ(key("alertCriticalTitle").toString(), "Reference data not usable");
        const QString message = key("alertCriticalMessage").toString();
        EXPECT_TRUE(message.startsWith(QString("The reference data '%1' cannot be used for the target 'Z': %2")
                                           .arg(path, bad.why)))
            << message.toStdString();
        EXPECT_EQ(c.jobInUse()->mTargets.mTargetInfos.first()->mReferenceFilePath, kept);
        c.alertClosed("Critical");
    }
    // spectra in such columns, every value a colour's, are taken
    const QString good = templates() + "/Other/good.txt";
    writeFile(good, spectra("SPECTRAL_", 410, "0.5"));
    c.changeTargetReferenceFile("Z", QUrl::fromLocalFile(good).toString());
    EXPECT_TRUE(key("alertCriticalTitle").toString().isEmpty()) << key("alertCriticalMessage").toString().toStdString();
    EXPECT_EQ(c.jobInUse()->mTargets.mTargetInfos.first()->mReferenceFilePath, good);
}

TEST_F(TargetsTest, CustomIlluminantsByBaseName)
{
    notFirstStart();
    vexaQt& c = start();
    EXPECT_EQ(c.getCustomIlluminants(), "");
    QDir().mkpath(vx_Application::illuminantsDirPath());
    EXPECT_EQ(c.getCustomIlluminants(), "");
    writeFile(vx_Application::illuminantsDirPath() + "/x.y.z", "1");
    writeFile(vx_Application::illuminantsDirPath() + "/Tungsten.txt", "1");
    const QStringList names = c.getCustomIlluminants().split('|');
    EXPECT_EQ(c.getCustomIlluminants().count('|'), 1);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), QSet<QString>({"x", "Tungsten"}));
}

} // namespace
