#include "qml_harness.h"

#include "vexaQt.h"
#include "QuickItems.h"
#include "vx_wait.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickImageProvider>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The compiled-in QML tree of the controller library.
static void initQmlResources() { Q_INIT_RESOURCE(qml); }

namespace {
QtMessageHandler gPrevious = nullptr;

// Target pictures for "image://targets/" URLs: a grey picture for every identifier; the
// identifiers asked for are kept.
class FakeTargetPictures : public QQuickImageProvider
{
public:
    FakeTargetPictures() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize&) override
    {
        QmlWindow::requestedTargetPictures() << id;
        QPixmap picture(120, 80);
        picture.fill(Qt::gray);
        if (size) *size = picture.size();
        return picture;
    }
};

void collectProblems(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg
        && !(context.category && QByteArray(context.category).startsWith("qt.qpa")))
        QmlWindow::problems() << msg;
    if (gPrevious && type != QtDebugMsg) gPrevious(type, context, msg);
}
// One engine for all windows of the run, made with the first. It ends with the cases, while the
// application object still lives: what the pages made goes before the libraries' own data does.
QQmlEngine* gSharedEngine = nullptr;

class SharedEngineEnd : public ::testing::Environment
{
    void TearDown() override { QmlWindow::endSharedEngine(); }
};
::testing::Environment* const gSharedEngineEnd = ::testing::AddGlobalTestEnvironment(new SharedEngineEnd);
} // namespace

void QmlWindow::endSharedEngine()
{
    delete gSharedEngine;
    gSharedEngine = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList& QmlWindow::requestedTargetPictures()
{
    static QStringList list;
    return list;
}

QStringList& QmlWindow::problems()
{
    static QStringList list;
    return list;
}

QStringList RecordingController::callsOf(const QString& slot) const
{
    QStringList out;
    for (const QString& c : calls)
        if (c.startsWith(slot + "(")) out << c;
    return out;
}

bool RecordingController::isIntroEnabled() { record("isIntroEnabled()"); return introEnabled; }
void RecordingController::setEnabledIntro(bool show)
{
    introEnabled = show;
    record(QString("setEnabledIntro(%1)").arg(show));
}
void RecordingController::openPDFManual() { record("openPDFManual()"); }
void RecordingController::storePreviousMainTitle(const QString& title)
{
    previousTitle = title;
    record("storePreviousMainTitle(" + title + ")");
}
QString RecordingController::getPreviousMainTitle() { record("getPreviousMainTitle()"); return previousTitle; }
QString RecordingController::versionStr(int decimals) { return decimals == 2 ? "5.3" : "5.3.1"; }
bool RecordingController::isQMLMenuEnabled() { return true; }
bool RecordingController::isSortingJobsAuto() { return sortingAuto; }
bool RecordingController::setCurrentEnabledJobByIndex(int index, const QString& origin, bool force)
{
    record(QString("setCurrentEnabledJobByIndex(%1,%2,%3)").arg(index).arg(origin).arg(force));
    return true;
}
void RecordingController::dropShot(const QString& url) { record("dropShot(" + url + ")"); }
QString RecordingController::getTargetTint(const QString& jobName, int targetIndex)
{
    record(QString("getTargetTint(%1,%2)").arg(jobName).arg(targetIndex));
    return "transparent";
}
void RecordingController::jobEnabled(const QString& name) { record("jobEnabled(" + name + ")"); }
void RecordingController::jobDisabled(const QString& name) { record("jobDisabled(" + name + ")"); }
void RecordingController::setSortingJobsAuto(bool isAuto)
{
    sortingAuto = isAuto;
    record(QString("setSortingJobsAuto(%1)").arg(isAuto));
    emit sortingJobsChanged();
}
void RecordingController::movedJobReset() { record("movedJobReset()"); }
void RecordingController::movedJobPrepare(const QString& jobName, int indexFrom, int indexTo)
{
    record(QString("movedJobPrepare(%1,%2,%3)").arg(jobName).arg(indexFrom).arg(indexTo));
}
void RecordingController::movedJobNow() { record("movedJobNow()"); }
bool RecordingController::duplicateJob(const QString& jobName, const QString& newName)
{
    record("duplicateJob(" + jobName + "," + newName + ")");
    const bool consented = saveOverConsent == "job " + newName;
    saveOverConsent.clear();
    if (existingJobs.contains(newName) && !consented) return false;
    existingJobs.insert(newName);
    return true;
}
void RecordingController::deleteJob(const QString& name) { record("deleteJob(" + name + ")"); }
bool RecordingController::setCurrentJob(const QString& name, const QString& origin, bool force)
{
    record(QString("setCurrentJob(%1,%2,%3)").arg(name, origin).arg(force));
    return setCurrentJobAnswer;
}
void RecordingController::refreshCurrentJob4UI() { record("refreshCurrentJob4UI()"); }
void RecordingController::resetRuntime(bool imageOnly, bool updateUI)
{
    record(QString("resetRuntime(%1,%2)").arg(imageOnly).arg(updateUI));
}
void RecordingController::applySortedJobsList(bool refreshUI, bool onlyIfChanged)
{
    record(QString("applySortedJobsList(%1,%2)").arg(refreshUI).arg(onlyIfChanged));
}
bool RecordingController::saveCurrentJob(bool isC1InsteadOfDCP)
{
    const QString name = currentJob ? currentJob->value("name").toString() : QString();
    record(QString("saveCurrentJob(%1) as %2").arg(isC1InsteadOfDCP).arg(name));
    if (!saveAnswer) {
        if (currentJob) {
            currentJob->insert("alertCriticalTitle", "Cannot Save Job");
            currentJob->insert("alertCriticalMessage", "The name \"" + name + "\" cannot be used");
        }
        return false;
    }
    const bool consented = saveOverConsent == "job " + name;
    saveOverConsent.clear();
    if (changedJobs.contains(name) && !consented) return false;
    if (existingJobs.contains(name) && name != ownJob && !consented) return false;
    changedJobs.remove(name);
    existingJobs.insert(name);
    modified = false;
    return true;
}
bool RecordingController::isJobChangedOnDisk(const QString& name)
{
    record("isJobChangedOnDisk(" + name + ")");
    return changedJobs.contains(name);
}
void RecordingController::consentToSaveJobOver(const QString& name)
{
    record("consentToSaveJobOver(" + name + ")");
    saveOverConsent = "job " + name;
}
bool RecordingController::isSetChangedOnDisk(const QString& name)
{
    record("isSetChangedOnDisk(" + name + ")");
    return changedSets.contains(name.endsWith(" (*)") ? name.chopped(4) : name);
}
void RecordingController::consentToSaveSetOver(const QString& name)
{
    record("consentToSaveSetOver(" + name + ")");
    saveOverConsent = "set " + (name.endsWith(" (*)") ? name.chopped(4) : name);
}
bool RecordingController::doesJobExist(const QString& jobName)
{
    record("doesJobExist(" + jobName + ")");
    return existingJobs.contains(jobName);
}
bool RecordingController::isJobModified(const QString& jobName)
{
    record("isJobModified(" + jobName + ")");
    return modified;
}
bool RecordingController::isJobD65StdAWithoutSpectral(const QString& jobName)
{
    record("isJobD65StdAWithoutSpectral(" + jobName + ")");
    return d65WithoutSpectral;
}
void RecordingController::clearTemporaries() { record("clearTemporaries()"); }
void RecordingController::setProfilingStage(const QString& stage) { record("setProfilingStage(" + stage + ")"); }
void RecordingController::toggleColorPicker(bool selectedColor)
{
    record(QString("toggleColorPicker(%1)").arg(selectedColor ? "true" : "false"));
}
void RecordingController::justUsedJob(const QString& jobName) { record("justUsedJob(" + jobName + ")"); }
QString RecordingController::getCustomIlluminants() { record("getCustomIlluminants()"); return customIlluminants; }
void RecordingController::menuAction_Preferences() { record("menuAction_Preferences()"); }
void RecordingController::menuAction_switchIntro()
{
    record("menuAction_switchIntro()");
    emit setShowIntroMessage(!introEnabled);
}
void RecordingController::menuAction_CheckForUpdates() { record("menuAction_CheckForUpdates()"); }
void RecordingController::menuAction_Support() { record("menuAction_Support()"); }
void RecordingController::menuAction_About() { record("menuAction_About()"); }
// film curve and white image pages
void RecordingController::dropC1Tif(const QString& url) { record("dropC1Tif(" + url + ")"); }
void RecordingController::dropWhite(const QString& url) { record("dropWhite(" + url + ")"); }
void RecordingController::helpFilmCurveExtraction() { record("helpFilmCurveExtraction()"); }
// target selection
void RecordingController::targetsChanged()
{
    int count = 0;
    for (int n : qAsConst(targetInstances)) count += n;
    if (currentJob) currentJob->insert("targetCount", count);
    emit targetSelectionCompleted();
}
void RecordingController::targetSelected(const QString& name)
{
    record("targetSelected(" + name + ")");
    ++targetInstances[name];
    targetsChanged();
}
void RecordingController::targetUnselected(const QString& name)
{
    record("targetUnselected(" + name + ")");
    if (!targetInstances.contains(name)) return;
    if (--targetInstances[name] == 0) targetInstances.remove(name);
    targetsChanged();
}
int RecordingController::targetMultiplicity(const QString& name)
{
    record("targetMultiplicity(" + name + ")");
    return targetInstances.value(name);
}
void RecordingController::changeTargetReferenceFile(const QString& targetName, const QString& url)
{
    record("changeTargetReferenceFile(" + targetName + "," + url + ")");
}
void RecordingController::reloadJob(const QString& name)
{
    record("reloadJob(" + name + ")");
    changedJobs.remove(name);
}
// chart page: targets and shots, profile naming and comparing
void RecordingController::selectTarget4Profiling(int index) { record(QString("selectTarget4Profiling(%1)").arg(index)); }
void RecordingController::loadShot4Profiling(int index) { record(QString("loadShot4Profiling(%1)").arg(index)); }
bool RecordingController::isExpertModeLocked() { record("isExpertModeLocked()"); return expertModeLocked; }
bool RecordingController::isReadOnlyProfileName() { record("isReadOnlyProfileName()"); return readOnlyProfileName; }
void RecordingController::allowProfileRename()
{
    record("allowProfileRename()");
    readOnlyProfileName = false;
}
void RecordingController::consentToOverwrite() { record("consentToOverwrite()"); }
QUrl RecordingController::dialogFolder(const QString& kind)
{
    record("dialogFolder(" + kind + ")");
    return dialogFolders.value(kind);
}
void RecordingController::rememberDialogFolder(const QString& kind, const QString& chosen)
{
    record("rememberDialogFolder(" + kind + "," + chosen + ")");
}
bool RecordingController::doesProfileExist(const QString& profileName)
{
    record("doesProfileExist(" + profileName + ")");
    return existingProfiles.contains(profileName);
}
void RecordingController::setProfileName(const QString& profileName, int prefixLength)
{
    record(QString("setProfileName(%1,%2)").arg(profileName).arg(prefixLength));
}
void RecordingController::showProfileInFinder(const QString& profileName) { record("showProfileInFinder(" + profileName + ")"); }
void RecordingController::selectedProfileCompareChanged(const QString& profileName)
{
    record("selectedProfileCompareChanged(" + profileName + ")");
}
void RecordingController::setCompareProfileActiveChecked(bool checked)
{
    record(QString("setCompareProfileActiveChecked(%1)").arg(checked ? "true" : "false"));
}

// expert settings and sets
void RecordingController::expertParamChanged(const QString& name, const QString& value, bool temporaryChange)
{
    record(QString("expertParamChanged(%1,%2,%3)").arg(name, value, temporaryChange ? "true" : "false"));
}
void RecordingController::expertParamLockChanged(const QString& name, bool locked)
{
    record(QString("expertParamLockChanged(%1,%2)").arg(name, locked ? "true" : "false"));
}
void RecordingController::infoParamChanged(const QString& name, const QString& value)
{
    record("infoParamChanged(" + name + "," + value + ")");
}
// A name with a slash is refused as the controller refuses unsafe file names: with the critical
// alert keys.
static bool refusedSetName(QQmlPropertyMap* currentJob, const QString& name)
{
    if (!name.contains('/')) return false;
    if (currentJob) {
        currentJob->insert("alertCriticalTitle", "Cannot Save Set");
        currentJob->insert("alertCriticalMessage", "The name \"" + name + "\" cannot be used");
    }
    return true;
}
void RecordingController::applySet(const QString& name)
{
    record("applySet(" + name + ")");
    if (!refusedSetName(currentJob, name)) changedSets.remove(name);
}
bool RecordingController::saveSet(const QString& name)
{
    record("saveSet(" + name + ")");
    if (refusedSetName(currentJob, name)) return false;
    const QString plain = name.endsWith(" (*)") ? name.chopped(4) : name;
    const bool consented = saveOverConsent == "set " + plain;
    saveOverConsent.clear();
    if (changedSets.contains(plain) && !consented) return false;
    changedSets.remove(plain);
    existingSets.insert(plain);
    return true;
}
bool RecordingController::duplicateSet(const QString& name, const QString& newName)
{
    record("duplicateSet(" + name + "," + newName + ")");
    if (refusedSetName(currentJob, newName)) return false;
    const bool consented = saveOverConsent == "set " + newName;
    saveOverConsent.clear();
    if (existingSets.contains(newName) && !consented) return false;
    existingSets.insert(newName);
    return true;
}
bool RecordingController::doesSetExist(const QString& name)
{
    record("doesSetExist(" + name + ")");
    return existingSets.contains(name.endsWith(" (*)") ? name.chopped(4) : name);
}
void RecordingController::deleteSet(const QString& name)
{
    record("deleteSet(" + name + ")");
    if (!refusedSetName(currentJob, name)) existingSets.remove(name);
}

QmlWindow::QmlWindow(bool introEnabled)
{
    static bool once = [] {
        initQmlResources();
        // the chart page's chart item and loupe, as the program registers them
        registerQmlTypes();
        gPrevious = qInstallMessageHandler(collectProblems);
        return true;
    }();
    Q_UNUSED(once);
    problems().clear();
    controller.introEnabled = introEnabled;
    controller.currentJob = &currentJob;

    // the sizes and font sizes the controller publishes, at the reference scale
    for (int n : {10, 12, 13, 14, 15, 16, 18, 20, 22, 24, 30, 40, 60}) props.insert(QString("FT_%1").arg(n), n);
    props.insert("test", false);
    for (int n = 0; n <= 1200; n += 5) {
        props.insert(QString("u%1").arg(n), double(n));
        props.insert(QString("p%1").arg(n), n);
    }
    currentJob.insert("name", QString("Museum Job"));
    currentJob.insert("isC1InsteadOfDCP", false);

    if (!gSharedEngine) {
        gSharedEngine = new QQmlEngine;
        gSharedEngine->addImageProvider("targets", new FakeTargetPictures);
        QObject::connect(gSharedEngine, &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
            for (const QQmlError& err : errors) problems() << err.toString();
        });
    }
    engine = gSharedEngine;
    QQmlContext* ctx = engine->rootContext();
    ctx->setContextProperty("vexaQt", &controller);
    ctx->setContextProperty("props", &props);
    ctx->setContextProperty("currentJob", &currentJob);
    allJobs.insert("model", QVariant::fromValue<QObject*>(&allJobsModel));
    allEnabledJobs.insert("model", QVariant::fromValue<QObject*>(&allEnabledJobsModel));
    ctx->setContextProperty("allJobs", &allJobs);
    ctx->setContextProperty("allEnabledJobs", &allEnabledJobs);
    ctx->setContextProperty("allTargets", &allTargets);
    ctx->setContextProperty("allSets", &allSets);
    ctx->setContextProperty("allProfiles", &allProfiles);
    ctx->setContextProperty("qaPatchInfo", &qaPatchInfo);
    ctx->setContextProperty("qaColorPicker", &qaColorPicker);
    QQmlComponent main(engine, QUrl("qrc:/qml/main.qml"));
    QObject* root = main.create();
    if (!root) problems() << main.errorString();
    window = qobject_cast<QQuickWindow*>(root);
    if (window && !QTest::qWaitForWindowExposed(window, kVxWaitMs)) problems() << "the window was not shown";
    controller.calls.clear();
}

QmlWindow::~QmlWindow()
{
    delete window;
    QCoreApplication::processEvents();
}

QObject* QmlWindow::object(const QString& objectName) const
{
    if (!window) return nullptr;
    if (window->objectName() == objectName) return window;
    return window->findChild<QObject*>(objectName);
}

QQuickItem* QmlWindow::item(const QString& objectName) const
{
    if (!window) return nullptr;
    for (QQuickItem* i : itemsBelow<QQuickItem>(window->contentItem()))
        if (i->objectName() == objectName) return i;
    return nullptr;
}

QVariant QmlWindow::eval(const QString& expression) const
{
    QQmlExpression expr(qmlContext(window), window, expression);
    QVariant v = expr.evaluate();
    if (expr.hasError()) problems() << expr.error().toString();
    if (v.userType() == qMetaTypeId<QJSValue>()) v = v.value<QJSValue>().toVariant();
    return v;
}

QQuickItem* QmlWindow::create(const QByteArray& qml) const
{
    QQmlComponent component(engine);
    component.setData(qml, QUrl("qrc:/qml/TestHost.qml"));
    QObject* object = component.beginCreate(qmlContext(window));
    if (!object) {
        problems() << component.errorString();
        return nullptr;
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item) item->setParentItem(window->contentItem());
    component.completeCreate();
    object->setParent(window);
    return item;
}

void QmlWindow::click(QQuickItem* target, QPointF at) const
{
    if (!target) return;
    if (at.x() < 0) at = QPointF(target->width() / 2, target->height() / 2);
    const QPoint p = target->mapToScene(at).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
    QCoreApplication::processEvents();
}

bool QmlWindow::nextFrame() const
{
    return waitForFrame(window);
}

QStringList QmlWindow::visiblePages() const
{
    QStringList shown;
    for (const char* name : {"intro", "introPage", "frontPage", "jobsSlide", "manageJobs", "targetsOverview",
                             "selectTargets", "filmCurveMissing", "filmCurveExtraction", "whiteShading",
                             "profilingPage", "profilingProgress"}) {
        QQuickItem* page = item(name);
        if (page && page->isVisible()) shown << name;
    }
    return shown;
}

void dropFiles(QmlWindow& w, QQuickItem* target, const QStringList& paths)
{
    const int calls = w.controller.calls.size();
    dropFilesOn(w.window, target, paths);
    // The page hands the drop to the controller.
    if (!QTest::qWaitFor([&] { return w.controller.calls.size() > calls; }, kVxWaitMs))
        QmlWindow::problems() << "the drop reached no handler";
}

QString QmlWindow::title() const { return window ? window->property("mainTitle").toString() : QString(); }
