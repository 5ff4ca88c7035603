// The expert settings page with the real controller in the program's window: set files written,
// overwritten and deleted through the set bar's dialogs, a name that would leave the sets folder
// refused with an alert, and the quality control chosen on the page saved into the job file,
// shown again after the job is read back and steering the quality view's checks.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "QuickItems.h"
#include "CppImageWidget.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_test_env.h"
#include "vx_wait.h"
#include "WaitUntil.h"

namespace {


QStringList gPageProblems;
// the choices the page's combo boxes heard (their log line)
int gChoices = 0;
// Warnings of the page's QML files (other pages of the window may wait for controller slots
// that are built elsewhere).
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (msg.startsWith(QLatin1String("Selection changed:"))) ++gChoices;
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    for (const char* file : {"JobSettings", "ExpertModeBar", "JobExpertMode", "ExpertModeToggle", "ComboBoxLock",
                             "PopupListView", "LockToggle", "TitledInputBox", "JobExpertAddInfo", "Alert", "script.js",
                             "ExpertPageHost", "ChartItemHost"})
        if (msg.contains(QLatin1String("qrc:/qml/") + QLatin1String(file))) gPageProblems << msg;
}

// Every file below folder with its checksum: equal listings mean an untouched folder.
QStringList listing(const QString& folder)
{
    QStringList list;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        list << f.fileName() + " " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
    }
    list.sort();
    return list;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What a set file of the job in use's settings holds.
QByteArray expectedSetFile()
{
    return (QStringLiteral("<Set>\n") + vexaSingleton.jobInUse()->expertSettings()->makeExportXMLString()
            + QStringLiteral("</Set>\n\n"))
        .toUtf8();
}

QString xpath(const QString& file, const QString& expression)
{
    QProcess p;
    p.start("xmllint", {"--xpath", expression, file});
    if (!p.waitForFinished(kVxWaitMs) || p.exitCode() != 0) return "<xmllint failed>";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The page in the program's window, with the clicks and keys of a user.
struct Page
{
    QQuickWindow* window = nullptr;
    QQuickItem* host = nullptr;
    QQuickItem* page = nullptr;

    bool make()
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (auto* q = qobject_cast<QQuickWindow*>(w)) window = q;
        if (!window) return false;
        QQmlComponent component(qmlEngine(window));
        component.setData("import QtQuick 2.5\n"
                          "Item { property int backs: 0\n"
                          "  function backClicked() { backs++ }\n"
                          "  JobSettings { objectName: 'expertPage'; parentItem: parent } }",
                          QUrl("qrc:/qml/ExpertPageHost.qml"));
        QObject* object = component.beginCreate(qmlContext(window));
        host = qobject_cast<QQuickItem*>(object);
        if (!host) return false;
        host->setParentItem(window->contentItem());
        component.completeCreate();
        host->setParent(window);
        page = findItem(host, "expertPage");
        return page != nullptr;
    }
    // The window's chart item, made beside the page when the window has none.
    CppImageWidget* chartItem() const
    {
        if (!vexaSingleton.chartItem()) {
            QQmlComponent component(qmlEngine(window));
            component.setData("import QtQuick 2.5\nimport CppImage 1.0\nCppImageWidget { width: 400; height: 300 }",
                              QUrl("qrc:/qml/ChartItemHost.qml"));
            auto* chart = qobject_cast<QQuickItem*>(component.create(qmlContext(window)));
            if (!chart) return nullptr;
            chart->setParentItem(window->contentItem());
            chart->setParent(window);
        }
        return vexaSingleton.chartItem();
    }
    // An item of the page, else of the window (the dialogs, the window's alert).
    QQuickItem* item(const QString& name) const
    {
        QQuickItem* own = findItem(page, name);
        return own ? own : findItem(window->contentItem(), name);
    }
    // Clicks the middle of an item as a user would, with the item scrolled into its view first; a
    // middle that lies outside the window or clipped away is a fault of the page. The test looks
    // on once the window has drawn the answer.
    void click(QQuickItem* target) const
    {
        ASSERT_NE(target, nullptr);
        scrollIntoView(target);
        const QPoint p = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        ASSERT_TRUE(QRect(QPoint(0, 0), window->size()).contains(p))
            << target->objectName().toStdString() << " lies outside the window";
        for (QQuickItem* i = target; i; i = i->parentItem())
            ASSERT_TRUE(!i->clip() || i->contains(i->mapFromScene(p)))
                << target->objectName().toStdString() << " is clipped away by "
                << (i->objectName().isEmpty() ? i->metaObject()->className() : qPrintable(i->objectName()));
        // A user who does not mean a double click clicks the same spot again only after the
        // double-click time: the lists take a second click there for the end of a double click.
        const QStyleHints* hints = QGuiApplication::styleHints();
        if (lastClick.isValid() && (p - lastClickAt).manhattanLength() <= 2 * hints->mouseDoubleClickDistance()) {
            const qint64 left = hints->mouseDoubleClickInterval() + 50 - lastClick.elapsed();
            if (left > 0) QTest::qWait(int(left));
        }
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
        lastClick.start();
        lastClickAt = p;
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitForFrame(window));
    }
    mutable QElapsedTimer lastClick;
    mutable QPoint lastClickAt;
    // Scrolls each list or grid around the item, innermost first, until the item lies in its view
    // (a low window shows the parameter grid's rows in part).
    void scrollIntoView(QQuickItem* target) const
    {
        for (QQuickItem* view = target->parentItem(); view; view = view->parentItem()) {
            if (!view->inherits("QQuickFlickable")) continue;
            const double top = target->mapToItem(view, QPointF(0, 0)).y();
            const double below = top + target->height() - view->height();
            double move = below > 0 ? below : 0;
            if (top - move < 0) move = top;
            if (move == 0) continue;
            const double originY = view->property("originY").toDouble();
            const double last = originY + view->property("contentHeight").toDouble() - view->height();
            const double contentY = view->property("contentY").toDouble();
            view->setProperty("contentY", qBound(originY, contentY + move, qMax(originY, last)));
        }
    }
    void type(const QString& text) const
    {
        for (QChar c : text) QTest::keyClick(window, c.toLatin1());
    }
    void show() const
    {
        QMetaObject::invokeMethod(page, "show");
        waitForGrid();
    }
    void waitForGrid() const
    {
        QObject* model = findItem(page, "expertView")->property("model").value<QObject*>();
        ASSERT_TRUE(waitUntil([&] { return model->property("status").toInt() == 1; }));
        // The grid answers the model's change when it is next laid out: now, so that the cells
        // of the old model go (after the next turn of events) and those of the new one come.
        QMetaObject::invokeMethod(findItem(page, "expertGrid"), "forceLayout");
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(waitUntil([&] { return combo("qualityControl") != nullptr; }));
    }
    QQuickItem* combo(const QString& name) const { return findItem(page, "expertCombo_" + name); }
    // Opens a combo box's list and picks an entry. The list shows the entries the combo holds
    // now: the entries of an older list (the set names before a set was deleted) go first.
    void pick(QQuickItem* box, const QString& value) const
    {
        ASSERT_NE(box, nullptr);
        click(findItem(box, "selectorArea"));
        QQuickItem* popup = findItem(box, "popup");
        ASSERT_TRUE(popup->isVisible()) << box->objectName().toStdString();
        QMetaObject::invokeMethod(popup->property("view").value<QObject*>(), "forceLayout");
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        click(findItem(popup, "popupItem_" + value));
    }
    // Chooses a value in a parameter's combo box; the grid is read anew from the controller's answer.
    void choose(const QString& name, const QString& value) const
    {
        pick(combo(name), value);
        waitForGrid();
    }
    void answer(const QString& dialog, const QString& button) const
    {
        QQuickItem* d = item(dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->isVisible()) << dialog.toStdString();
        click(findItem(d, "button_" + button));
    }
    // Types a name into the set bar's field, in place of what it shows.
    void typeSetName(const QString& name) const
    {
        QQuickItem* field = item("setField");
        click(field);
        QMetaObject::invokeMethod(field, "selectAll");
        type(name);
    }
    QString selectedSetName() const { return page->property("selectedSetName").toString(); }
};

void checkSets(const Page& p)
{
    const QString sets = vx_Application::setsDirPath();
    const QString studio = sets + "/Studio.xml";

    // a new name is written at once, with the job's settings
    p.typeSetName("Studio");
    EXPECT_EQ(p.selectedSetName(), "Studio");
    p.click(p.item("saveSetButton"));
    EXPECT_EQ(itemText(findItem(p.item("expertPage.saveSetDialog"), "enterNameField")), "Studio");
    p.answer("expertPage.saveSetDialog", "save");
    EXPECT_FALSE(p.item("expertPage.setExistsDialog")->isVisible());
    EXPECT_EQ(contents(studio), expectedSetFile());
    EXPECT_EQ(vexaSingleton.m_allSets.value("list").toString().split('|').contains("Studio"), true);
    EXPECT_EQ(vexaSingleton.m_currentJob.value("expertSetName").toString(), "Studio");

    // a change marks the set; saving asks, RENAME writes nothing, OVERWRITE writes the new settings
    p.choose("profileTypeCamera", "Photography");
    EXPECT_EQ(itemText(p.item("setField")), "Studio (*)");
    const QByteArray before = contents(studio);
    p.click(p.item("saveSetButton"));
    EXPECT_EQ(itemText(findItem(p.item("expertPage.saveSetDialog"), "enterNameField")), "Studio");
    p.answer("expertPage.saveSetDialog", "save");
    p.answer("expertPage.setExistsDialog", "cancel");
    EXPECT_TRUE(p.item("expertPage.saveSetDialog")->isVisible());
    EXPECT_EQ(contents(studio), before);
    p.answer("expertPage.saveSetDialog", "save");
    p.answer("expertPage.setExistsDialog", "ok");
    const QByteArray after = contents(studio);
    EXPECT_EQ(after, expectedSetFile());
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("<ExpertProfileTypeCamera>Photography</ExpertProfileTypeCamera>"));
    EXPECT_EQ(itemText(p.item("setField")), "Studio");

    // a name that leads out of the sets folder: the alert, and no file anywhere changes
    const QStringList templatesBefore = listing(vx_Application::templatesDirPath());
    p.typeSetName("../x");
    p.click(p.item("saveSetButton"));
    p.answer("expertPage.saveSetDialog", "save");
    QQuickItem* alert = p.item("alertGeneric");
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(itemText(findItem(alert, "title")), "Cannot Save Set");
    EXPECT_EQ(vexaSingleton.m_currentJob.value("alertCriticalTitle").toString(), "");
    EXPECT_EQ(listing(vx_Application::templatesDirPath()), templatesBefore);
    EXPECT_EQ(p.selectedSetName(), "../x");
    p.answer("alertGeneric", "ok");

    // choose the set, duplicate it, delete the copy
    p.pick(p.item("setCombo"), "Studio");
    EXPECT_EQ(p.selectedSetName(), "Studio");
    p.waitForGrid();
    EXPECT_EQ(itemText(findItem(p.combo("profileTypeCamera"), "selectionText")), "Photography");
    p.click(p.item("duplicateSetButton"));
    EXPECT_EQ(itemText(findItem(p.item("expertPage.duplicateSetDialog"), "enterNameField")), "Studio Copy");
    p.answer("expertPage.duplicateSetDialog", "save");
    EXPECT_EQ(contents(sets + "/Studio Copy.xml"), after);
    EXPECT_EQ(p.selectedSetName(), "Studio Copy");
    p.click(p.item("deleteSetButton"));
    p.answer("expertPage.deleteSetDialog", "delete");
    EXPECT_FALSE(QFile::exists(sets + "/Studio Copy.xml"));
    EXPECT_TRUE(QFile::exists(studio));
    EXPECT_EQ(p.selectedSetName(), "");
    EXPECT_EQ(itemText(p.item("setField")), "Type for new or load other set");
    EXPECT_EQ(vexaSingleton.m_allSets.value("list").toString(), "Studio");
}

void checkQualityControl(const Page& p)
{
    const QString file = vx_Application::jobsDirPath() + "/" + vexaSingleton.currentJobObject()->humanReadableJobName() + ".xml";
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    p.choose("qualityControl", "Metamorfoze");
    EXPECT_EQ(itemText(findItem(p.combo("qualityControl"), "selectionText")), "Metamorfoze");

    // SAVE JOB over the job's own file: asked, then written
    p.click(findItem(p.item("expertModeBar"), "saveButton"));
    p.answer("expertPage.saveJobDialog", "addNewJob");
    p.answer("alertJobExists", "ok");
    EXPECT_EQ(xpath(file, "string(//ExpertQualityControl)"), "Metamorfoze");

    // read back from the file, the page shows it
    const QString name = vexaSingleton.currentJobObject()->humanReadableJobName();
    vexaSingleton.jobInUse()->expertSettings()->valueChanged("qualityControl", "Default", false);
    vexaSingleton.reloadJob(name);
    ASSERT_TRUE(vexaSingleton.setCurrentJob(name, "edit", true));
    vexaSingleton.refreshCurrentJob4UI();
    EXPECT_EQ(vexaSingleton.jobInUse()->expertSettings()->qualityControl(), "Metamorfoze");
    p.show();
    EXPECT_EQ(itemText(findItem(p.combo("qualityControl"), "selectionText")), "Metamorfoze");
}

// Another instance on the same folders saves the set or the job after this window read it: the
// save asks KEEP MINE, RELOAD or CANCEL, and each answer does what it says.
void checkSetChangedElsewhere(const Page& p)
{
    const QString studio = vx_Application::setsDirPath() + "/Studio.xml";
    for (const QString answer : {"cancel", "reload", "keepMine"}) {
        SCOPED_TRACE(answer.toStdString());
        p.pick(p.item("setCombo"), "Studio");
        p.waitForGrid();
        p.choose("profileTypeCamera", "Grayscale");
        ASSERT_EQ(itemText(p.item("setField")), "Studio (*)");
        const QByteArray read = contents(studio);
        const QByteArray was = read.contains(">Repro+<") ? "Repro+" : "Photography";
        const QByteArray is = was == "Repro+" ? "Photography" : "Repro+";
        QByteArray theirs = read;
        theirs.replace(">" + was + "<", ">" + is + "<");
        ASSERT_NE(theirs, read);
        QFile elsewhere(studio);
        ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly) && elsewhere.write(theirs) == theirs.size());
        elsewhere.close();

        p.click(p.item("saveSetButton"));
        p.answer("expertPage.saveSetDialog", "save");
        EXPECT_FALSE(p.item("expertPage.setExistsDialog")->isVisible());
        EXPECT_EQ(contents(studio), theirs);
        p.answer("expertPage.setChangedDialog", answer);
        EXPECT_FALSE(p.item("expertPage.setChangedDialog")->isVisible());
        if (answer == "keepMine") {
            EXPECT_EQ(contents(studio), expectedSetFile());
            EXPECT_TRUE(contents(studio).contains(">Grayscale<"));
            EXPECT_EQ(itemText(p.item("setField")), "Studio");
        } else if (answer == "reload") {
            EXPECT_EQ(contents(studio), theirs);
            p.waitForGrid();
            EXPECT_EQ(itemText(findItem(p.combo("profileTypeCamera"), "selectionText")), QString::fromUtf8(is));
            EXPECT_EQ(itemText(p.item("setField")), "Studio");
        } else {
            EXPECT_EQ(contents(studio), theirs);
            EXPECT_EQ(itemText(p.item("setField")), "Studio (*)");
            EXPECT_EQ(vexaSingleton.jobInUse()->expertSettings()->profileTypeCamera(), "Grayscale");
        }
    }
}

// A set of the name that another window made (this one never read it): DUPLICATE onto it asks,
// as SAVE does; RENAME keeps it and gives the name again, typed over; OVERWRITE replaces it.
void checkDuplicateOntoASetMadeElsewhere(const Page& p)
{
    const QString night = vx_Application::setsDirPath() + "/Night.xml";
    const QByteArray theirs = "<Set>\n</Set>\n";
    QFile elsewhere(night);
    ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly) && elsewhere.write(theirs) == theirs.size());
    elsewhere.close();
    p.pick(p.item("setCombo"), "Studio");
    p.waitForGrid();
    QQuickItem* dialog = p.item("expertPage.duplicateSetDialog");
    QQuickItem* field = findItem(dialog, "enterNameField");
    for (const QString answer : {"cancel", "ok"}) {
        SCOPED_TRACE(answer.toStdString());
        p.click(p.item("duplicateSetButton"));
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(itemText(field), "Studio Copy");
        QMetaObject::invokeMethod(field, "selectAll");
        p.type("Night");
        p.answer("expertPage.duplicateSetDialog", "save");
        EXPECT_EQ(contents(night), theirs);
        EXPECT_EQ(itemText(findItem(p.item("expertPage.setExistsDialog"), "message")),
                  "A set with the same name already exists!");
        p.answer("expertPage.setExistsDialog", answer);
        if (answer == "cancel") {
            ASSERT_TRUE(dialog->isVisible());
            EXPECT_EQ(itemText(field), "Night");
            EXPECT_EQ(contents(night), theirs);
            p.answer("expertPage.duplicateSetDialog", "cancel");
            EXPECT_EQ(p.selectedSetName(), "Studio");
        } else {
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(contents(night), expectedSetFile());
            EXPECT_EQ(p.selectedSetName(), "Night");
        }
    }
    EXPECT_FALSE(p.item("alertGeneric")->isVisible());
    QFile::remove(night);
}

void checkJobChangedElsewhere(const Page& p, const QString& file)
{
    const QString name = vexaSingleton.currentJobObject()->humanReadableJobName();
    for (const QString answer : {"cancel", "reload", "keepMine"}) {
        SCOPED_TRACE(answer.toStdString());
        vexaSingleton.jobInUse()->mInfo.mCompany = "Mine";
        vx_Job other(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath());
        other.readFromXML(file);
        other.mInfo.mCompany = "Theirs " + answer;
        const QByteArray theirs = (other.makeExportXMLString() + "\n").toUtf8();
        QFile elsewhere(file);
        ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly) && elsewhere.write(theirs) == theirs.size());
        elsewhere.close();

        p.click(findItem(p.item("expertModeBar"), "saveButton"));
        p.answer("expertPage.saveJobDialog", "addNewJob");
        EXPECT_FALSE(p.item("alertJobExists")->isVisible());
        EXPECT_EQ(contents(file), theirs);
        p.answer("alertJobChanged", answer);
        EXPECT_FALSE(p.item("alertJobChanged")->isVisible());
        const QString written = xpath(file, "string(//InfoCompany)");
        const QString shown = vexaSingleton.jobInUse()->mInfo.mCompany;
        if (answer == "keepMine") {
            EXPECT_EQ(written, "Mine");
            EXPECT_EQ(shown, "Mine");
        } else if (answer == "reload") {
            EXPECT_EQ(contents(file), theirs);
            EXPECT_EQ(shown, "Theirs reload");
            EXPECT_TRUE(vexaSingleton.m_currentJob.value("info").toString().contains("Theirs reload"));
        } else {
            EXPECT_EQ(contents(file), theirs);
            EXPECT_EQ(shown, "Mine");
        }
        ASSERT_TRUE(vexaSingleton.setCurrentJob(name, "edit", true));
        vexaSingleton.refreshCurrentJob4UI();
        p.show();
    }
}

// In the profiling stage the page has no lock switches and a choice is the job's value for the
// run: the job's stored value and its file stay as they were.
void checkTemporaryChoice(const Page& p, const QString& jobFile)
{
    const QByteArray before = contents(jobFile);
    p.page->setProperty("processMode", true);
    p.show();
    int combos = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (i->objectName().startsWith("expertCombo_")) {
            ++combos;
            EXPECT_FALSE(findItem(i, "lockToggle")->isVisible()) << i->objectName().toStdString();
        }
        for (QQuickItem* c : i->childItems()) walk(c);
    };
    walk(findItem(p.page, "expertGrid"));
    EXPECT_GT(combos, 3);
    p.choose("profileTypeCamera", "Repro+");
    vx_jobExpertSettings* settings = vexaSingleton.jobInUse()->expertSettings();
    EXPECT_EQ(settings->profileTypeCamera(), "Repro+");
    EXPECT_FALSE(settings->makeExportXMLString().contains("Repro+"));
    EXPECT_EQ(contents(jobFile), before);
    EXPECT_EQ(itemText(findItem(p.combo("profileTypeCamera"), "selectionText")), "Repro+");
    // it holds for the job's next runs, also past the job overview, until the job editor opens
    auto go = [&](const char* script) {
        QQmlExpression e(qmlContext(p.window), p.window, QString::fromLatin1(script));
        e.evaluate();
        EXPECT_FALSE(e.hasError()) << e.error().toString().toStdString();
    };
    go("Script.goFrontPage(false)");
    EXPECT_EQ(settings->profileTypeCamera(), "Repro+");
    go("Script.goManageJobs()");
    EXPECT_NE(settings->profileTypeCamera(), "Repro+");
    EXPECT_EQ(contents(jobFile), before);
    p.page->setProperty("processMode", false);
}

// Runs body on the program's main page, made, in the program's own event loop, and checks that
// the run ended well and the pages warned of nothing.
void onTheMainPage(const std::function<void(Page&)>& body)
{
    Arguments args;
    bool loopRan = false;
    gPageProblems.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
        loopRan = true;
        QuitAfter quitAfter;
        Page p;
        ASSERT_TRUE(p.make());
        body(p);
    });
    qInstallMessageHandler(previous);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
    EXPECT_TRUE(gPageProblems.isEmpty()) << gPageProblems.join("\n").toStdString();
}

TEST(ExpertPage, SetFilesAndTheQualityControlOfTheJobFile)
{
    bool checksActive = false;
    QString jobFile;
    QByteArray jobBytes;
    QStringList setsBefore;
    onTheMainPage([&](Page& p) {
        CppImageWidget* item = p.chartItem();
        ASSERT_NE(item, nullptr);
        // no profile named yet in this run (the controller outlives the runs of the test program)
        vexaSingleton.setProfileNameTag(QString());
        ASSERT_TRUE(vexaSingleton.setCurrentJob("Sample", "edit", true));
        vexaSingleton.refreshCurrentJob4UI();
        // the other tests of the run find the sample job and the sets as they were
        jobFile = vx_Application::jobsDirPath() + "/Sample.xml";
        jobBytes = contents(jobFile);
        setsBefore = listing(vx_Application::setsDirPath());
        p.show();
        checkSets(p);
        checkSetChangedElsewhere(p);
        checkDuplicateOntoASetMadeElsewhere(p);
        checkQualityControl(p);
        checkJobChangedElsewhere(p, jobFile);
        checkTemporaryChoice(p, jobFile);

        // a shot of the job on the quality view: its statistics run the Metamorfoze checks
        ASSERT_EQ(item->boundJob(), vexaSingleton.jobInUse());
        QSignalSpy last(item, &CppImageWidget::signalIsLastShotChanged);
        item->addShot(QUrl::fromLocalFile(vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile).toString());
        ASSERT_TRUE(last.wait(kVxWaitMs));
        item->overlay()->measureStatistics();
        bool passed = false;
        item->overlay()->statistics(nullptr, &passed, &checksActive);

        QFile::remove(vx_Application::setsDirPath() + "/Studio.xml");
        EXPECT_EQ(listing(vx_Application::setsDirPath()), setsBefore);
        QFile restore(jobFile);
        ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
        restore.write(jobBytes);
    });
    EXPECT_TRUE(checksActive);
}

// Every item below the given one, itself included.
QList<QQuickItem*> itemsBelow(QQuickItem* root)
{
    QList<QQuickItem*> found;
    if (!root) return found;
    found << root;
    for (QQuickItem* child : root->childItems()) found << itemsBelow(child);
    return found;
}

// The entry of an open list that lies under a point of the window, by value; empty when none.
QString entryAt(QQuickItem* list, QPointF scenePoint)
{
    for (QQuickItem* i : itemsBelow(list))
        if (i->objectName().startsWith("popupItem_") && i->isVisible()
            && i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).contains(scenePoint))
            return i->objectName().mid(10);
    return QString();
}

QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }


// The parameters the page shows.
QStringList names(const Page& p)
{
    QStringList names;
    for (QQuickItem* i : itemsBelow(findItem(p.page, "expertGrid")))
        if (i->objectName().startsWith("expertCombo_")) names << i->objectName().mid(12);
    return names;
}

// The lock switches shown on the page, by parameter: whether each is locked.
QMap<QString, QString> lockStates(const Page& p)
{
    QMap<QString, QString> states;
    for (QQuickItem* i : itemsBelow(findItem(p.page, "expertGrid")))
        if (i->objectName().startsWith("expertCombo_") && findItem(i, "lockToggle")->isVisible())
            states.insert(i->objectName().mid(12), findItem(i, "lockToggle")->state());
    return states;
}

// A double click on an entry of an open list chooses it once, and the second click touches
// nothing: the first chooses, closes the list and rebuilds the page's grid (its combo boxes are
// new ones), the second lands on what lay under the entry: the list's box, which must not open
// the list again, or its lock switch, which must not switch.
TEST(ExpertPage, ADoubleClickOnAnEntryChoosesItOnceAndTouchesNothingElse)
{
    onTheMainPage([&](Page& p) {
        p.window->resize(1366, 768);
        // the combo boxes' log lines count the choices
        QLoggingCategory::setFilterRules(QStringLiteral("qml.debug=true"));
        struct QuietAfter
        {
            ~QuietAfter() { QLoggingCategory::setFilterRules(QStringLiteral("qml.debug=false")); }
        } quietAfter;
        vexaSingleton.setProfileNameTag(QString());
        struct Case
        {
            const char* what;
            bool processMode;
            const char* name;
            bool overTheLock; // the entry lies over the list's lock switch, else over its box
        } cases[] = {
            {"job editor, over the box", false, "qualityControl", false},
            {"job editor, over the lock", false, "profileTypeCamera", true},
            // last: the run's choice holds until the job editor opens
            {"run's settings, over the box", true, "qualityControl", false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // the job as its file has it (an earlier case chose in the job editor)
            vexaSingleton.reloadJob("Sample");
            ASSERT_TRUE(vexaSingleton.setCurrentJob("Sample", "edit", true));
            vexaSingleton.refreshCurrentJob4UI();
            // QUALITY CONTROL shows a value other than the entry that will lie over its box
            vexaSingleton.expertParamChanged("qualityControl", "Default", false);
            p.page->setProperty("processMode", c.processMode);
            p.show();
            QQuickItem* comboItem = p.combo(c.name);
            ASSERT_NE(comboItem, nullptr) << names(p).join(" ").toStdString();
            const QString before = itemText(findItem(comboItem, "selectionText"));
            p.click(findItem(comboItem, "comboBox"));
            QQuickItem* list = findItem(comboItem, "popup");
            ASSERT_TRUE(list->isVisible());
            QMetaObject::invokeMethod(list->property("view").value<QObject*>(), "forceLayout");
            QCoreApplication::processEvents();
            const QRectF listRect = sceneRect(list);
            QPointF point;
            if (c.overTheLock) {
                // the middle of the part of the lock switch the list covers
                const QRectF covered = sceneRect(findItem(comboItem, "lockToggle")).intersected(listRect);
                ASSERT_TRUE(covered.width() > 4 && covered.height() > 4) << "the list leaves the lock free";
                point = covered.center();
            } else {
                QQuickItem* box = findItem(comboItem, "comboBox");
                point = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
            }
            const QString entry = entryAt(list, point);
            ASSERT_FALSE(entry.isEmpty());
            const QString label = itemText(findItem(findItem(list, "popupItem_" + entry), "label"));
            ASSERT_NE(label, before) << "the entry is the value shown: the choice would change nothing";
            const QMap<QString, QString> locks = lockStates(p);
            ASSERT_FALSE(c.processMode ? !locks.isEmpty() : locks.isEmpty());
            QPointer<QQuickItem> old = comboItem;
            gChoices = 0;

            doubleClick(p.window, point.toPoint(), [&] {
                // the choice reached the controller, which published the settings anew: the
                // grid's cells are new ones
                p.waitForGrid();
                EXPECT_TRUE(waitUntil([&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return old.isNull();
                })) << "the grid was not rebuilt";
            });
            ASSERT_TRUE(waitForFrame(p.window));

            comboItem = p.combo(c.name);
            ASSERT_NE(comboItem, nullptr);
            EXPECT_EQ(gChoices, 1);
            EXPECT_EQ(itemText(findItem(comboItem, "selectionText")), label);
            EXPECT_FALSE(findItem(comboItem, "popup")->isVisible()) << "the list opened again";
            EXPECT_FALSE(findItem(comboItem, "subPopup")->isVisible());
            EXPECT_EQ(lockStates(p), locks);
            // a later click there is a click of its own: it opens the list again
            p.click(findItem(comboItem, "comboBox"));
            EXPECT_TRUE(findItem(comboItem, "popup")->isVisible());
            QMetaObject::invokeMethod(findItem(comboItem, "popup"), "close");
        }
        // the sample job as the other tests of the run know it
        p.page->setProperty("processMode", false);
        vexaSingleton.reloadJob("Sample");
    });
}

} // namespace
