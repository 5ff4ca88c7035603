// The progress page of a profile computation, the film curve pages and the white image page.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QQmlContext>

#include "QuickItems.h"
#include "qml_harness.h"
#include "vx_test_env.h"

namespace {

// A missing item gives "(none)", so a comparison fails with a readable text, also where the
// expected text is empty, and no null pointer is dereferenced.
QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString("(none)"); }

// Gives every test a fresh window that starts without the introduction. TearDown also runs after a
// failed ASSERT, so QML problems are reported in that case too.
struct PagesFixture : ::testing::Test
{
    QmlWindow w{false};
    void TearDown() override { EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString(); }
};

// What one bar must show: how far it is filled, in percent, and whether it has turned green, which
// in the cases below goes with a full bar.
struct Bar
{
    double value;
    bool green;
};

TEST_F(PagesFixture, ProgressBarsFillOneAfterTheOther)
{
    RecordingChartItem chart;
    w.engine->rootContext()->setContextProperty("testChart", &chart);
    w.eval("Script.goProfilingProgress(testChart)");
    QQuickItem* page = w.item("profilingProgress");
    // Each bar covers about a third of the progress at three times its speed: the first starts at
    // 0, the second at 33, the third at 66. So 50 gives the second bar (50 - 33) * 3 = 51, and 70
    // gives the third (70 - 66) * 3 = 12. The first bar counts as full from 33 on, although 33 * 3
    // is 99, while the third stands at 99 for a progress of 99 and is full at 100.
    struct Case
    {
        // A variant, because the progress may come as a whole number, a fraction or a text.
        QVariant p;
        Bar bars[3];
        const char* text;
        bool cancel;
    } cases[] = {
        {0, {{0, false}, {0, false}, {0, false}}, "0% complete", true},
        {10, {{30, false}, {0, false}, {0, false}}, "10% complete", true},
        {33, {{100, true}, {0, false}, {0, false}}, "33% complete", true},
        {50, {{100, true}, {51, false}, {0, false}}, "50% complete", true},
        // the computation's texts count as numbers
        {QString("45.6"), {{100, true}, {37.8, false}, {0, false}}, "45.6% complete", true},
        {QString("70"), {{100, true}, {100, true}, {12, false}}, "70% complete", true},
        {98.5, {{100, true}, {100, true}, {97.5, false}}, "98.5% complete", true},
        // a finishing computation cannot be cancelled any more
        {99, {{100, true}, {100, true}, {99, false}}, "99% complete", false},
        {100, {{100, true}, {100, true}, {100, true}}, "100% complete", false},
        // nothing readable: no progress
        {QString("n/a"), {{0, false}, {0, false}, {0, false}}, "0% complete", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.toString().toStdString());
        // The page stays open from case to case, so the bars must follow the value down as well as
        // up: the unreadable text comes straight after 100 and has to empty them all.
        w.currentJob.insert("progressValue", c.p);
        for (int i = 0; i < 3; ++i) {
            QQuickItem* bar = findItem(page, QString("progressBar%1").arg(i + 1));
            ASSERT_NE(bar, nullptr);
            // A tolerance, because (45.6 - 33) * 3 is not exactly 37.8 in binary floating point.
            EXPECT_NEAR(bar->property("progressValue").toDouble(), c.bars[i].value, 1e-9) << "bar " << i + 1;
            // Compared as colours, so it does not matter whether the QML names a colour or gives
            // its number.
            EXPECT_EQ(bar->property("progressColor").value<QColor>(), QColor(c.bars[i].green ? "#497B3F" : "white"))
                << "bar " << i + 1;
        }
        EXPECT_EQ(textOf(findItem(page, "progressText")), c.text);
        EXPECT_EQ(findItem(page, "cancelProfilingButton")->isVisible(), c.cancel);
    }
    // the bars stand in the file picture, one above the other
    const QQuickItem* picture = findItem(page, "progressPicture");
    EXPECT_EQ(picture->width(), 220);
    // The picture's lower edge lies on the middle of the page; half a pixel is allowed for an odd
    // height.
    EXPECT_NEAR(picture->y() + picture->height(), page->height() / 2, 0.5);
    // y grows downwards, so the second bar stands 60 below the first.
    EXPECT_EQ(findItem(page, "progressBar2")->y() - findItem(page, "progressBar1")->y(), 60);
}

TEST_F(PagesFixture, CancelReachesTheChartItem)
{
    RecordingChartItem chart;
    w.engine->rootContext()->setContextProperty("testChart", &chart);
    // Below 99 the cancel button is visible and can take the click.
    w.currentJob.insert("progressValue", 20);
    w.eval("Script.goProfilingProgress(testChart)");
    w.click(w.item("cancelProfilingButton"));
    // The chart item gets the command as the value of a property, unlike the host below, whose
    // function is called.
    EXPECT_EQ(chart.action, "cancelProfiling");

    // a page that offers the command as a function gets the call
    QQuickItem* host = w.create("import QtQuick 2.5\nItem { property int cancels: 0\n"
                                "    function cancelProfiling() { cancels = cancels + 1 } }\n");
    ASSERT_NE(host, nullptr);
    // Swaps the target on the open page, without going through goProfilingProgress() again.
    w.item("profilingProgress")->setProperty("clientTarget", QVariant::fromValue<QObject*>(host));
    w.click(w.item("cancelProfilingButton"));
    EXPECT_EQ(host->property("cancels").toInt(), 1);

    // without a chart item nothing happens
    w.eval("Script.goProfilingProgress(null)");
    // The progress is still 20, so the button is there to be clicked. A script error from using
    // the null target would be caught in TearDown.
    w.click(w.item("cancelProfilingButton"));
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingProgress"});
}

TEST_F(PagesFixture, ResultDialogsLeadToQualityControlOrBackToTheGrid)
{
    struct Case
    {
        const char* kind;
        // The title after OK tells the two stages of the same page apart: "Quality Control" is
        // what goProfiling(true) shows, "Place the Grid" what goProfiling(false) shows.
        const char* title;
    } cases[] = {{"Information", "  Quality Control"}, {"Warning", "  Place the Grid"}, {"Critical", "  Place the Grid"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        w.eval("Script.goProfilingProgress(null)");
        // A title under the key of its kind is what brings the dialog up; no function is called
        // for it.
        w.currentJob.insert(QString("alert%1Title").arg(c.kind), "Outcome");
        QQuickItem* dialog = findItem(w.item("profilingProgress"), QString("alert%1").arg(c.kind));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        // behind the result, the title line says what came of the run
        EXPECT_EQ(w.title(), "  Outcome");
        w.click(findItem(dialog, "button_ok"));
        EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});
        EXPECT_EQ(w.title(), c.title);
        // OK must empty the key as well. The next case opens this page again, and a title left
        // behind would still ask for the old dialog.
        EXPECT_EQ(w.currentJob.value(QString("alert%1Title").arg(c.kind)).toString(), "");
    }
}

TEST_F(PagesFixture, MissingFilmCurveExplainsAndLeadsToTheExtraction)
{
    w.eval("Script.goFilmCurveMissing()");
    QQuickItem* page = w.item("filmCurveMissing");
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(page->width(), w.window->width());
    EXPECT_EQ(textOf(findItem(page, "title")), "Could not find a Film Curve!");
    EXPECT_EQ(textOf(findItem(page, "message")),
              "Please load the corresponding TIFF processed in Capture One with these settings:\n"
              "ICC Profile: 'Embed camera profile'\nCurve: 'Linear Response'");
    QQuickItem* help = findItem(page, "helpIcon");
    ASSERT_TRUE(help->isVisible());
    w.click(help);
    EXPECT_EQ(w.controller.callsOf("helpFilmCurveExtraction").size(), 1);

    w.click(findItem(page, "button_ok"));
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(w.visiblePages(), QStringList{"filmCurveExtraction"});
    EXPECT_EQ(w.title(), "  Extract Film Curve");
}

TEST_F(PagesFixture, ExtractionErrorIsTheDialogTitleAndAnotherTiffCanBeDropped)
{
    w.eval("Script.goFilmCurveExtraction()");
    // The text passed becomes the dialog's title, and the message line stays empty.
    w.eval("Script.alertInFilmCurveExtraction('File is from wrong camera!')");
    QQuickItem* dialog = w.item("filmCurveAlert");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(textOf(findItem(dialog, "title")), "File is from wrong camera!");
    EXPECT_EQ(textOf(findItem(dialog, "message")), "");
    w.click(findItem(dialog, "button_ok"));
    // The dialog must be gone before the drop below, which goes to the page behind it.
    EXPECT_FALSE(dialog->isVisible());

    // of several files only the first is taken
    dropFiles(w, w.item("filmCurveDrop"), {"/data/c1/first.tif", "/data/c1/second.tif"});
    EXPECT_EQ(w.controller.callsOf("dropC1Tif"), QStringList{"dropC1Tif(file:///data/c1/first.tif)"});
    // Both drop boxes exist in the window at the same time, so it is checked that the file did not
    // reach the other one's handler.
    EXPECT_TRUE(w.controller.callsOf("dropWhite").isEmpty());

    // the bar's help
    w.click(findItem(w.item("filmCurveBottomBar"), "helpButton"));
    EXPECT_EQ(w.controller.callsOf("helpFilmCurveExtraction").size(), 1);
}

TEST_F(PagesFixture, WhiteImageDropGoesToTheWhiteImage)
{
    w.eval("Script.goWhiteShading()");
    EXPECT_EQ(textOf(findItem(w.item("whiteShadingDrop"), "browseText")), "or click to browse White Image for Shading");
    // The film curve page is not shown here, yet its box can be read: the pages' items exist while
    // hidden.
    EXPECT_EQ(textOf(findItem(w.item("filmCurveDrop"), "browseText")), "or click to browse TIFF from Capture One");
    EXPECT_EQ(w.item("filmCurveDrop")->findChild<QObject*>("fileDialog")->property("nameFilters").toStringList(),
              QStringList{"Capture One TIFF files (*.tif *.tiff *.TIF *.TIFF)"});
    EXPECT_EQ(w.item("whiteShadingDrop")->findChild<QObject*>("fileDialog")->property("nameFilters").toStringList(),
              QStringList{"All files (*)"});
    dropFiles(w, w.item("whiteShadingDrop"), {"/data/white one.tif", "/data/white two.tif"});
    // The space in the file name stays a space in the recorded address and is not turned into %20.
    EXPECT_EQ(w.controller.callsOf("dropWhite"), QStringList{"dropWhite(file:///data/white one.tif)"});
    EXPECT_TRUE(w.controller.callsOf("dropC1Tif").isEmpty());
    EXPECT_FALSE(findItem(w.item("whiteShadingBottomBar"), "helpButton")->isVisible());
}

// The white image's and the Capture One TIFF's dialogs start where shots are chosen; the folder
// of a file chosen is kept for the next one.
TEST_F(PagesFixture, TheBrowseDialogsStartInTheFolderOfShots)
{
    const QString shots = QString::fromStdString(vxTestSandbox()) + "/Pictures of whites";
    QDir().mkpath(shots);
    const QString white = vxWriteFile(shots + "/white.tif", "II*");
    // Must be set before the click, because the dialog asks the controller for its folder when it
    // opens.
    w.controller.dialogFolders["shots"] = QUrl::fromLocalFile(shots);
    w.eval("Script.goWhiteShading()");
    w.click(findItem(w.item("whiteShadingDrop"), "browseArea"));
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), shots);
    // the name typed into the dialog's name field, as a user does
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // fileNameEdit is the object name Qt gives the name field of its own widget dialog; a native
    // dialog would have no such child.
    ASSERT_NE(name, nullptr);
    name->setText(QFileInfo(white).fileName());
    // QFileDialog declares accept() protected, while it is public in QDialog. The cast makes the
    // call possible, and as the method is virtual the file dialog's version still runs.
    static_cast<QDialog*>(dialog)->accept();
    const QString url = QUrl::fromLocalFile(white).toString();
    // The chosen file reaches the controller through the event loop, so the test waits for it
    // before reading the calls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.controller.callsOf("dropWhite").isEmpty(); }, kVxWaitMs));
    EXPECT_EQ(w.controller.callsOf("dialogFolder"), QStringList{"dialogFolder(shots)"});
    EXPECT_EQ(w.controller.callsOf("rememberDialogFolder"), QStringList{"rememberDialogFolder(shots," + url + ")"});
    EXPECT_EQ(w.controller.callsOf("dropWhite"), QStringList{"dropWhite(" + url + ")"});
}

TEST_F(PagesFixture, DropBoxesFollowTheirLoads)
{
    struct Case
    {
        const char* key;
        const char* box;
        const char* go;
    } cases[] = {{"C1TifProgress", "filmCurveDrop", "Script.goFilmCurveExtraction()"},
                 {"WhiteProgress", "whiteShadingDrop", "Script.goWhiteShading()"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        w.eval(c.go);
        QQuickItem* loading = findItem(w.item(c.box), "loadingBox");
        ASSERT_NE(loading, nullptr);
        for (int p : {0, 40, 100}) {
            w.currentJob.insert(c.key, p);
            // The loading box shows strictly between the ends: 0 means no load and 100 a finished
            // one, and both hide it.
            EXPECT_EQ(loading->isVisible(), p == 40) << p;
        }
        // The loop ended at 100, where the box is hidden, so the value is set back before its text
        // is read.
        w.currentJob.insert(c.key, 40);
        EXPECT_EQ(textOf(findItem(loading, "loadingText")), "40%");
        w.currentJob.insert(c.key, 0);
    }
}

TEST_F(PagesFixture, BackOnEitherDropPageDropsTheShotsAndShowsTheOverview)
{
    struct Case
    {
        const char* go;
        const char* bar;
    } cases[] = {{"Script.goFilmCurveExtraction()", "filmCurveBottomBar"},
                 {"Script.goWhiteShading()", "whiteShadingBottomBar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        w.eval(c.go);
        // Cleared after the page has opened, so that just the calls of the back button are
        // compared.
        w.controller.calls.clear();
        QQuickItem* bar = w.item(c.bar);
        // the bar closes the window at the bottom
        EXPECT_NEAR(bar->mapToScene(QPointF(0, bar->height())).y(), w.window->contentItem()->height(), 0.5);
        w.click(findItem(bar, "backButton"));
        EXPECT_EQ(w.controller.callsOf("resetRuntime"), QStringList{"resetRuntime(0,1)"});
        EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    }
}

} // namespace
