// The controller as host of the chart item: the item's registration and its calls into the
// controller (alerts, a profiling run's progress and profile, the drop cycle's target steps,
// profile naming, the patch and picker read-outs of its overlay, the loupe).

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QDir>
#include <QTimer>
#include <QtDebug>

#include "CppImageWidget.h"
#include "CppZoomedArea.h"
#include "vx_ChartItemHostIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"
#include "vx_LocaleNumbers.h"
#include "vx_Settings.h"
#include "vx_targetInfo.h"

namespace {

// Adapter between the chart item, which knows only the vx_ChartItemHostIF interface, and the
// controller. It keeps no state of its own beyond the reference, so the controller has to outlive
// it.
class ControllerChartHost : public vx_ChartItemHostIF
{
public:
    explicit ControllerChartHost(vexaQt& controller) : mController(controller) {}

    vx_JobListIF* jobList() const override { return mController.jobList(); }
    void registerChartItem(CppImageWidget* item) override { mController.setChartItem(item); }
    void unregisterChartItem(CppImageWidget* item) override
    {
        // Clears the pointer only for the item that is registered now. If a new item registers
        // before the old one unregisters, the late call from the old one leaves the new one in
        // place.
        if (mController.chartItem() == item) mController.setChartItem(nullptr);
    }
    void alertCritical(const QString& title, const QString& message) override { mController.alertCritical(title, message); }
    void alertWarning(const QString& title, const QString& message) override { mController.alertWarning(title, message); }
    void alertInformation(const QString& title, const QString& message) override
    {
        mController.alertInformation(title, message);
    }
    void alertProfileWritten(const QString& title, const QString& message, ResultMark mark) override
    {
        // The mark becomes two flags: Success gives true and false, Warning gives false and true,
        // and any other mark gives false twice, which is a plain information alert.
        mController.alertInformation(title, message, mark == ResultMark::Success, mark == ResultMark::Warning);
    }
    void fileNotOpened(const QString& path, bool folder) override { mController.fileNotOpened(path, folder); }
    void setProfilingProgress(double percent) override
    {
        // Progress skips the controller's methods and is written straight into the m_currentJob
        // map, under the key a reader of the progress has to use.
        mController.m_currentJob.insert(QStringLiteral("progressValue"), percent);
    }
    void setCreatedProfile(const QString& path) override { mController.setCreatedProfile(path); }
    void makeCompareProfilesList(bool grey) override { mController.makeCompareProfilesList(grey); }
    bool selectNextTarget4Drop() override { return mController.selectNextTarget4Drop(); }
    void forgetShot(const QString& shot) override { mController.forgetShot(shot); }
    bool takeOverwriteConsent(const QString& path) override { return mController.takeOverwriteConsent(path); }
    void selectTarget4Profiling(int index) override { mController.selectTarget4Profiling(index); }
    void setProfileNameTag(const QString& tag) override { mController.setProfileNameTag(tag); }
    void setProfileName(const QString& name, int prefixLength) override { mController.setProfileName(name, prefixLength); }
    void toggleColorPicker(bool selectedColor) override { mController.toggleColorPicker(selectedColor); }
    void registerLoupe(CppZoomedArea* loupe) override { mController.setLoupeItem(loupe); }
    void unregisterLoupe(CppZoomedArea* loupe) override
    {
        // Same rule as for the chart item: a loupe that has already been replaced must not clear
        // its successor.
        if (mController.loupeItem() == loupe) mController.setLoupeItem(nullptr);
    }
    void connectOverlay(vx_ImagePatchGridWidget* overlay) override
    {
        // Qt drops both connections when the overlay or the controller is destroyed, so there is
        // no matching disconnect. Calling this twice for one overlay would deliver each signal
        // twice.
        QObject::connect(overlay, &vx_ImagePatchGridWidget::patchInfo, &mController, &vexaQt::catchPatchInfo);
        QObject::connect(overlay, &vx_ImagePatchGridWidget::pickerInfo, &mController, &vexaQt::catchColorPicker);
    }

private:
    vexaQt& mController;
};

// Two lower-case hex digits for a value from 0 to 255: 10 gives "a" and is padded to "0a", 16
// gives "10", 255 gives "ff". The padding assumes that the value is not negative.
QString int2Hex(int value) { return (value <= 15 ? QStringLiteral("0") : QString()) + QString::number(value, 16); }

// Red, green and blue only; alpha is dropped. The components 255, 128, 0 give "#ff8000".
QString colorText(const QColor& c) { return QLatin1Char('#') + int2Hex(c.red()) + int2Hex(c.green()) + int2Hex(c.blue()); }

// The job's target at index, null when the index names none.
vx_targetInfo* targetAt(vx_Job* job, int index)
{
    if (!job || index < 0 || index >= job->mTargets.mTargetInfos.size()) return nullptr;
    return job->mTargets.mTargetInfos[index];
}

} // namespace

// The host is a function-local static, built on the first call and kept until the program ends.
// Passing false only hands null to the interface; a later true installs the same object again.
void vexaQt::installChartItemHost(bool install)
{
    static ControllerChartHost sHost(vexaSingleton);
    vx_ChartItemHostIF::install(install ? &sHost : nullptr);
}

// --- alerts ---
// The message goes first: a page shows an alert as soon as its title is set.

namespace {
// "Warning" gives "alertWarningTitle". The alert functions below write the same keys as literals,
// so a change of the pattern has to be made in both places.
QString alertTitleKey(const QString& kind) { return QLatin1String("alert") + kind + QLatin1String("Title"); }
} // namespace

// Every alert passes through the queue, even when none is showing; showNextAlert then takes it out
// at once or leaves it until the current one is closed. The keys are written in the order given,
// so callers put the title last.
void vexaQt::raiseAlert(const QString& kind, const QList<QPair<QString, QVariant>>& keys,
                        const std::function<void()>& action)
{
    m_alertsWaiting.append({kind, keys, action});
    showNextAlert();
}

void vexaQt::showNextAlert()
{
    // A non-empty m_alertShown means that an alert is open. This keeps alerts to one at a time,
    // since a second one of the same kind would overwrite the keys of the first.
    if (!m_alertShown.isEmpty() || m_alertsWaiting.isEmpty()) return;
    const WaitingAlert next = m_alertsWaiting.takeFirst();
    // Kind and action are set before the keys are written, so that a close or action call made in
    // answer to the title already finds the matching alert.
    m_alertShown = next.kind;
    m_alertAction = next.action;
    for (const QPair<QString, QVariant>& key : next.keys) m_currentJob.insert(key.first, key.second);
}

void vexaQt::alertClosed(QString kind)
{
    // A close for a kind other than the one showing is ignored, so it can neither blank the wrong
    // title nor advance the queue.
    if (kind != m_alertShown) return;
    // The title is blanked before the next alert is shown. With two waiting warnings of the same
    // title, the value would otherwise stay the same and the second would bring no change to react
    // to.
    m_currentJob.insert(alertTitleKey(kind), QString());
    m_alertShown.clear();
    m_alertAction = nullptr;
    showNextAlert();
}

void vexaQt::alertAction(QString kind)
{
    if (kind != m_alertShown || !m_alertAction) return;
    // The action is moved into a local and the member is cleared before the call. It therefore
    // runs at most once per alert, and it may raise or close alerts without destroying the
    // function being executed. The alert itself stays open until alertClosed.
    const std::function<void()> action = std::move(m_alertAction);
    m_alertAction = nullptr;
    action();
}

// Drops the open alert and all waiting ones; their actions are discarded without being run.
void vexaQt::clearAlerts()
{
    for (const char* kind : {"Critical", "Warning", "Information"}) {
        const QString title = alertTitleKey(QLatin1String(kind));
        // Only titles that already exist are blanked, so that clearing does not add keys for kinds
        // of alert never shown.
        if (m_currentJob.contains(title)) m_currentJob.insert(title, QString());
    }
    m_alertsWaiting.clear();
    m_alertShown.clear();
    m_alertAction = nullptr;
}

void vexaQt::alertCritical(const QString& title, const QString& message)
{
    qCDebug(vxController) << "CRITICAL:" << title << message;
    raiseAlert(QStringLiteral("Critical"), {{QStringLiteral("alertCriticalMessage"), message},
                                            {QStringLiteral("alertCriticalTitle"), title}});
}

void vexaQt::alertWarning(const QString& title, const QString& message)
{
    alertWarning(title, message, QString(), nullptr);
}

void vexaQt::alertWarning(const QString& title, const QString& message, const QString& actionText,
                          const std::function<void()>& action)
{
    qCDebug(vxController) << "WARNING:" << title << message;
    // The action text is written even when there is no action, as an empty string; otherwise the
    // label of an earlier warning would remain in the map.
    raiseAlert(QStringLiteral("Warning"),
               {{QStringLiteral("alertWarningMessage"), message},
                {QStringLiteral("alertWarningAction"), action ? actionText : QString()},
                {QStringLiteral("alertWarningTitle"), title}},
               action);
}

void vexaQt::alertInformation(const QString& title, const QString& message, bool success, bool warning)
{
    qCDebug(vxController) << "INFORMATION:" << title << message;
    // Success wins over warning: if both are passed as true, only the success flag is set. Both
    // flags are written each time, so nothing carries over from the previous information alert.
    raiseAlert(QStringLiteral("Information"), {{QStringLiteral("alertInformationSuccess"), success},
                                               {QStringLiteral("alertInformationWarning"), warning && !success},
                                               {QStringLiteral("alertInformationMessage"), message},
                                               {QStringLiteral("alertInformationTitle"), title}});
}

QString vexaQt::notOpenedText(const QString& path) const
{
    return tr("The desktop could not open '%1': no program for it answered. Open the file with a program of your "
              "choice.")
        .arg(QDir::toNativeSeparators(path));
}

// The path names the file in both cases; with folder set, the message speaks of the folder that
// holds it.
void vexaQt::fileNotOpened(const QString& path, bool folder)
{
    if (folder)
        alertWarning(tr("Folder not shown"), tr("The desktop could not show the folder that holds '%1': no file "
                                                "manager answered.")
                                                 .arg(QDir::toNativeSeparators(path)));
    else
        alertWarning(tr("File not opened"), notOpenedText(path));
}

// --- the drop cycle's target steps ---

bool vexaQt::selectNextTarget4Drop()
{
    qCDebug(vxController) << "selectNextTarget4Drop";
    qCDebug(vxController) << " selectNextTarget4Drop called ";
    vx_Job* job = jobInUse();
    // False means there is no further target and nothing has changed. With three targets and index
    // 2 current, 2 + 1 reaches the size 3 and the cycle ends here.
    if (!job || job->currentTarget() + 1 >= job->mTargets.mTargetInfos.size()) return false;
    const int next = job->currentTarget() + 1;
    job->selectTarget(next);
    setTargets4UIAnimation(next - 1, next);
    emit imagePreLoaded();
    // Runs from the event loop about 100 ms later, after this method has returned true. The caller
    // must not take the return value to mean that readyToSelectNextTarget has already run.
    QTimer::singleShot(100, this, &vexaQt::readyToSelectNextTarget);
    return true;
}

void vexaQt::selectTarget4Profiling(int index)
{
    // The lock is held to the end of the method, so it also covers loadShot4Profiling, which takes
    // no lock itself.
    QMutexLocker lock(&m_mutex);
    vx_Job* job = jobInUse();
    if (!job) return;
    qCDebug(vxController) << "SELECT TARGET 4 PROFILING:" << index << " existing count:" << job->mTargets.mTargetInfos.size();
    // Target 0 is selected before the index is checked, so an index that names no target leaves
    // the job on target 0 with no shot loaded.
    job->selectTarget(0);
    if (!targetAt(job, index)) return;
    job->selectTarget(index);
    loadShot4Profiling(0);
}

void vexaQt::loadShot4Profiling(int index)
{
    qCDebug(vxController) << "loadShot4Profiling";
    auto* job = qobject_cast<vx_Job*>(m_job);
    const vx_targetInfo* target = job ? targetAt(job, job->currentTarget()) : nullptr;
    if (!target) return;
    qCDebug(vxController) << "LOAD SHOT FOR PROFILING index:" << index << " existing count:" << target->mShots.size();
    // All checks come before the first change: without a valid shot or a chart item, both the
    // picture and the figures shown stay as they were.
    if (index < 0 || index >= target->mShots.size() || !m_chartItem) return;
    // D50, except with the dual camera illuminant: D65 for the first target, A for the others.
    auto illuminant = qmrk_ColorimetryIF::eIlluminant_D50;
    if (job->expertSettings()->illuminantCameraVal() == 1)
        illuminant = job->currentTarget() == 0 ? qmrk_ColorimetryIF::eIlluminant_D65 : qmrk_ColorimetryIF::eIlluminant_A;
    // The figures shown are the target's shot's own.
    m_chartItem->selectShot(target->mShots[index], illuminant, job->currentTarget());
    m_currentJob.insert(QStringLiteral("targets"), job->mTargets.makeUIXMLString(job->currentTarget()));
    // The shot index is asked of the chart item, so this has to come after selectShot.
    m_currentJob.insert(QStringLiteral("currentTargetShots"),
                        job->makeUIXMLString4CurrentTargetShots(m_chartItem->getCurrentShotIndex()));
}

// --- patch and picker read-outs ---

void vexaQt::catchPatchInfo(bool show, int x, int y, bool isGrey, const QColor& refColor, const QColor& profColor,
                            double refL, double refA, double refB, double refC, double refH, double profL,
                            double profA, double profB, double profC, double profH, double delL, double delA,
                            double delB, double delC, double delH, double delE, double avgDE, double maxDE)
{
    // The colour picker has precedence: while it is visible, the patch read-out is kept hidden
    // even if the overlay asks for it.
    const bool visible = show && !m_qaColorPicker.value(QStringLiteral("visible")).toBool();
    m_qaPatchInfo.insert(QStringLiteral("visible"), visible);
    m_qaPatchInfo.insert(QStringLiteral("x"), x);
    m_qaPatchInfo.insert(QStringLiteral("y"), y);
    // A hidden read-out still takes the new position, but its colours and figures keep their last
    // values until it is next shown.
    if (!visible) return;
    m_qaPatchInfo.insert(QStringLiteral("isGrey"), isGrey);
    m_qaPatchInfo.insert(QStringLiteral("refColor"), colorText(refColor));
    m_qaPatchInfo.insert(QStringLiteral("profColor"), colorText(profColor));
    const std::pair<const char*, double> values[] = {
        {"refL", refL}, {"refA", refA}, {"refB", refB}, {"refC", refC}, {"refH", refH}, {"profL", profL},
        {"profA", profA}, {"profB", profB}, {"profC", profC}, {"profH", profH}, {"delL", delL}, {"delA", delA},
        {"delB", delB}, {"delC", delC}, {"delH", delH}, {"delE", delE}};
    // The figures are stored as finished text, not as numbers, so a reader of the map can't
    // calculate with them directly.
    for (const auto& [key, value] : values) m_qaPatchInfo.insert(QLatin1String(key), vx_numberText(value, 1));
    // Not greater than 0 (also not a number): no figure.
    m_qaPatchInfo.insert(QStringLiteral("avgDE"), avgDE > 0 ? vx_numberText(avgDE, 1) : QString());
    m_qaPatchInfo.insert(QStringLiteral("maxDE"), maxDE > 0 ? vx_numberText(maxDE, 1) : QString());
}

// The position is stored even while the picker is hidden; only the sampling for the loupe needs it
// visible and both items registered.
void vexaQt::catchColorPicker(int x, int y)
{
    m_qaColorPicker.insert(QStringLiteral("x"), x);
    m_qaColorPicker.insert(QStringLiteral("y"), y);
    if (!m_qaColorPicker.value(QStringLiteral("visible")).toBool() || !m_loupeItem || !m_chartItem) return;
    const QPoint point(x, y);
    const QImage piece = m_chartItem->zoomedImage(point, m_loupeItem->sampleSize());
    vx_Settings* settings = vx_Settings::instance();
    const int radius = settings->pickerRadius();
    // The setting chooses the source: above 0 the raw values are read, otherwise the RGB values,
    // in both cases around the same point with the same radius.
    const QVector<double> values = settings->pickerValues() > 0 ? m_chartItem->relativeRaw(point, radius)
                                                                : m_chartItem->relativeRGB(point, radius);
    // Without an image in the chart item the loupe keeps what it shows.
    if (!piece.isNull()) m_loupeItem->setPixels(piece, values, values);
}

// The argument is ignored and the stored flag is flipped; a flag not yet set reads as false, so
// the first call shows the picker. The patch read-out takes note of it only at its next
// catchPatchInfo.
void vexaQt::toggleColorPicker(bool)
{
    m_qaColorPicker.insert(QStringLiteral("visible"), !m_qaColorPicker.value(QStringLiteral("visible")).toBool());
}

// Unlike the toggle, this can be called repeatedly and always ends with the picker hidden.
void vexaQt::hideColorPicker() { m_qaColorPicker.insert(QStringLiteral("visible"), false); }
