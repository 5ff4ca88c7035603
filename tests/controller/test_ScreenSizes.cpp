// The whole program on the screen it is run on (the test is registered once per screen size: a
// laptop's 1280 x 720 and 1366 x 768, the latter also in German, and a large 1600 x 1200): a
// first start with the sample job, driven page by page as a user would, through the
// introduction, the job overview and its list, the job editor with its target choice, overview
// and expert settings, the film curve and white image pages, grid placement, the run's expert
// step with its help bubbles, the progress page, the result, the quality view with its slider
// and comparison, BACK and a second run over the existing profile, and QUIT. On every page the
// main buttons are found by object name inside the window, which itself lies inside the screen,
// and are pressed where the user would press them; each page is kept as a picture in a folder of
// the build tree named after the screen size (and language).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QJSValue>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "WaitUntil.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_SampleJob.h"
#include "vx_PreferencesDialog.h"
#include "vx_Settings.h"
#include "vx_folder_sync_fault.h"

namespace {

QRectF sceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The first visible item of that name (or, when name ends with "*", whose name starts with the
// rest) below root.
QQuickItem* findShown(QQuickItem* root, const QString& name)
{
    if (!root || !root->isVisible()) return nullptr;
    if (name.endsWith('*') ? root->objectName().startsWith(name.chopped(1)) : root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findShown(child, name)) return found;
    return nullptr;
}

class Road
{
public:
    explicit Road(QQuickWindow* window) : mWindow(window)
    {
        const QSize screen = window->screen()->size();
        mFolder = QStringLiteral(VX_SCREENSHOT_DIR "/screen-%1x%2").arg(screen.width()).arg(screen.height());
        if (const QString language = qEnvironmentVariable("VX_SCREEN_LANGUAGE"); !language.isEmpty())
            mFolder += QLatin1Char('-') + language;
        QDir(mFolder).removeRecursively();
        QDir().mkpath(mFolder);
    }

    QQuickItem* root() const { return mWindow->contentItem(); }

    // A visible item of that name, below the named page (or anywhere when page is empty).
    QQuickItem* item(const QString& page, const QString& name) const
    {
        QQuickItem* from = page.isEmpty() ? root() : findShown(root(), page);
        return from ? findShown(from, name) : nullptr;
    }
    bool shown(const QString& page) const { return findShown(root(), page) != nullptr; }

    // Waits for the page (and the item of it, when named) to be shown.
    bool waitFor(const QString& page, const QString& name = QString(), int ms = kVxWaitMs)
    {
        const bool ok = waitUntil([&] { return name.isEmpty() ? shown(page) : item(page, name) != nullptr; }, ms);
        EXPECT_TRUE(ok) << "not shown: " << page.toStdString() << " " << name.toStdString() << " (at "
                        << mStep.toStdString() << ")";
        if (!ok) return false;
        EXPECT_TRUE(waitForFrame(mWindow))
            << "no frame after " << page.toStdString() << " (at " << mStep.toStdString() << ")";
        return ok;
    }

    // The main buttons of a page: shown, with a size, wholly inside the window.
    bool expectInside(const QString& page, const QStringList& names)
    {
        bool all = true;
        const QRectF window(0, 0, mWindow->width(), mWindow->height());
        for (const QString& name : names) {
            QQuickItem* i = item(page, name);
            if (!i) {
                ADD_FAILURE() << page.toStdString() << ": " << name.toStdString() << " not shown";
                all = false;
                continue;
            }
            const QRectF r = sceneRect(i);
            const bool inside = r.width() > 0 && r.height() > 0 && window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r);
            EXPECT_TRUE(inside) << page.toStdString() << ": " << name.toStdString() << " at " << r.x() << "," << r.y()
                                << " " << r.width() << "x" << r.height() << " outside the window " << mWindow->width()
                                << "x" << mWindow->height();
            all = all && inside;
        }
        return all;
    }

    // Keeps the window's picture; a blank one fails.
    void picture(const QString& name)
    {
        const QImage image = mWindow->grabWindow();
        ++mPictures;
        image.save(QStringLiteral("%1/%2-%3.png").arg(mFolder).arg(mPictures, 2, 10, QLatin1Char('0')).arg(name));
        EXPECT_GT(colours(image, image.rect()), 20) << name.toStdString() << " is blank";
    }

    void press(QQuickItem* target)
    {
        ASSERT_NE(target, nullptr) << mStep.toStdString();
        QTest::mouseClick(mWindow, Qt::LeftButton, Qt::NoModifier, sceneRect(target).center().toPoint());
        EXPECT_TRUE(waitForFrame(mWindow)) << "no frame after the click (at " << mStep.toStdString() << ")";
    }
    void press(const QString& page, const QString& name)
    {
        QQuickItem* target = item(page, name);
        EXPECT_NE(target, nullptr) << page.toStdString() << ": " << name.toStdString() << " to press";
        if (target) press(target);
    }
    void hover(QQuickItem* target)
    {
        if (!target) return;
        QTest::mouseMove(mWindow, sceneRect(target).center().toPoint());
        EXPECT_TRUE(waitForFrame(mWindow)) << "no frame after the move (at " << mStep.toStdString() << ")";
    }

    // Evaluates an expression in the window's scope (its ids and the script library).
    void eval(const QString& expression)
    {
        QQmlExpression e(qmlContext(mWindow), mWindow, expression);
        e.evaluate();
        EXPECT_FALSE(e.hasError()) << e.error().toString().toStdString();
    }

    void step(const QString& what) { mStep = what; }
    QString title() const { return mWindow->property("mainTitle").toString(); }

    QQuickWindow* mWindow;
    QString mFolder;
    QString mStep;
    int mPictures = 0;
};

// The quality view's bottom bar: its parts lie side by side, none over another.
void expectSideBySide(Road& road, const QStringList& names)
{
    QList<QRectF> rects;
    for (const QString& n : names) {
        QQuickItem* i = road.item("qaBottomBar", n);
        ASSERT_NE(i, nullptr) << n.toStdString();
        rects << sceneRect(i);
    }
    for (int a = 0; a < rects.size(); ++a)
        for (int b = a + 1; b < rects.size(); ++b)
            EXPECT_FALSE(rects[a].intersects(rects[b])) << names[a].toStdString() << " overlaps " << names[b].toStdString();
}

// Every shown item below root whose name starts with prefix.
void collectShown(QQuickItem* root, const QString& prefix, QList<QQuickItem*>& found)
{
    if (!root || !root->isVisible()) return;
    if (root->objectName().startsWith(prefix)) found << root;
    for (QQuickItem* child : root->childItems()) collectShown(child, prefix, found);
}

// The help bubble of every parameter of the expert step: opened by its info mark, shown wholly
// inside the window (the first one kept as a picture), closed again.
void expectHelpBubblesInside(Road& road)
{
    // The expert view may make its cells anew while events run (the job's settings published once
    // more, late on a loaded machine): each cell is looked up afresh by its name, and every item is
    // held by a guard that notices when it goes.
    auto shownCells = [&] {
        QList<QQuickItem*> cells;
        collectShown(road.item("", "profilingExpertView"), "expertCell_", cells);
        return cells;
    };
    QStringList names;
    for (QQuickItem* cell : shownCells()) names << cell->objectName();
    EXPECT_GE(names.size(), 2);
    const QRectF window(0, 0, road.mWindow->width(), road.mWindow->height());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QList<QQuickItem*> cells = shownCells();
        QPointer<QQuickItem> cell;
        for (QQuickItem* c : cells)
            if (c->objectName() == name) cell = c;
        if (!cell) continue;
        QPointer<QQuickItem> info = findShown(cell, "infoPicture");
        QPointer<QQuickItem> bubble = findItem(cell, "infoTooltip");
        if (!info || !bubble) continue;
        road.press(info);
        EXPECT_TRUE(waitUntil([&] { return !bubble || bubble->opacity() == 1.0; }));
        ASSERT_TRUE(waitForFrame(road.mWindow));
        if (!cell || !bubble) continue; // made anew meanwhile: nothing of it left to measure
        const QRectF r = sceneRect(bubble);
        EXPECT_TRUE(window.contains(r)) << "help bubble at " << r.x() << "," << r.y() << " " << r.width() << "x"
                                        << r.height() << " outside the window " << window.width() << "x" << window.height();
        // and above the other cells, which it may reach over
        for (QQuickItem* other : shownCells()) {
            if (other == cell) continue;
            EXPECT_GT(cell->z(), other->z()) << other->objectName().toStdString();
        }
        if (name == names.first()) road.picture("grid-expert-help");
        if (!info) continue;
        road.press(info);
        EXPECT_TRUE(waitUntil([&] { return !bubble || !bubble->isVisible(); }));
    }
}

// The QUALITY CONTROL list of each tab of the job's expert settings, opened as the user opens it
// (scrolled into view first where the grid runs on below the bottom bar): every entry lies in the
// parameter view, none under the bottom bar or outside the window. Each is kept as a picture.
void expectQualityControlListsInView(Road& road, const QString& prefix = QString())
{
    const QString page = QStringLiteral("selectTargetsExpert");
    const QRectF window(0, 0, road.mWindow->width(), road.mWindow->height());
    for (const char* tab : {"tabCAMERA", "tabC1", "tabICC"}) {
        SCOPED_TRACE(tab);
        road.step(QStringLiteral("job expert settings: QUALITY CONTROL on %1").arg(QLatin1String(tab)));
        road.press(page, QLatin1String(tab));
        // the grid makes its cells anew for the tab: the list is opened once they stand
        QQuickItem* toggle = road.item(page, "expertModeToggle");
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(waitUntil([&] { return QString::fromLatin1(tab).endsWith(toggle->property("state").toString()); }));
        QPointer<QQuickItem> combo;
        EXPECT_TRUE(waitUntil([&] {
            QQuickItem* before = combo;
            combo = road.item(page, "expertCombo_qualityControl");
            return waitForFrame(road.mWindow) && combo && combo == before
                   && combo == road.item(page, "expertCombo_qualityControl");
        }));
        if (!road.waitFor(page, "expertCombo_qualityControl")) continue;
        QQuickItem* view = road.item(page, "expertView");
        QQuickItem* grid = road.item(page, "expertGrid");
        QQuickItem* box = road.item("expertCombo_qualityControl", "comboBox");
        ASSERT_TRUE(view && grid && box);
        const double below = sceneRect(box).bottom() - sceneRect(grid).bottom();
        if (below > 0) {
            grid->setProperty("contentY", grid->property("contentY").toDouble() + below + 10);
            ASSERT_TRUE(waitForFrame(road.mWindow));
        }
        for (int attempt = 0; attempt < 3 && !road.item("expertCombo_qualityControl", "popup"); ++attempt) {
            road.press("expertCombo_qualityControl", "selectorArea");
            waitUntil([&] { return road.item("expertCombo_qualityControl", "popup") != nullptr; });
        }
        if (!road.waitFor("expertCombo_qualityControl", "popup")) continue;
        // of a cell, which the grid makes anew should the settings be published meanwhile
        QPointer<QQuickItem> popup = road.item("expertCombo_qualityControl", "popup");
        QList<QQuickItem*> entries;
        EXPECT_TRUE(waitUntil([&] {
            entries.clear();
            collectShown(popup, QStringLiteral("popupItem_"), entries);
            return entries.size() == 3;
        })) << entries.size() << " entries";
        ASSERT_TRUE(waitForFrame(road.mWindow));
        if (!popup) continue; // made anew meanwhile: nothing of it left to measure
        const QRectF shownArea = sceneRect(view) & window;
        const QRectF bar = sceneRect(road.item(page, "expertModeBar"));
        for (QQuickItem* entry : entries) {
            const QRectF r = sceneRect(entry);
            EXPECT_TRUE(shownArea.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
                << entry->objectName().toStdString() << " at " << r.y() << ".." << r.bottom() << ", the parameters shown "
                << shownArea.y() << ".." << shownArea.bottom();
            EXPECT_FALSE(r.intersects(bar)) << entry->objectName().toStdString() << " under the bottom bar";
        }
        road.picture(prefix + QStringLiteral("job-expert-quality-control-%1").arg(QString::fromLatin1(tab).mid(3).toLower()));
        // a press outside the list closes it and does nothing else
        road.press(page, "expertModeBar");
        EXPECT_TRUE(waitUntil([&] { return !popup || !popup->isVisible(); }));
        grid->setProperty("contentY", 0);
    }
    road.press(page, "tabCAMERA");
}

// One run from START PROFILING on the grid page to the quality view.
void profile(Road& road, bool overwrite)
{
    road.step("grid: START PROFILING");
    road.press("gridBottomBar", "startProfilingButton");
    if (overwrite) {
        ASSERT_TRUE(road.waitFor("alertProfileExists", "button_ok"));
        road.expectInside("alertProfileExists", {"button_ok", "button_cancel"});
        road.picture("grid-profile-exists");
        road.press("alertProfileExists", "button_ok");
    }
    road.step("progress");
    // the computation of the sample may end before the page is seen; the picture when it is
    if (road.waitFor("profilingProgress", QString(), kVxChildMs) && road.item("profilingProgress", "cancelProfilingButton")) {
        road.expectInside("profilingProgress", {"cancelProfilingButton"});
        road.picture("progress");
    }
    road.step("result");
    ASSERT_TRUE(road.waitFor("profilingProgress", "alertInformation", kVxChildMs));
    road.expectInside("alertInformation", {"button_ok"});
    road.picture("result");
    road.press("alertInformation", "button_ok");
    ASSERT_TRUE(road.waitFor("qaBottomBar", "qaQuitButton"));
}

// The RAW tab's ILLUMINANTS list of a job with spectra, opened as the user opens it on the grid
// scrolled down (on the part of its box below the tab bar): every entry lies in the parameter view,
// none under the set bar, the bottom bar or outside the window, and a click on the first, "CIE D50",
// chooses it. Kept as a picture.
void expectIlluminantsWholeOnTheScrolledGrid(Road& road)
{
    const QString page = QStringLiteral("selectTargetsExpert");
    const QString name = QStringLiteral("expertCombo_ICCIlluminant");
    road.step("job expert settings: ILLUMINANTS on the scrolled grid");
    road.press(page, "tabCAMERA");
    // the grid makes its cells anew for the tab: the list is opened once they stand
    QPointer<QQuickItem> combo;
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem* before = combo;
        combo = road.item(page, name);
        return waitForFrame(road.mWindow) && combo && combo == before && combo == road.item(page, name);
    }));
    QQuickItem* view = road.item(page, "expertView");
    QQuickItem* grid = road.item(page, "expertGrid");
    QQuickItem* tabBar = road.item(page, "tabBar");
    QQuickItem* box = road.item(name, "comboBox");
    ASSERT_TRUE(view && grid && tabBar && box);
    const double last = grid->property("originY").toDouble() + grid->property("contentHeight").toDouble() - grid->height();
    ASSERT_GT(last, 0) << "the grid does not scroll";
    // down to the end, or until the box is half under the tab bar
    QQuickItem* content = grid->property("contentItem").value<QQuickItem*>();
    const double boxTop = box->mapToItem(content, QPointF(0, 0)).y();
    grid->setProperty("contentY", std::min(last, boxTop + box->height() / 2));
    ASSERT_TRUE(waitForFrame(road.mWindow));
    const QRectF window(0, 0, road.mWindow->width(), road.mWindow->height());
    const QRectF shownArea = sceneRect(view) & window;
    const QRectF belowTheTabs = shownArea.adjusted(0, sceneRect(tabBar).bottom() - shownArea.top(), 0, 0);
    const QRectF boxShown = sceneRect(box) & belowTheTabs;
    ASSERT_GT(boxShown.height(), 10) << "the box is scrolled away";
    QTest::mouseClick(road.mWindow, Qt::LeftButton, Qt::NoModifier, boxShown.center().toPoint());
    ASSERT_TRUE(road.waitFor(name, "popup"));
    QPointer<QQuickItem> popup = road.item(name, "popup");
    QList<QQuickItem*> entries;
    EXPECT_TRUE(waitUntil([&] {
        entries.clear();
        collectShown(popup, QStringLiteral("popupItem_"), entries);
        return entries.size() == 4;
    })) << entries.size() << " entries";
    ASSERT_TRUE(waitForFrame(road.mWindow));
    ASSERT_TRUE(popup && !entries.isEmpty());
    const QRectF setBar = sceneRect(road.item(page, "setBar"));
    const QRectF bottomBar = sceneRect(road.item(page, "expertModeBar"));
    QQuickItem* first = entries.first();
    for (QQuickItem* entry : entries) {
        const QRectF r = sceneRect(entry);
        if (r.top() < sceneRect(first).top()) first = entry;
        EXPECT_TRUE(shownArea.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
            << entry->objectName().toStdString() << " at " << r.y() << ".." << r.bottom() << ", the parameters shown "
            << shownArea.y() << ".." << shownArea.bottom();
        EXPECT_FALSE(r.intersects(setBar)) << entry->objectName().toStdString() << " under the set bar";
        EXPECT_FALSE(r.intersects(bottomBar)) << entry->objectName().toStdString() << " under the bottom bar";
    }
    const QString label = itemText(findItem(first, "label"));
    EXPECT_EQ(label, "CIE D50");
    road.picture("job-expert-illuminants-scrolled");
    road.press(first);
    EXPECT_TRUE(waitUntil([&] { return !popup || !popup->isVisible(); })) << "the entry was not chosen";
    if (QQuickItem* shown = road.item(name, "selectionText")) {
        EXPECT_EQ(itemText(shown), label);
    }
    grid->setProperty("contentY", 0);
}

// A reference file of the user's with spectra (SAMPLE_ID and 36 bands for the sample chart's 24
// patches), in a folder outside the templates, as the user's own measurements are.
QString writeSpectralReference()
{
    const QString path = QDir::tempPath() + QStringLiteral("/My Measurements/Spectral Reference.txt");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString text = QStringLiteral("CGATS.17\nORIGINATOR \"screens test\"\nNUMBER_OF_FIELDS 37\nBEGIN_DATA_FORMAT\nSAMPLE_ID");
    for (int nm = 380; nm <= 730; nm += 10) text += QStringLiteral(" SPECTRAL_%1").arg(nm);
    text += QStringLiteral("\nEND_DATA_FORMAT\nNUMBER_OF_SETS 24\nBEGIN_DATA\n");
    for (int patch = 0; patch < 24; ++patch) {
        text += QLatin1Char(char('A' + patch / 6)) + QString::number(patch % 6 + 1);
        for (int band = 0; band < 36; ++band) text += QStringLiteral(" %1").arg(0.05 + 0.035 * patch + 0.001 * band, 0, 'f', 4);
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("END_DATA\n");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size()) return QString();
    return path;
}

// On the new job's target choice: the sample's chart chosen with a reference of the user's that
// holds spectra (which brings the spectral parameters to the expert settings, the QUALITY CONTROL
// list further down), the job saved, reopened in the job editor, where its chart shows that
// reference.
void newJobWithAReferenceOfTheUser(Road& road)
{
    const QString reference = writeSpectralReference();
    ASSERT_FALSE(reference.isEmpty());
    const QString referenceName = QFileInfo(reference).fileName();
    QQuickItem* row = road.item("selectTargets", "targetRow_*");
    ASSERT_NE(row, nullptr);
    const QString rowName = row->objectName();
    // The page reads its rows anew as the new job is set up: the row is chosen once the page
    // shows it still after a frame, and chosen again should the click have gone to a row that
    // went meanwhile.
    auto selected = [&] {
        QQuickItem* r = road.item("selectTargets", rowName);
        return r && r->property("isSelected").toBool();
    };
    for (int attempt = 0; attempt < 3 && !selected(); ++attempt) {
        QPointer<QQuickItem> before = road.item("selectTargets", rowName);
        ASSERT_TRUE(waitForFrame(road.mWindow));
        QQuickItem* now = road.item("selectTargets", rowName);
        if (!now || now != before) continue;
        QQuickItem* choice = findItem(now, "choiceArea");
        ASSERT_NE(choice, nullptr);
        QTest::mouseClick(road.mWindow, Qt::LeftButton, Qt::NoModifier,
                          choice->mapToScene(QPointF(choice->width() / 4, choice->height() / 4)).toPoint());
        waitUntil(selected);
    }
    ASSERT_TRUE(selected());
    // the file dialog's answer
    QMetaObject::invokeMethod(road.item("selectTargets", rowName), "referenceChosen",
                              Q_ARG(QVariant, QUrl::fromLocalFile(reference)));
    auto showsTheReference = [&] {
        QQuickItem* r = road.item("selectTargets", rowName);
        return r && itemText(findItem(r, "referenceValue")) == referenceName
            && findItem(r, "referenceButton")->property("label").toString() == referenceName;
    };
    ASSERT_TRUE(waitUntil(showsTheReference));

    road.step("new job: expert settings with a spectral reference");
    road.press("targetBottomBar", "expertButton");
    ASSERT_TRUE(road.waitFor("selectTargetsExpert", "expertCell_observer"));
    road.picture("new-job-expert");
    expectQualityControlListsInView(road, "new-job-");
    expectIlluminantsWholeOnTheScrolledGrid(road);
    road.press("expertModeBar", "backButton");
    ASSERT_TRUE(road.waitFor("selectTargets", "targetBottomBar"));

    road.step("new job: saved");
    const QString job = QStringLiteral("Own Reference");
    road.press("targetBottomBar", "saveButton");
    ASSERT_TRUE(road.waitFor("saveJobDialog", "enterNameField"));
    road.item("saveJobDialog", "enterNameField")->setProperty("text", job);
    road.press("saveJobDialog", "button_addNewJob");
    ASSERT_TRUE(road.waitFor("manageJobs", "jobTile_" + job));

    road.step("new job: reopened");
    road.hover(road.item("manageJobs", "jobTile_" + job));
    ASSERT_TRUE(road.waitFor("jobTile_" + job, "toolEdit"));
    road.press("jobTile_" + job, "toolEdit");
    ASSERT_TRUE(road.waitFor("selectTargets", rowName));
    EXPECT_TRUE(waitUntil(showsTheReference))
        << "the reopened job shows the reference \""
        << itemText(findItem(road.item("selectTargets", rowName), "referenceValue")).toStdString() << "\"";
    road.hover(findItem(road.item("selectTargets", rowName), "choiceArea"));
    road.picture("reopened-job");
    road.press("targetBottomBar", "backButton");
    ASSERT_TRUE(road.waitFor("manageJobs", "newButton"));

    // the sample job current again, as its pencil and BACK make it, for the road on
    road.step("new job: the sample current again");
    road.hover(road.item("manageJobs", "jobTile_Sample"));
    ASSERT_TRUE(road.waitFor("jobTile_Sample", "toolEdit"));
    road.press("jobTile_Sample", "toolEdit");
    ASSERT_TRUE(road.waitFor("selectTargets", rowName));
    road.press("targetBottomBar", "backButton");
    ASSERT_TRUE(road.waitFor("manageJobs", "newButton"));
}

void drive(Road& road)
{
    const QString shot = vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile;

    // ---- the window inside the screen
    const QRect screen = road.mWindow->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(road.mWindow->frameGeometry()))
        << "window " << road.mWindow->width() << "x" << road.mWindow->height() << " on the screen " << screen.width()
        << "x" << screen.height();

    // ---- the introduction
    road.step("intro");
    ASSERT_TRUE(road.waitFor("intro"));
    road.expectInside("intro", {"startTour", "skipIntro", "openManualArea", "introDots"});
    road.picture("intro");
    road.press("intro", "startTour");
    for (int page = 1; page <= 4; ++page) {
        road.step(QStringLiteral("intro page %1").arg(page));
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem* shownPage = road.item(QString(), "introPage");
            return shownPage && shownPage->property("page").toInt() == page;
        }));
        ASSERT_TRUE(waitForFrame(road.mWindow));
        road.expectInside("introPage", {"introBack", "introNext", "dontShowIntroAgain", "introPicture0",
                                        "introText0", "introText2"});
        road.picture(QStringLiteral("intro-%1").arg(page));
        road.press("introPage", "introNext");
    }

    // ---- the job overview, its strip's preview and the job list
    road.step("job overview");
    ASSERT_TRUE(road.waitFor("frontPage", "jobCard_Sample"));
    // past the introduction, which locks its size, the window can be made as low as a 1280 x 720
    // screen less a desktop panel and a title bar
    EXPECT_LE(road.mWindow->minimumHeight(), 720 - 32 - 40);
    EXPECT_LE(road.mWindow->minimumWidth(), 1280);
    const QStringList toolBar = {"segmentProfiling", "segmentJobEditor", "viewSwitch", "mainTitle"};
    road.expectInside("", toolBar);
    road.expectInside("jobCard_Sample", {"dropArea", "cardJobName"});
    road.expectInside("frontPage", {"navDot0"});
    road.picture("overview");
    road.hover(road.item("frontPage", "navDot0"));
    if (road.waitFor("frontPage", "navPreview0")) {
        road.expectInside("frontPage", {"navPreview0"});
        road.picture("overview-preview");
    }
    road.step("job list");
    road.press("", "viewSwitch");
    ASSERT_TRUE(road.waitFor("jobsSlide", "jobRow_Sample"));
    road.expectInside("jobRow_Sample", {"rowDrop"});
    road.picture("job-list");
    road.press("", "viewSwitch");
    ASSERT_TRUE(road.waitFor("frontPage", "jobCard_Sample"));

    // ---- the job editor: the job's targets, their overview and the expert settings
    road.step("job editor");
    road.press("", "segmentJobEditor");
    ASSERT_TRUE(road.waitFor("manageJobs", "jobTile_Sample"));
    road.hover(road.item("manageJobs", "jobTile_Sample"));
    ASSERT_TRUE(road.waitFor("jobTile_Sample", "toolEdit"));
    road.expectInside("manageJobs", {"newButton", "sortToggle", "enableToggle", "toolEdit", "toolDuplicate", "toolDelete"});
    road.picture("job-editor");
    road.press("jobTile_Sample", "toolEdit");
    road.step("target choice");
    ASSERT_TRUE(road.waitFor("selectTargets", "targetRow_*"));
    const QStringList targetBar = {"backButton", "targetBarSummary", "expertButton", "saveButton"};
    road.expectInside("targetBottomBar", targetBar);
    road.picture("targets");
    road.step("targets overview");
    road.press("targetBottomBar", "summaryArea");
    ASSERT_TRUE(road.waitFor("targetsOverview", "targetTile0"));
    road.expectInside("targetsOverview", {"closeButton", "targetTile0"});
    road.picture("targets-overview");
    road.press("targetsOverview", "closeButton");
    road.step("job expert settings");
    ASSERT_TRUE(road.waitFor("selectTargets", "expertButton"));
    road.press("targetBottomBar", "expertButton");
    ASSERT_TRUE(road.waitFor("selectTargetsExpert", "expertCell_*"));
    road.expectInside("selectTargetsExpert", {"expertModeToggle", "setCombo", "addInfoButton", "backButton", "saveButton"});
    road.picture("job-expert");
    expectQualityControlListsInView(road);
    road.press("selectTargetsExpert", "addInfoButton");
    ASSERT_TRUE(road.waitFor("selectTargetsExpert", "infoView"));
    road.expectInside("selectTargetsExpert", {"useCustomInfoSwitch", "backButton", "saveButton"});
    road.picture("job-expert-info");
    road.press("expertModeBar", "backButton");
    ASSERT_TRUE(road.waitFor("selectTargets", "targetBottomBar"));
    road.press("targetBottomBar", "backButton");
    ASSERT_TRUE(road.waitFor("manageJobs", "newButton"));
    road.step("new job");
    road.press("manageJobs", "newButton");
    ASSERT_TRUE(road.waitFor("selectTargets", "targetRow_*"));
    road.expectInside("targetBottomBar", targetBar);
    road.picture("new-job");
    newJobWithAReferenceOfTheUser(road);
    if (::testing::Test::HasFatalFailure()) return;

    // ---- the pages a camera raw job or shading lead to
    road.step("film curve and white image pages");
    road.eval("Script.goFilmCurveMissing()");
    ASSERT_TRUE(road.waitFor("filmCurveMissing", "button_ok"));
    road.expectInside("filmCurveMissing", {"button_ok", "helpIcon"});
    road.picture("film-curve-missing");
    road.press("filmCurveMissing", "button_ok");
    ASSERT_TRUE(road.waitFor("filmCurveExtraction", "filmCurveBottomBar"));
    road.expectInside("filmCurveExtraction", {"browseArea", "backButton", "helpButton"});
    road.picture("film-curve-extraction");
    road.press("filmCurveBottomBar", "backButton");
    ASSERT_TRUE(road.waitFor("frontPage", "jobCard_Sample"));
    road.eval("Script.goWhiteShading()");
    ASSERT_TRUE(road.waitFor("whiteShading", "whiteShadingBottomBar"));
    road.expectInside("whiteShading", {"browseArea", "backButton"});
    road.picture("white-image");
    road.press("whiteShadingBottomBar", "backButton");

    // ---- the sample's shot dropped on its card: grid placement, the run's expert step
    road.step("drop");
    ASSERT_TRUE(road.waitFor("frontPage", "jobCard_Sample"));
    QQuickItem* dropArea = road.item("jobCard_Sample", "dropArea");
    ASSERT_NE(dropArea, nullptr);
    // the cards glide to the current job's: the drop waits until its card stands in the window
    {
        const QRectF window(0, 0, road.mWindow->width(), road.mWindow->height());
        QRectF last;
        EXPECT_TRUE(waitUntil([&] {
            const QRectF now = sceneRect(dropArea);
            const bool still = now == last;
            last = now;
            return waitForFrame(road.mWindow) && still && window.contains(now);
        }));
    }
    dropFilesOn(road.mWindow, dropArea, {shot});
    road.step("grid");
    ASSERT_TRUE(road.waitFor("gridBottomBar", "startProfilingButton"));
    const QStringList gridBar = {"gridBackButton", "profileNameBox", "startProfilingButton"};
    road.expectInside("gridBottomBar", gridBar);
    road.expectInside("chartPage", {"targetSelector", "gridToolBar", "chartItem"});
    road.picture("grid");
    road.step("grid: expert step");
    road.press("gridBottomBar", "startProfilingButton");
    ASSERT_TRUE(road.waitFor("profilingExpertView", "expertCell_*"));
    road.expectInside("chartPage", gridBar);
    road.expectInside("profilingExpertView", {"expertModeToggle", "saveSetButton"});
    road.picture("grid-expert");
    expectHelpBubblesInside(road);

    // ---- the computation, the result and the quality view
    profile(road, false);
    if (::testing::Test::HasFatalFailure()) return;
    road.step("quality view");
    const QStringList qaBar = {"qaStartButton", "qaBackButton", "compareProfileCheck", "compareProfileCombo",
                               "showInFinderButton", "qaProfileName", "qaQuitButton"};
    road.expectInside("qaBottomBar", qaBar);
    road.expectInside("qaTopBar", {"qaTargetSelector", "qaSlider", "reportButton"});
    expectSideBySide(road, {"compareProfileCombo", "showInFinderButton", "qaProfileName", "qaQuitButton"});
    road.picture("quality");
    // the slider's knob at either end keeps clear of the figure beside it
    if (QQuickItem* slider = road.item("qaTopBar", "qaSlider")) {
        const double kept = slider->property("percentage").toDouble();
        QQuickItem* knob = findItem(slider, "knob");
        QQuickItem* value = findItem(slider, "value");
        ASSERT_TRUE(knob && value);
        for (double end : {0.0, 1.0}) {
            QMetaObject::invokeMethod(slider, "setZoom", Q_ARG(QVariant, end));
            ASSERT_TRUE(waitForFrame(road.mWindow));
            const QRectF k = sceneRect(knob), v = sceneRect(value);
            EXPECT_LT(k.right(), v.left()) << "knob at " << end << ": " << k.right() << " against " << v.left();
            EXPECT_GE(k.left(), sceneRect(slider).left()) << "knob at " << end;
        }
        road.picture("quality-slider-full");
        QMetaObject::invokeMethod(slider, "setZoom", Q_ARG(QVariant, kept));
    }
    // the patch read-out under the mouse
    road.hover(road.item("chartPage", "chartItem"));
    road.picture("quality-readout");
    // the preferences over the quality view: a threshold typed key by key as the interface
    // language writes it ("4,5" in German) is stored whole and shown the same way
    road.step("quality view: preferences");
    {
        vx_Settings* settings = vx_Settings::instance();
        const double kept = settings->colorDeltaEThresholdLower();
        const QString typed = QStringLiteral("4") + QLocale().decimalPoint() + QStringLiteral("5");
        double stored = 0;
        QString shownAfter;
        QTimer::singleShot(0, qApp, [&] {
            auto* dialog = qobject_cast<vx_PreferencesDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no preferences";
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, kVxWaitMs));
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("ledColorDeltaEThreshLower"));
            if (edit) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, typed);
                stored = settings->colorDeltaEThresholdLower();
                QTest::keyClick(edit, Qt::Key_Tab); // the editing finishes
                shownAfter = edit->text();
                QTest::qWait(100);
            }
            ++road.mPictures;
            const QString name = QStringLiteral("%1/%2-preferences").arg(road.mFolder).arg(road.mPictures, 2, 10, QLatin1Char('0'));
            dialog->grab().save(name + ".png");
            dialog->screen()->grabWindow(0).save(name + "-screen.png");
            dialog->accept();
        });
        vexaSingleton.menuAction_Preferences();
        EXPECT_DOUBLE_EQ(stored, 4.5) << typed.toStdString();
        EXPECT_EQ(shownAfter, typed);
        settings->setColorDeltaEThresholdLower(kept);
    }
    // the comparison's list
    road.step("quality view: compare list");
    road.press("compareProfileCombo", "selectorArea");
    if (road.waitFor("compareProfileCombo", "popup")) {
        road.expectInside("compareProfileCombo", {"popup"});
        // the list leaves the new profile's label and its folder button in view
        const QRectF list = sceneRect(road.item("compareProfileCombo", "popup"));
        for (const char* name : {"qaProfileNameLabel", "showInFinderButton"}) {
            QQuickItem* other = road.item("qaBottomBar", name);
            ASSERT_NE(other, nullptr) << name;
            EXPECT_FALSE(list.intersects(sceneRect(other))) << "the compare list covers " << name;
        }
        road.picture("quality-compare");
        road.press("compareProfileCombo", "selectorArea");
    }

    // ---- BACK to the grid, a second run over the profile just made, QUIT
    road.step("quality view: BACK");
    road.press("qaBottomBar", "qaBackButton");
    ASSERT_TRUE(road.waitFor("profilingExpertView", "expertView"));
    // the read-out of the quality view is gone with it, also while the mouse stands still
    EXPECT_EQ(road.item("chartPage", "qaPatchInfo"), nullptr);
    road.expectInside("gridBottomBar", gridBar);
    road.press("gridBottomBar", "gridBackButton");
    ASSERT_TRUE(road.waitFor("gridBottomBar", "startProfilingButton"));
    EXPECT_EQ(road.item("chartPage", "qaPatchInfo"), nullptr);
    road.press("gridBottomBar", "startProfilingButton");
    ASSERT_TRUE(road.waitFor("profilingExpertView", "expertView"));
    profile(road, true);
    if (::testing::Test::HasFatalFailure()) return;
    // the press ends the program's loop: no frame follows it
    road.step("QUIT");
    QQuickItem* quit = road.item("qaBottomBar", "qaQuitButton");
    ASSERT_NE(quit, nullptr);
    QQmlEngine* engine = qmlEngine(quit);
    ASSERT_NE(engine, nullptr);
    QSignalSpy quits(engine, &QQmlEngine::quit);
    QTest::mouseClick(road.mWindow, Qt::LeftButton, Qt::NoModifier, sceneRect(quit).center().toPoint());
    EXPECT_TRUE(!quits.isEmpty() || quits.wait(kVxWaitMs)) << "QUIT ends the program";
}

TEST(ScreenSizes, EveryPageOfTheSampleRoadFitsTheScreenAndAnswersItsButtons)
{
    // a first start: the sample job is installed and the introduction shown, in the interface
    // language asked for (the user's setting)
    if (const QString language = qEnvironmentVariable("VX_SCREEN_LANGUAGE"); !language.isEmpty())
        QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), language);
    Arguments args;
    bool drove = false;
    QString lastStep;
    int pictures = 0;
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
        QTimer::singleShot(0, qApp, [&] {
            QQuickWindow* window = mainWindow();
            if (!window || !waitUntil([&] { return window->isExposed(); })) {
                ADD_FAILURE() << "no main window";
                QCoreApplication::quit();
                return;
            }
            Road road(window);
            drive(road);
            drove = true;
            lastStep = road.mStep;
            pictures = road.mPictures;
            // QUIT ended the loop already when the road went through; else it ends here
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(drove);
    EXPECT_EQ(lastStep, "QUIT");
    EXPECT_GT(pictures, 20);
}

// A first start whose disk fails to record the folders of the sample job's files: the warning over
// the introduction names every file, each full path on its own line, neither cut nor set smaller,
// in a view inside the card and the window that scrolls where the paths take more lines than it
// holds, so that every line can be brought into view; with the warning's mark and not the
// failure's cross. Its pictures (and the one scrolled to the end) are kept beside the road's.
TEST(ScreenSizes, TheFirstStartsDiskErrorShowsEveryFileWhole)
{
    if (const QString language = qEnvironmentVariable("VX_SCREEN_LANGUAGE"); !language.isEmpty())
        QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), language);
    // A data folder of a long name, as a user's may be: its paths wrap to more lines than the view
    // holds at once on a laptop's screen, however long the machine's own folders are, so that the
    // view scrolls.
    const QString shot = prepareFirstStart(QStringLiteral("disk-error-first-start/a-data-folder-whose-name-is-long-"
                                                          "enough-that-every-path-in-it-wraps"));
    vxFolderSyncError = EIO;
    const int rc = runQuickProgram({}, [&] {
        vxFolderSyncError = 0;
        QQuickWindow* window = mainWindow();
        ASSERT_TRUE(window && waitUntil([&] { return window->isExposed(); }));
        QQuickItem* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = findShown(window->contentItem(), "alertWindowWarning")) != nullptr; }));
        QQuickItem* card = findShown(dialog, "card");
        QQuickItem* view = findShown(dialog, "messageView");
        QQuickItem* message = findShown(dialog, "message");
        QQuickItem* mark = findShown(dialog, "mark");
        ASSERT_TRUE(card && view && message && mark);
        // laid out and drawn
        ASSERT_TRUE(waitUntil([&] { return mark->height() > 0 && message->property("contentHeight").toReal() > 0; }));
        const QImage picture = window->grabWindow();
        const QSize screen = window->screen()->size();
        QString name = QStringLiteral(VX_SCREENSHOT_DIR "/disk-error-%1x%2").arg(screen.width()).arg(screen.height());
        if (const QString language = qEnvironmentVariable("VX_SCREEN_LANGUAGE"); !language.isEmpty())
            name += QLatin1Char('-') + language;
        QDir().mkpath(QStringLiteral(VX_SCREENSHOT_DIR));
        picture.save(name + ".png");

        // every file of the sample, whole, on a line of its own
        const QString text = message->property("text").toString();
        const QString templates = vx_Application::templatesDirPath();
        const QStringList files{templates + "/Samples/" + cSampleShotFile,
                                templates + "/Targets/" + cSampleTemplateName + ".xml",
                                vx_Application::jobsDirPath() + "/" + cSampleJobName + ".xml"};
        // a line holds a file in the quotation marks of the language ("a", \u201ea\u201c)
        QStringList lines;
        for (const QString& line : text.split('\n')) lines << line.mid(1, line.size() - 2);
        for (const QString& file : files) EXPECT_TRUE(lines.contains(file)) << file.toStdString() << "\n" << text.toStdString();
        EXPECT_GE(text.count('\n'), files.size());
        EXPECT_FALSE(message->property("truncated").toBool());
        // at the size the dialog sets, not made smaller to fit
        const QJSValue fontInfo = message->property("fontInfo").value<QJSValue>();
        EXPECT_EQ(fontInfo.property("pixelSize").toInt(), message->property("font").value<QFont>().pixelSize());
        // the view inside the card inside the window; the text as wide as the view at most, and
        // its first line at the view's top
        const QRectF windowRect(0, 0, window->width(), window->height());
        const QRectF cardRect = sceneRect(card);
        const QRectF viewRect = sceneRect(view);
        const auto textRect = [&] {
            return message->mapRectToScene(
                QRectF(0, 0, message->property("contentWidth").toReal(), message->property("contentHeight").toReal()));
        };
        const QRectF atStart = textRect();
        EXPECT_TRUE(windowRect.contains(cardRect)) << "card " << cardRect.top() << ".." << cardRect.bottom();
        EXPECT_TRUE(cardRect.contains(viewRect));
        EXPECT_EQ(view->property("contentY").toReal(), 0.0);
        EXPECT_LE(atStart.top(), viewRect.bottom());
        EXPECT_GE(atStart.top() + 0.5, viewRect.top());
        EXPECT_LE(atStart.right(), viewRect.right() + 0.5);
        // Every line can be read: a text taller than the view scrolls, and the mouse wheel over it
        // brings its last line into view, with the scroll bar beside it.
        if (atStart.bottom() > viewRect.bottom() + 0.5) {
            EXPECT_TRUE(view->property("interactive").toBool());
            EXPECT_NE(findShown(dialog, "messageScrollBar"), nullptr);
            const QPointF over = viewRect.center();
            QElapsedTimer clock;
            clock.start();
            for (int notch = 0; notch < 200 && !view->property("atYEnd").toBool(); ++notch) {
                QWheelEvent wheel(over, window->mapToGlobal(over.toPoint()), QPoint(),
                                  QPoint(0, -QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                // as the system stamps a turn of the wheel; the view takes its speed from the stamps
                wheel.setTimestamp(ulong(clock.elapsed()));
                QGuiApplication::sendEvent(window, &wheel);
                waitUntil([&] { return !view->property("moving").toBool(); });
            }
            ASSERT_TRUE(waitForFrame(window));
            window->grabWindow().save(name + "-scrolled.png");
            const QRectF atEnd = textRect();
            EXPECT_LE(atEnd.bottom(), viewRect.bottom() + 0.5) << "text " << atEnd.bottom() << ", view " << viewRect.bottom();
            EXPECT_GE(atEnd.bottom() + 0.5, viewRect.bottom()) << "text " << atEnd.bottom() << ", view " << viewRect.bottom();
        }
        // below the text or the view that holds it, above the buttons: the warning's mark
        EXPECT_EQ(mark->property("source").toString(), "qrc:/assets/icon-warning2x.png");
        EXPECT_GE(sceneRect(mark).top() + 0.5, std::min(atStart.bottom(), viewRect.bottom()));
        EXPECT_LE(sceneRect(mark).bottom(), sceneRect(findShown(dialog, "buttonBar")).top());
        EXPECT_TRUE(windowRect.contains(sceneRect(findShown(dialog, "button_ok"))));
    });
    vxFolderSyncError = 0;
    EXPECT_EQ(rc, 0);
    (void)shot;
}

} // namespace
