// The target pages against the recording controller: the target selection with its rows, the
// multi-target question, the bottom bar and the reference file dialog; the targets overview and
// summary; the target picture's badge.

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QTest>

#include "QuickItems.h"
#include "qml_harness.h"
#include "vx_wait.h"

namespace {

// A missing item gives a marker such as "<no tileName>" and not an empty text, so a comparison
// fails with the name of what was missing and can't be confused with an item that is there but
// blank.
QString textIn(QQuickItem* root, const QString& name)
{
    QQuickItem* i = findItem(root, name);
    return i ? i->property("text").toString() : QString("<no " + name + ">");
}

// The item's rectangle in scene coordinates, for picking its part out of a grabbed window. This
// fits as long as one scene unit is one pixel of the picture.
QRect sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
}

// Grabs the window for pixel checks. The picture is also written as a PNG when VX_SCREENSHOT_DIR
// names a directory; with the variable unset or empty nothing is saved and the checks run just the
// same.
QImage shot(QmlWindow& w, const QString& name)
{
    const QImage image = w.window->grabWindow();
    const QByteArray dir = qgetenv("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    return image;
}

// The particulars of a template that differ between the rows; templatesXml fills in the remaining
// elements with the same values for each one.
struct Template
{
    QString name, manufacturer, reference;
    int patches, rows, columns;
};

// The templates document as the controller writes it.
QString templatesXml(const QList<Template>& templates)
{
    // The index element is the position in the list, counted from 0, which is what
    // firstSelectedIndex refers to in the scrolling test. Texts go in unescaped, so names given
    // here must be free of "&" and "<". An empty list gives a document without targets.
    QString xml = "<?xml version='1.0' encoding='UTF-8'?>\n<targets>\n";
    int index = 0;
    for (const Template& t : templates) {
        xml += "<target>\n";
        xml += "    <name>" + t.name + "</name>\n    <index>" + QString::number(index++) + "</index>\n";
        xml += "    <isClone>false</isClone>\n    <model>" + t.name + "</model>\n    <profileType>ICC</profileType>\n";
        xml += "    <referenceName>" + t.reference + "</referenceName>\n";
        // Written as a file URL, because the reference dialog test expects the dialog's folder to
        // equal exactly this address.
        xml += "    <referenceFolder>" + QUrl::fromLocalFile(VX_TEST_DATA_DIR).toString()
               + "</referenceFolder>\n    <qcSet>Unknown</qcSet>\n";
        xml += "    <targetIcon>image://targets/" + t.name + ".0</targetIcon><targetTint></targetTint><shotsCount>0</shotsCount>\n";
        xml += "    <manufacturer>" + t.manufacturer + "</manufacturer>\n";
        xml += QString("    <patches>%1</patches>\n    <rows>%2</rows>\n    <columns>%3</columns>\n")
                   .arg(t.patches).arg(t.rows).arg(t.columns);
        xml += "</target>\n";
    }
    return xml + "</targets>\n";
}

// The names double as keys: rows are looked up by them and recorded calls contain them. The
// figures agree with each other, 4 x 6 = 24, 10 x 14 = 140 and 1 x 12 = 12, and the first test
// reads several of them back.
const QList<Template> kTemplates = {
    {"ColorChecker", "X-Rite", "ColorChecker.txt", 24, 4, 6},
    {"Digital SG", "X-Rite", "DigitalSG.txt", 140, 10, 14},
    {"Museum Grey", "Quellmarke", "MuseumGrey.txt", 12, 1, 12},
};

// Opens the target selection with the three templates and no target chosen, anew for each test.
// Tests act through hover and clickChoice, then look at the rows, at the recorded controller calls
// and at the current job's targetCount.
class TargetPages : public ::testing::Test
{
protected:
    QmlWindow w{false};

    void SetUp() override
    {
        // The data must be in place before the page is opened, since the rows are made from this
        // document.
        w.allTargets.insert("xml", templatesXml(kTemplates));
        w.allTargets.insert("firstSelectedIndex", 0);
        w.currentJob.insert("targetCount", 0);
        w.eval("Script.goSelectTargets()");
        // Rows appear some time after the page is shown. Museum Grey is the last template of the
        // list, so the wait is for the end of it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return row("Museum Grey") != nullptr; }, kVxWaitMs));
        EXPECT_TRUE(w.nextFrame());
        // Opening the page may already have called the controller. Clearing the record lets a test
        // compare complete call lists with what its own clicks caused.
        w.controller.calls.clear();
    }
    // Checked after each test of the fixture, so a test body needs no such line of its own.
    void TearDown() override { EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString(); }

    // Gives null while the row is not made, which SetUp waits on, and again once the hidden page
    // has let its rows go.
    QQuickItem* row(const QString& name) const { return w.item("targetRow_" + name); }
    QQuickItem* page() const { return w.item("selectTargets"); }
    void hover(QQuickItem* item, double fx = 0.5)
    {
        // The point is a quarter of the way down the item, and fx chooses how far across. That
        // matters for a selected row, whose left and right halves offer different things.
        const QPoint at = item->mapToScene(QPointF(item->width() * fx, item->height() / 4)).toPoint();
        // Goes to a point 3 pixels off first, so that the second call is a real movement even when
        // the mouse was already resting at the target.
        QTest::mouseMove(w.window, at - QPoint(3, 3));
        QTest::mouseMove(w.window, at);
        EXPECT_TRUE(w.nextFrame());
    }
    // a click somewhere over the row's choice area; fx is the part of its width from the left
    void clickChoice(const QString& name, double fx = 0.5)
    {
        // Clicks at the same height as hover. On a selected row an fx below 0.5 removes an
        // instance and one above it adds another; on an unselected row the default middle simply
        // selects.
        QQuickItem* area = findItem(row(name), "choiceArea");
        // (QTest dates a press after a release by more than the double-click interval: no double click)
        w.click(area, QPointF(area->width() * fx, area->height() / 4));
        EXPECT_TRUE(w.nextFrame());
    }
    bool alertShown() const { return w.item("multiTargetAlert")->isVisible(); }
};

TEST_F(TargetPages, RowsUnselectedHoveredAndSelectedAreDrawnWithTheirTexts)
{
    QQuickItem* checker = row("ColorChecker");
    ASSERT_NE(checker, nullptr);
    // The scrolling test multiplies this row height by an index, so the two have to change
    // together.
    EXPECT_EQ(checker->height(), 270);
    EXPECT_EQ(textIn(checker, "manufacturerValue"), "X-Rite");
    EXPECT_EQ(textIn(checker, "modelValue"), "ColorChecker");
    EXPECT_EQ(textIn(checker, "referenceValue"), "ColorChecker.txt");
    EXPECT_EQ(textIn(checker, "patchesValue"), "24");
    EXPECT_EQ(textIn(checker, "columnsValue"), "6");
    EXPECT_EQ(textIn(checker, "rowsValue"), "4");
    EXPECT_EQ(textIn(row("Digital SG"), "patchesValue"), "140");
    // The panel exists while hidden, so it can be fetched once here and asked again for its
    // visibility after the mouse has moved.
    QQuickItem* panel = findItem(checker, "choicePanel");
    EXPECT_FALSE(panel->isVisible());
    QImage image = shot(w, "targets-unselected");
    EXPECT_GT(colours(image, sceneRect(checker)), 20);

    // the mouse over the particulars brings up SELECT with the reference button
    hover(findItem(checker, "choiceArea"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(textIn(panel, "choiceText"), "SELECT");
    EXPECT_EQ(findItem(panel, "referenceButton")->property("label").toString(), "ColorChecker.txt");
    EXPECT_EQ(findItem(panel, "panelBackground")->property("color").value<QColor>(), QColor("#111111"));
    image = shot(w, "targets-hovered");
    const QRect panelRect = sceneRect(panel);
    EXPECT_GT(colours(image, panelRect), 10);
    // the dark panel darkens what lies under it
    EXPECT_LT(QColor(image.pixel(panelRect.left() + 12, panelRect.center().y())).lightness(), 60);

    // selected: the halves and the resting state
    clickChoice("ColorChecker");
    EXPECT_TRUE(checker->property("isSelected").toBool());
    // What a selected row shows for one position of the mouse. A negative fx means that the mouse
    // is over the row's icon and so outside the choice area, which is the resting state.
    struct Side { double fx; const char* text; const char* panel; const char* mark; const char* button; };
    const Side sides[] = {
        {0.25, "CLICK TO DESELECT / REMOVE INSTANCES", "#9A615B", "icon-deselect.png", "#664444"},
        {0.75, "CLICK TO ADD MORE INSTANCES", "#7C9766", "icon-select-more.png", "#446644"},
        {-1, "ALREADY SELECTED", "#7C9766", "icon-selected.png", "#446644"},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.text);
        // The icon belongs to the row but not to the choice area, so the panel stays visible there
        // without offering either half's action.
        if (s.fx < 0) hover(findItem(checker, "rowIcon"));
        else hover(findItem(checker, "choiceArea"), s.fx);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(textIn(panel, "choiceText"), s.text);
        EXPECT_EQ(findItem(panel, "panelBackground")->property("color").value<QColor>(), QColor(s.panel));
        EXPECT_TRUE(findItem(panel, "selectionMark")->property("source").toString().endsWith(s.mark));
        EXPECT_EQ(findItem(panel, "referenceButton")->property("buttonColor").value<QColor>(), QColor(s.button));
        image = shot(w, QString("targets-selected-%1").arg(s.fx < 0 ? "rest" : s.fx < 0.5 ? "left" : "right"));
        // Uses the rectangle measured while the row was still unselected, so the panel has to keep
        // its place when the row becomes selected. The sample lies 12 pixels inside the left edge
        // at half height.
        const QColor inside = image.pixel(panelRect.left() + 12, panelRect.center().y());
        // The panel need not be drawn in its exact colour, so a distance of 14 is allowed. For
        // #9A615B red is 154, and a pixel from 140 to 168 passes; green is 97, which allows 83 to
        // 111.
        EXPECT_NEAR(inside.red(), QColor(s.panel).red(), 14);
        EXPECT_NEAR(inside.green(), QColor(s.panel).green(), 14);
    }
}

// Follows the job from no target to three. The question belongs to the step from one target to
// two, so it must stay away both before that step and after it.
TEST_F(TargetPages, FirstTargetNeedsNoConfirmationTheSecondAsksAndCancelKeepsOne)
{
    clickChoice("ColorChecker");
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(w.controller.callsOf("targetSelected"), QStringList{"targetSelected(ColorChecker)"});
    EXPECT_EQ(w.currentJob.value("targetCount").toInt(), 1);

    clickChoice("Digital SG");
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(w.item("multiTargetAlert")->z(), 100);
    w.click(findItem(w.item("multiTargetAlert"), "button_cancel"));
    EXPECT_FALSE(alertShown());
    EXPECT_FALSE(row("Digital SG")->property("isSelected").toBool());
    // The count is still the one call from ColorChecker: the page asks first and tells the
    // controller after CONTINUE, so cancelling leaves nothing to undo.
    EXPECT_EQ(w.controller.callsOf("targetSelected").size(), 1);
    EXPECT_EQ(w.currentJob.value("targetCount").toInt(), 1);

    // CONTINUE makes the multi-target job; a third target is not asked for
    clickChoice("Digital SG");
    ASSERT_TRUE(alertShown());
    w.click(findItem(w.item("multiTargetAlert"), "button_continue"));
    EXPECT_FALSE(alertShown());
    EXPECT_TRUE(row("Digital SG")->property("isSelected").toBool());
    // Confirming also makes the new row the page's current item, not just a selected one.
    EXPECT_EQ(page()->property("currentItem").value<QQuickItem*>(), row("Digital SG"));
    clickChoice("Museum Grey");
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(w.controller.callsOf("targetSelected"),
              (QStringList{"targetSelected(ColorChecker)", "targetSelected(Digital SG)", "targetSelected(Museum Grey)"}));
    EXPECT_EQ(w.currentJob.value("targetCount").toInt(), 3);
}

// A row stands for a template that the job may hold several times. Its mark has to follow the
// number of instances, going out with the last one and not with the first removal.
TEST_F(TargetPages, TargetSelectedTwiceStaysMarkedAfterOneDeselection)
{
    clickChoice("ColorChecker");
    // the right half adds an instance: the job's one target asks first
    clickChoice("ColorChecker", 0.75);
    ASSERT_TRUE(alertShown());
    w.click(findItem(w.item("multiTargetAlert"), "button_continue"));
    // The same template twice counts as a multi-target job, which is why the question came up
    // although no second row was touched.
    EXPECT_EQ(w.controller.targetInstances.value("ColorChecker"), 2);

    // Takes the instances from 2 to 1, so the row stays marked; the next click takes them from 1
    // to 0 and clears it.
    clickChoice("ColorChecker", 0.25);
    EXPECT_TRUE(row("ColorChecker")->property("isSelected").toBool());
    EXPECT_EQ(w.controller.targetInstances.value("ColorChecker"), 1);
    clickChoice("ColorChecker", 0.25);
    EXPECT_FALSE(row("ColorChecker")->property("isSelected").toBool());
    // The entry has to be gone and not merely stand at 0, so contains is asked here, where value
    // would give 0 in both cases.
    EXPECT_FALSE(w.controller.targetInstances.contains("ColorChecker"));
    // the page asks for the multiplicity before each removal
    QStringList order = w.controller.calls.filter(QRegExp("^target(Multiplicity|Unselected)"));
    // Filtering keeps the order of the calls, so this proves the alternation and not just the
    // number of each call.
    EXPECT_EQ(order, (QStringList{"targetMultiplicity(ColorChecker)", "targetUnselected(ColorChecker)",
                                  "targetMultiplicity(ColorChecker)", "targetUnselected(ColorChecker)"}));
}

TEST_F(TargetPages, ExpertModeAndSaveJobWaitForATargetThenLeadOn)
{
    QQuickItem* bar = w.item("targetBottomBar");
    const QString title = w.title();
    EXPECT_EQ(title, "  Museum Job - Select your Target");
    // Both buttons are clicked while no target is selected. The unchanged title and the hidden
    // expert page and save dialog show that the clicks had no effect.
    w.click(findItem(bar, "expertButton"));
    w.click(findItem(bar, "saveButton"));
    EXPECT_EQ(w.title(), title);
    EXPECT_FALSE(w.item("selectTargetsExpert")->isVisible());
    EXPECT_FALSE(w.item("saveJobDialog")->isVisible());
    EXPECT_EQ(findItem(bar, "expertButton")->property("disabled").toBool(), true);

    clickChoice("Museum Grey");
    EXPECT_EQ(textIn(findItem(bar, "targetBarSummary"), "summaryCount"), "1");
    EXPECT_FALSE(findItem(bar, "expertButton")->property("disabled").toBool());
    w.click(findItem(bar, "expertButton"));
    EXPECT_EQ(w.title(), "  Museum Job - Expert Mode - Define your Custom Information");
    EXPECT_TRUE(w.item("selectTargetsExpert")->isVisible());
    // With hideMain set, the expert page takes the place of the list and the bottom bar within the
    // same page; the way back must clear it again.
    EXPECT_TRUE(page()->property("hideMain").toBool());
    EXPECT_FALSE(w.item("targetList")->isVisible());
    EXPECT_FALSE(bar->isVisible());
    // the expert page's BACK hides it and tells its host, which returns to the selection
    QQuickItem* expert = w.item("selectTargetsExpert");
    QMetaObject::invokeMethod(expert, "hide");
    // Stands in for the BACK button by doing its two steps by hand. The receiver is read from the
    // expert page's parentItem property, so this also needs the host to have set it.
    QMetaObject::invokeMethod(expert->property("parentItem").value<QObject*>(), "backClicked");
    EXPECT_EQ(w.visiblePages(), QStringList{"selectTargets"});
    EXPECT_FALSE(page()->property("hideMain").toBool());
    EXPECT_FALSE(w.item("selectTargetsExpert")->isVisible());
    EXPECT_TRUE(w.item("targetList")->isVisible());
    EXPECT_EQ(w.title(), title);

    // SAVE JOB: the name is offered whole and selected; START PROFILING saves and goes to the jobs
    w.click(findItem(bar, "saveButton"));
    QQuickItem* dialog = w.item("saveJobDialog");
    ASSERT_TRUE(dialog->isVisible());
    QQuickItem* field = findItem(dialog, "enterNameField");
    EXPECT_EQ(field->property("text").toString(), "Museum Job");
    // The whole name is selected, so the first key typed below replaces it and the rest are
    // appended. Without the selection the job would not be saved as plain "Lab Job".
    EXPECT_EQ(field->property("selectedText").toString(), "Museum Job");
    EXPECT_TRUE(field->hasActiveFocus());
    // Keys go to the window and reach the field through its active focus, which is why focus is
    // checked first.
    for (char c : std::string("Lab Job")) QTest::keyClick(w.window, c);
    w.click(findItem(dialog, "button_startProfiling"));
    EXPECT_EQ(w.controller.callsOf("saveCurrentJob"), QStringList{"saveCurrentJob(0) as Lab Job"});
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
}

TEST_F(TargetPages, SaveJobAddNewJobLeadsToTheJobEditor)
{
    clickChoice("ColorChecker");
    w.click(findItem(w.item("targetBottomBar"), "saveButton"));
    w.click(findItem(w.item("saveJobDialog"), "button_addNewJob"));
    // Nothing was typed in the dialog, so the offered name is the one saved. The way out differs
    // from START PROFILING just in the page that follows.
    EXPECT_EQ(w.controller.callsOf("saveCurrentJob"), QStringList{"saveCurrentJob(0) as Museum Job"});
    EXPECT_EQ(w.visiblePages(), QStringList{"manageJobs"});
}

TEST_F(TargetPages, BackReloadsTheJobAndShowsTheJobEditor)
{
    // a job saved as it is (a change not saved asks first, see TargetSelection)
    w.controller.existingJobs << "Museum Job";
    // The job is both known to the controller and unmodified, so BACK may leave without the
    // question about unsaved changes.
    w.controller.modified = false;
    clickChoice("ColorChecker");
    w.click(findItem(w.item("targetBottomBar"), "backButton"));
    EXPECT_FALSE(w.item("unsavedJobAlert")->isVisible());
    // The job is reloaded first and the temporaries are cleared after it; the comparison holds the
    // page to that order.
    EXPECT_EQ(w.controller.calls.filter(QRegExp("^(reloadJob|clearTemporaries)")),
              (QStringList{"reloadJob(Museum Job)", "clearTemporaries()"}));
    EXPECT_EQ(w.visiblePages(), QStringList{"manageJobs"});
    // hidden, the page lets its rows go; shown again it reads the templates anew
    EXPECT_TRUE(QTest::qWaitFor([&] { return row("ColorChecker") == nullptr; }, kVxWaitMs));
}

TEST_F(TargetPages, ReferenceButtonOpensTheFileDialogAndTheChoiceGoesToTheController)
{
    QQuickItem* checker = row("ColorChecker");
    // The button sits on the choice panel, which is hidden until the mouse is over the row, so it
    // couldn't be clicked without this.
    hover(findItem(checker, "choiceArea"));
    QQuickItem* button = findItem(checker, "referenceButton");
    ASSERT_TRUE(button->isVisible());
    // Looked up as a QObject child of the row, because the dialog is not handled as a visual item
    // here. Each row has its own dialog, hence the search starts at the row.
    QObject* dialog = checker->findChild<QObject*>("referenceDialog");
    ASSERT_NE(dialog, nullptr);
    // the dialog starts in the template's reference folder
    EXPECT_EQ(dialog->property("folder").toUrl().toString(), QUrl::fromLocalFile(VX_TEST_DATA_DIR).toString());
    w.click(button);
    EXPECT_TRUE(dialog->property("visible").toBool());
    // The property alone would say just that the QML side believes the dialog to be open. This
    // fetches the QFileDialog on screen, whose directory is then compared as an absolute path.
    QFileDialog* shown = openFileDialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->directory().absolutePath(), QDir(VX_TEST_DATA_DIR).absolutePath());
    EXPECT_EQ(dialog->property("title").toString(), "Please choose a reference file");
    EXPECT_EQ(dialog->property("nameFilters").toStringList(), QStringList{"All files (*)"});
    EXPECT_FALSE(dialog->property("selectMultiple").toBool());
    QMetaObject::invokeMethod(dialog, "close");
    // Opening the dialog and closing it without a choice must leave the controller untouched.
    EXPECT_TRUE(w.controller.callsOf("changeTargetReferenceFile").isEmpty());
    EXPECT_TRUE(w.controller.callsOf("dialogFolder").isEmpty());

    // the user's choice
    QMetaObject::invokeMethod(checker, "referenceChosen", Q_ARG(QVariant, QUrl("file:///data/other/New Ref.txt")));
    // The choice was handed straight to the row's handler, so no file has to exist at that path.
    // The call must name the template as well as the address.
    EXPECT_EQ(w.controller.callsOf("changeTargetReferenceFile"),
              QStringList{"changeTargetReferenceFile(ColorChecker,file:///data/other/New Ref.txt)"});
}

TEST_F(TargetPages, ShowScrollsToTheFirstSelectedTemplate)
{
    QList<Template> many;
    // Makes Chart 0 to Chart 11, so the list runs on well past the selected one and there is room
    // to scroll to it.
    for (int i = 0; i < 12; ++i) many << Template{QString("Chart %1").arg(i), "Maker", "ref.txt", 24, 4, 6};
    w.allTargets.insert("xml", templatesXml(many));
    w.allTargets.insert("firstSelectedIndex", 7);
    // Leaves the selection that SetUp opened and enters it again, so that the page reads the new
    // templates and the new index.
    w.eval("Script.goManageJobs()");
    w.eval("Script.goSelectTargets()");
    QQuickItem* list = w.item("targetList");
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("contentY").toDouble() > 0; }, kVxWaitMs));
    // Seven rows of 270 lie above Chart 7, so its top edge is at 1890. The list must stop exactly
    // there, with that row at the top of the view.
    EXPECT_EQ(list->property("contentY").toDouble(), 7 * 270);
    EXPECT_TRUE(w.item("targetScrollBar")->isVisible());
}

TEST(QmlTargetOverview, TilesOfTheJobsTargetsAndCloseLeadsToTheSelection)
{
    QmlWindow w(false);
    // Two targets given as the job's own document, the first marked as current. Blanks in the
    // picture addresses are written as %20, and the source check below expects them to stay that
    // way.
    w.currentJob.insert("targets", QString("<?xml version='1.0' encoding='UTF-8'?>\n<targets>\n"
                                           "<target current='true'><name>ColorChecker</name><index>0</index><model>CC 24</model>"
                                           "<targetIcon>image://targets/Museum%20Job.0</targetIcon></target>\n"
                                           "<target><name>Digital SG</name><index>1</index><model>SG 140</model>"
                                           "<targetIcon>image://targets/Museum%20Job.1</targetIcon></target>\n</targets>\n"));
    w.currentJob.insert("isC1InsteadOfDCP", true);
    w.eval("Script.goTargetOverview(2)");
    // Waits for the second tile, the last one to be expected, before the texts of either are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.item("targetTile1") != nullptr; }, kVxWaitMs));
    EXPECT_TRUE(w.nextFrame());
    EXPECT_EQ(textIn(w.item("targetTile0"), "tileName"), "ColorChecker");
    EXPECT_EQ(textIn(w.item("targetTile0"), "tileModel"), "CC 24");
    EXPECT_EQ(textIn(w.item("targetTile1"), "tileName"), "Digital SG");
    EXPECT_EQ(findItem(w.item("targetTile1"), "targetPicture")->property("source").toUrl(), QUrl("image://targets/Museum%20Job.1"));
    // One question for each tile, by job name and index, in the order of the targets.
    EXPECT_EQ(w.controller.callsOf("getTargetTint"),
              (QStringList{"getTargetTint(Museum Job,0)", "getTargetTint(Museum Job,1)"}));
    QQuickItem* summary = w.item("overviewSummary");
    EXPECT_EQ(textIn(summary, "summaryCount"), "2");
    // This is the badge colour with isC1InsteadOfDCP set, as done above. The summary test, which
    // leaves the flag alone, expects #7CBF6F.
    EXPECT_EQ(findItem(summary, "summaryBadge")->property("color").value<QColor>(), QColor("#60A4D8"));
    EXPECT_FALSE(findItem(summary, "summaryJobName")->isVisible());
    const QImage image = shot(w, "targets-overview");
    EXPECT_GT(colours(image, sceneRect(w.item("targetTile0"))), 10);
    EXPECT_GT(colours(image, sceneRect(w.item("overviewHeader"))), 5);
    // Sampled 5 pixels in from the top right corner, where the plain header background is
    // expected; unlike the panel colours in the selection test, it has to match exactly.
    EXPECT_EQ(QColor(image.pixel(sceneRect(w.item("overviewHeader")).topRight() + QPoint(-5, 5))), QColor("#EDF1F2"));

    w.click(findItem(w.item("overviewCloseBar"), "closeButton"));
    EXPECT_EQ(w.visiblePages(), QStringList{"selectTargets"});
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlTargetOverview, SummaryMakesTheJobCurrentAndOpensTheOverview)
{
    QmlWindow w(false);
    QQuickItem* summary = w.create("import QtQuick 2.5\nTargetSummary { y: 300; x: 50; count: 3; jobName: 'Job 7'; model: 'IQ4' }");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(textIn(summary, "summaryJobName"), "Job 7");
    EXPECT_EQ(textIn(summary, "summaryModel"), "IQ4");
    EXPECT_EQ(findItem(summary, "summaryBadge")->property("color").value<QColor>(), QColor("#7CBF6F"));
    w.click(findItem(summary, "summaryPicture"));
    // The job is made current before the refresh, and the count given to the summary, 3, travels
    // on to the overview as its tCount.
    EXPECT_EQ(w.controller.calls.filter(QRegExp("^(setCurrentJob|refresh)")),
              (QStringList{"setCurrentJob(Job 7,summary,1)", "refreshCurrentJob4UI()"}));
    EXPECT_EQ(w.visiblePages(), QStringList{"targetsOverview"});
    EXPECT_EQ(w.item("targetsOverview")->property("tCount").toInt(), 3);

    // refused: no refresh; inactive: nothing at all
    w.controller.calls.clear();
    // Makes the controller refuse the job. The click must still ask it, but the refresh that
    // followed before has to be missing now.
    w.controller.setCurrentJobAnswer = false;
    EXPECT_TRUE(w.nextFrame());
    w.click(findItem(summary, "summaryPicture"));
    EXPECT_EQ(w.controller.calls.filter(QRegExp("^(setCurrentJob|refresh)")), QStringList{"setCurrentJob(Job 7,summary,1)"});
    w.controller.calls.clear();
    // An inactive summary must not even ask, which sets it apart from the refused case, where the
    // question is recorded.
    summary->setProperty("isactive", false);
    EXPECT_TRUE(w.nextFrame());
    w.click(findItem(summary, "summaryPicture"));
    EXPECT_TRUE(w.controller.calls.filter(QRegExp("^setCurrentJob")).isEmpty());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlTargetIcon, BadgeClickGoesToTheParentItemOrPassesOn)
{
    QmlWindow w(false);
    // The host counts two kinds of click: numbers goes up when an icon reports its badge, below
    // when a click reaches the mouse area under both icons. Just the first icon is given a
    // parentItem; the second stands 300 to the right, so the two don't cover each other.
    QQuickItem* host = w.create(
        "import QtQuick 2.5\n"
        "Item { y: 200; width: 600; height: 300; property int numbers: 0; property int below: 0\n"
        "  function numberClicked() { numbers++ }\n"
        "  MouseArea { anchors.fill: parent; onClicked: parent.below++ }\n"
        "  TargetIcon { objectName: 'withParent'; parentItem: parent; showShots: true; shotsCount: 4;"
        "    ticon: 'image://targets/Job.0'; iconTint: 'blue' }\n"
        "  TargetIcon { objectName: 'alone'; x: 300; showShots: true; isC1InsteadOfDCP: true } }");
    ASSERT_NE(host, nullptr);
    QQuickItem* icon = findItem(host, "withParent");
    // The picture's size plus a margin of 30 on each side: 240 wide here and 185 high on the next
    // line.
    EXPECT_EQ(icon->width(), 180 + 2 * 30);
    EXPECT_EQ(icon->height(), 125 + 2 * 30);
    EXPECT_EQ(textIn(icon, "badgeText"), "4");
    EXPECT_EQ(findItem(icon, "tintOverlay")->property("color").value<QColor>(), QColor("blue"));
    EXPECT_EQ(findItem(findItem(host, "alone"), "badge")->property("color").value<QColor>(), QColor("#60A4D8"));
    w.click(findItem(icon, "badge"));
    EXPECT_EQ(host->property("numbers").toInt(), 1);
    // The badge must keep a click that it has reported, or the area below would act on it a second
    // time.
    EXPECT_EQ(host->property("below").toInt(), 0);
    EXPECT_TRUE(w.nextFrame());
    w.click(findItem(findItem(host, "alone"), "badge"));
    // Without a parentItem there is nobody to tell, so the badge lets the click through. The count
    // of 1 comes from this click alone, as the first one left it at 0.
    EXPECT_EQ(host->property("below").toInt(), 1);
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

} // namespace
