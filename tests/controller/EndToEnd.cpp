#include "EndToEnd.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <vector>

#include "CppImageWidget.h"
#include "QuickItems.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_JobIF.h"
#include "vx_ProfilingThreadMgr.h"
#include "vx_SampleJob.h"

namespace {

QString key(const char* name) { return vexaSingleton.m_currentJob.value(QLatin1String(name)).toString(); }

// The critical or warning alert shown, as "title: message"; empty for none.
QString shownAlert()
{
    for (const char* kind : {"Critical", "Warning"}) {
        const QString title = key(QByteArray("alert").append(kind).append("Title").constData());
        if (!title.isEmpty())
            return title + QStringLiteral(": ") + key(QByteArray("alert").append(kind).append("Message").constData());
    }
    return QString();
}

// The steps of a run, each waiting for what the user would wait for.
enum class Step { Intro, Chart, Result, Done };

class Driver : public QObject
{
public:
    explicit Driver(vx_EndToEnd& run) : QObject(qApp), mRun(run)
    {
        mClock.start();
        // The computation's own report, taken before the run's manager goes with the program.
        vx_ProfilingThreadMgrIF* manager = vx_ProfilingThreadMgrIF::instance();
        connect(manager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone, this, [this](const QString& path) {
            vx_JobIF* job = vexaSingleton.currentJobObject();
            mRun.profilePath = path.contains(QLatin1Char('/')) || !job ? path : job->profileBasePath() + path;
            mRun.reportedMean = double(vx_ProfilingThreadMgr::instance()->threadLastReport().mean);
        });
        // The job overview is noted when it shows, not when a tick looks: without the
        // introduction it acts on the switches and is gone again as soon as the event loop runs,
        // maybe before the window is even on the screen. It shows as the window loads (before
        // the driver is made) or later.
        if (QQuickWindow* window = mainWindow())
            if (QQuickItem* overview = findItem(window->contentItem(), QStringLiteral("frontPage"))) {
                mOverviewShown = overview->isVisible();
                connect(overview, &QQuickItem::visibleChanged, this, [this, overview] {
                    mOverviewShown = mOverviewShown || overview->isVisible();
                });
            }
        connect(&mTicker, &QTimer::timeout, this, &Driver::tick);
        mTicker.start(25);
    }

private:
    void note(const QString& what) { mRun.steps << QStringLiteral("%1 (%2 ms)").arg(what).arg(mClock.elapsed()); }
    void done(Step step, const QString& what)
    {
        note(what);
        mStep = step;
        mStepClock.restart();
    }
    void fail(const QString& why)
    {
        mRun.failure = why;
        finish();
    }
    void finish()
    {
        mStep = Step::Done;
        mTicker.stop();
        if (mRun.ok() && mRun.afterResult) {
            // on the next turn of the event loop, outside this timer's call
            QTimer::singleShot(0, this, [this] {
                mRun.afterResult(mWindow);
                QCoreApplication::quit();
            });
            return;
        }
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    // Tells the observer of the run about a page; the ticks wait meanwhile (it may process events).
    void pageShown(const char* page)
    {
        if (!mRun.onPage) return;
        mTicker.stop();
        mRun.onPage(QLatin1String(page), mWindow);
        mTicker.start(25);
    }
    void click(QQuickItem* item)
    {
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(mWindow, Qt::LeftButton, Qt::NoModifier, at);
    }
    bool shown(const char* objectName) const
    {
        QQuickItem* item = findItem(mWindow->contentItem(), QLatin1String(objectName));
        return item && item->isVisible();
    }

    void tick()
    {
        if (mStep == Step::Done) return;
        if (mClock.elapsed() > mRun.timeoutMs) {
            fail(QStringLiteral("timed out after: ") + (mRun.steps.isEmpty() ? QStringLiteral("start-up") : mRun.steps.last()));
            return;
        }
        if (mRun.firstLookWhen) {
            if (!mRun.firstLookWhen()) return;
            mRun.firstLookWhen = nullptr;
        }
        mWindow = mainWindow();
        if (!mWindow || !mWindow->isExposed()) return;
        QQuickItem* root = mWindow->contentItem();

        switch (mStep) {
        case Step::Intro:
            if (shown("intro")) {
                pageShown("intro");
                click(findItem(root, QStringLiteral("skipIntro")));
                done(Step::Chart, QStringLiteral("introduction left by its link"));
            } else if (mOverviewShown) {
                done(Step::Chart, QStringLiteral("job overview shown"));
            }
            break;
        case Step::Chart: {
            // The switches' drop loads the chart and places the grid; a load that fails says so.
            if (const QString alert = shownAlert(); !alert.isEmpty()) {
                pageShown("alert");
                fail(QStringLiteral("alert before profiling: ") + alert);
                return;
            }
            if (shown("profilingProgress")) {
                done(Step::Result, QStringLiteral("computation started"));
                pageShown("progress");
                return;
            }
            // a profile or job of an earlier run is overwritten, as asked
            for (const char* dialog : {"alertProfileExists", "alertJobExists"}) {
                QQuickItem* item = findItem(root, QLatin1String(dialog));
                if (item && item->isVisible()) {
                    if (mRun.onQuestion) {
                        mTicker.stop();
                        mRun.onQuestion(QLatin1String(dialog), mWindow);
                        mTicker.start(25);
                        note(QLatin1String(dialog) + QStringLiteral(" answered by the observer"));
                        return;
                    }
                    click(findItem(item, QStringLiteral("button_ok")));
                    note(QLatin1String(dialog) + QStringLiteral(" answered with its OK"));
                    return;
                }
            }
            // a job of several targets asks for the next target's shot on the job overview
            if (mDropped - 1 < mRun.moreShots.size() && shown("frontPage")) {
                const vx_Job* job = vexaSingleton.jobInUse();
                if (job && job->currentTarget() == mDropped) {
                    pageShown("nextShot");
                    vexaSingleton.dropShot(mRun.moreShots[mDropped - 1]);
                    note(QStringLiteral("shot of target %1 dropped").arg(++mDropped));
                    pageShown("shotDropped");
                }
                return;
            }
            QQuickItem* start = findItem(root, QStringLiteral("startProfilingButton"));
            if (!start || !start->isVisible() || start->property("disabled").toBool()) return;
            // the first press may open the expert step; the next one starts the computation
            if (mStepClock.isValid() && mStepClock.elapsed() < 500 && mPresses > 0) return;
            pageShown(shown("profilingExpertView") ? "runSettings" : "grid");
            click(start);
            ++mPresses;
            mStepClock.restart();
            if (mPresses == 1) note(QStringLiteral("START PROFILING pressed"));
            break;
        }
        case Step::Result:
            if (!key("alertInformationTitle").isEmpty()) {
                mRun.resultTitle = key("alertInformationTitle");
                mRun.resultMessage = key("alertInformationMessage");
                pageShown("result");
                done(Step::Done, QStringLiteral("result: ") + mRun.resultTitle);
                finish();
            } else if (const QString alert = shownAlert(); !alert.isEmpty()) {
                pageShown("alert");
                fail(QStringLiteral("computation failed: ") + alert);
            }
            break;
        case Step::Done:
            break;
        }
    }

    vx_EndToEnd& mRun;
    QTimer mTicker;
    QElapsedTimer mClock;
    QElapsedTimer mStepClock;
    QQuickWindow* mWindow = nullptr;
    Step mStep = Step::Intro;
    int mPresses = 0;
    bool mOverviewShown = false;
    // the shots dropped so far, the command line's included
    int mDropped = 1;
};

} // namespace

void vx_toQualityView(vx_EndToEnd& run, QQuickWindow* window)
{
    QQuickItem* root = window->contentItem();
    QQuickItem* result = shownItem(root, QStringLiteral("alertInformation"));
    QQuickItem* ok = result ? findItem(result, QStringLiteral("button_ok")) : nullptr;
    if (!ok) {
        run.failure = QStringLiteral("no result with OK to lead to the quality view");
        return;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    // The view's figures are measured before the result shows: the wait is for the page alone, and
    // it ends too where the run ends elsewhere (an alert in place of the view, a view without
    // figures), so that a failing case fails at once.
    CppImageWidget* item = nullptr;
    QString alert;
    const bool shown = QTest::qWaitFor(
        [&] {
            item = vexaSingleton.chartItem();
            alert = shownAlert();
            return !alert.isEmpty() || (shownItem(root, QStringLiteral("qaBottomBar")) && item);
        },
        run.timeoutMs);
    if (!alert.isEmpty()) {
        run.failure = QStringLiteral("an alert in place of the quality view: ") + alert;
        return;
    }
    if (!shown) {
        run.failure = QStringLiteral("the quality view did not come");
        return;
    }
    if (item->reportRecord().patches.isEmpty()) {
        run.failure = QStringLiteral("the quality view came without figures") +
                      (item->reportRecord().overexposed ? QStringLiteral(": the shot is past measuring") : QString());
        return;
    }
    run.shownMean = item->reportRecord().deltaEAll.average;
    run.steps << QStringLiteral("quality view");
}

QStringList vx_sampleRunArguments()
{
    const QString name = QLatin1String(cSampleJobName);
    return {QStringLiteral("-jobName"), name, QStringLiteral("-chartImage"),
            vx_Application::shippedTemplatesDirPath() + QStringLiteral("/Samples/") + QLatin1String(cSampleShotFile),
            QStringLiteral("-outputName"), name};
}

void vx_runEndToEnd(vx_EndToEnd& run)
{
    std::vector<QByteArray> args{QByteArrayLiteral("vexa5")};
    for (const QString& a : run.arguments) args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());

    // the driver goes with the application object
    run.exitCode = runQuick(argc, argv.data(), QUrl(QLatin1String(cRootPage)), [&] { new Driver(run); });
}
