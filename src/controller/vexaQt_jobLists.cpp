// The job lists for QML: every job ("allJobs") and the enabled ones ("allEnabledJobs"), each a
// list model under the key "model" (and as a document, parseJobs), the stored
// disabled list, and the two orders of the job list (most recently used, and the user's own).
// Lists are stored as names joined by "|"; saving a job refuses that character in its name.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QHash>
#include <QSet>
#include <QtDebug>

#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_Settings.h"

namespace {
// The second file splits the stored disabled list on its own '|' literal and refuses that
// character in names the same way, so this constant cannot change alone. Lists already in the
// settings would also no longer split.
const QChar kSeparator = QLatin1Char('|');
} // namespace

// Without a job list this still returns a complete document with an empty jobs element.
QString vexaQt::parseJobs(bool onlyEnabled)
{
    QString xml = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<jobs>\n");
    for (int i = 0; m_jobList && i < m_jobList->size(); ++i) {
        auto* job = qobject_cast<vx_Job*>(m_jobList->getJob(i));
        if (!job || (onlyEnabled && !job->mEnabled)) continue;
        xml += job->makeUIXMLString();
    }
    return xml + QStringLiteral("</jobs>\n");
}

// The set holding only null makes the other overload build every row afresh.
void vexaQt::publishJobLists() { publishJobLists(QSet<const vx_JobIF*>{nullptr}); }

// Rows are matched by job name, but changed jobs by pointer, so a caller must pass the objects
// that are in the list now, not ones already replaced.
void vexaQt::publishJobLists(const QSet<const vx_JobIF*>& changed)
{
    // A null among the changed jobs stands for all of them.
    const bool everyRow = changed.contains(nullptr);
    // Maps a job name to its row in the model as last published. It stays empty when every row is
    // rebuilt, since nothing is looked up then.
    QHash<QString, int> published;
    const QVector<vx_JobPageRow>& before = m_allJobsModel.rows();
    if (!everyRow) {
        published.reserve(before.size());
        for (int i = 0; i < before.size(); ++i) published.insert(before.at(i).jobName, i);
    }
    QVector<vx_JobPageRow> all, enabled;
    const int n = m_jobList ? m_jobList->size() : 0;
    all.reserve(n);
    enabled.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto* job = qobject_cast<vx_Job*>(m_jobList->getJob(i));
        if (!job) continue;
        const auto kept = everyRow || changed.contains(job) ? published.cend()
                                                            : published.constFind(job->humanReadableJobName());
        // An old row is reused only while its enabled flag still agrees with the job. A job that
        // is new, changed or switched gets a fresh row from pageRow().
        if (kept != published.cend() && before.at(*kept).enabled == job->mEnabled)
            all.append(before.at(*kept));
        else
            all.append(job->pageRow());
        if (job->mEnabled) enabled.append(all.constLast());
    }
    // the maps hand the pages the models themselves; the rows change, the models stay
    m_allJobs.insert(QStringLiteral("model"), QVariant::fromValue<QObject*>(&m_allJobsModel));
    m_allEnabledJobs.insert(QStringLiteral("model"), QVariant::fromValue<QObject*>(&m_allEnabledJobsModel));
    m_allJobsModel.setRows(std::move(all));
    m_allEnabledJobsModel.setRows(std::move(enabled));
}

void vexaQt::refreshJobs4UI()
{
    publishJobLists();
    setCurrentJobToUI();
}

// Rewrites the whole setting from the jobs now in the list, so a stored name without a job drops
// out. With takeFileFlags the choice comes from initiallyDisabled(), otherwise from the live
// mEnabled. Saving a new job calls this before updateJobList, which sets mEnabled of the jobs it
// rereads from this setting.
void vexaQt::saveDisabledJobsList(bool takeFileFlags)
{
    QStringList names;
    for (int i = 0; m_jobList && i < m_jobList->size(); ++i) {
        auto* job = qobject_cast<vx_Job*>(m_jobList->getJob(i));
        if (job && (takeFileFlags ? job->initiallyDisabled() : !job->mEnabled)) names << job->humanReadableJobName();
    }
    vx_Settings::instance()->setDisabledJobsList(names.join(kSeparator));
}

void vexaQt::loadAndApplyDisabledJobsList()
{
    // Every listed job starts as enabled and the stored names then overwrite that with false.
    // Stored names without a job merely add entries nobody looks up, and jobs sharing a name share
    // the flag.
    QHash<QString, bool> enabled;
    for (int i = 0; m_jobList && i < m_jobList->size(); ++i)
        if (vx_JobIF* job = m_jobList->getJob(i)) enabled.insert(job->humanReadableJobName(), true);
    for (const QString& name : vx_Settings::instance()->disabledJobsList().split(kSeparator)) enabled.insert(name, false);
    for (int i = 0; m_jobList && i < m_jobList->size(); ++i)
        if (auto* job = qobject_cast<vx_Job*>(m_jobList->getJob(i))) job->mEnabled = enabled.value(job->humanReadableJobName());
}

void vexaQt::switchJob(const QString& name, bool enabled)
{
    int index, enabledIndex;
    auto* job = qobject_cast<vx_Job*>(findJob(name, index, enabledIndex));
    if (!job) return;
    // The flag must be set before the save, which collects the disabled names from mEnabled.
    job->mEnabled = enabled;
    saveDisabledJobsList(false);
    refreshJobs4UI();
}

void vexaQt::jobEnabled(QString name) { switchJob(name, true); }

void vexaQt::jobDisabled(QString name) { switchJob(name, false); }

QStringList vexaQt::buildDefaultSortList()
{
    QStringList names;
    for (int i = 0; m_jobList && i < m_jobList->size(); ++i)
        if (vx_JobIF* job = m_jobList->getJob(i)) names << job->humanReadableJobName();
    return names;
}

// Makes list name each job exactly once and returns whether it had to change. Known names keep
// their order, unknown and repeated ones are dropped, and missing ones go to the end in job list
// order. With jobs A, B, C the list B, X, B becomes B, A, C and the result is true. Without a job
// list no name is known and list ends up empty.
bool vexaQt::checkSortedListIntegrity(QStringList& list)
{
    // One look-up per name, not searches of the lists: a studio keeps thousands of jobs. Each
    // job's name counts as taken once the list has placed it.
    const QStringList jobNames = buildDefaultSortList();
    QHash<QString, bool> taken;
    taken.reserve(jobNames.size());
    for (const QString& name : jobNames) taken.insert(name, false);
    QStringList result;
    result.reserve(jobNames.size());
    bool changed = false;
    for (const QString& name : qAsConst(list)) {
        const auto known = taken.find(name);
        if (known != taken.end() && !*known) {
            result << name;
            *known = true;
        } else {
            changed = true;
        }
    }
    for (const QString& name : jobNames) {
        // Each name was inserted above, so this finds an existing entry. Setting it also keeps two
        // jobs of one name from adding it twice.
        bool& placed = taken[name];
        if (!placed) {
            result << name;
            placed = true;
            changed = true;
        }
    }
    list = result;
    return changed;
}

QStringList vexaQt::readSortedList(bool stored, const QString& text)
{
    // Nothing stored yet means the present order of the job list. Empty pieces are skipped because
    // splitting an empty string yields one empty name.
    if (!stored) return buildDefaultSortList();
    QStringList names;
    for (const QString& name : text.split(kSeparator))
        if (!name.isEmpty()) names << name;
    return names;
}

const QStringList& vexaQt::activeSortedList() const { return m_sortingJobsAuto ? m_autoJobsList : m_fixedJobsList; }

void vexaQt::refreshAfterSorting()
{
    refreshJobs4UI();
    // The pages now show the current order, so applySortedJobsList has nothing pending.
    m_listsChanged = false;
}

void vexaQt::loadAndApplySortedJobsList(bool refreshUI)
{
    vx_Settings* settings = vx_Settings::instance();
    // Both lists are read before the sort below, because one that was never stored takes the job
    // list's order as it stands.
    m_autoJobsList = readSortedList(settings->containsAutoJobsList(), settings->autoJobsList());
    m_fixedJobsList = readSortedList(settings->containsFixedJobsList(), settings->fixedJobsList());
    checkSortedListIntegrity(m_autoJobsList);
    checkSortedListIntegrity(m_fixedJobsList);
    if (m_jobList) m_jobList->sortJobList(activeSortedList());
    if (refreshUI) refreshAfterSorting();
}

void vexaQt::saveSortedJobsList()
{
    qCDebug(vxController) << "saveSortedJobsList";
    checkSortedListIntegrity(m_autoJobsList);
    checkSortedListIntegrity(m_fixedJobsList);
    vx_Settings* settings = vx_Settings::instance();
    settings->setAutoJobsList(m_autoJobsList.join(kSeparator));
    settings->setFixedJobsList(m_fixedJobsList.join(kSeparator));
    // Tells a later applySortedJobsList with onlyIfChanged that the pages still have to be
    // refreshed.
    m_listsChanged = true;
}

void vexaQt::applySortedJobsList(bool refreshUI, bool onlyIfChanged)
{
    if (m_jobList) m_jobList->sortJobList(activeSortedList());
    if (refreshUI && (!onlyIfChanged || m_listsChanged)) refreshAfterSorting();
}

void vexaQt::setSortingJobsAuto(bool isAuto)
{
    // Must come first: activeSortedList picks the list by this flag.
    m_sortingJobsAuto = isAuto;
    if (m_jobList) m_jobList->sortJobList(activeSortedList());
    refreshAfterSorting();
    emit sortingJobsChanged();
    saveOptions();
}

void vexaQt::justUsedJob(QString jobName)
{
    // Removing before prepending keeps the name unique: using C in A, B, C gives C, A, B. The
    // order is recorded even while the user's own order is active, but the job list is then not
    // resorted.
    m_autoJobsList.removeAll(jobName);
    m_autoJobsList.prepend(jobName);
    if (m_sortingJobsAuto) {
        if (m_jobList) m_jobList->sortJobList(m_autoJobsList);
        refreshAfterSorting();
    }
    saveSortedJobsList();
}

void vexaQt::movedJobReset()
{
    m_movedJobName = QString();
    m_movedJobFrom = -1;
    m_movedJobTo = -1;
}

void vexaQt::movedJobPrepare(QString jobName, int indexFrom, int indexTo)
{
    m_movedJobName = jobName;
    // Only the first start index is kept while the target follows each call: steps 2 to 3 and 3 to
    // 4 become one move from 2 to 4. movedJobReset has to run before the next drag, or the old
    // start remains.
    if (m_movedJobFrom < 0) m_movedJobFrom = indexFrom;
    m_movedJobTo = indexTo;
}

void vexaQt::movedJobNow()
{
    if (!m_movedJobName.isEmpty() && m_movedJobFrom >= 0 && m_movedJobTo >= 0 && m_movedJobFrom != m_movedJobTo)
        movedJob(m_movedJobName, m_movedJobFrom, m_movedJobTo);
}

void vexaQt::movedJob(QString jobName, int indexFrom, int indexTo)
{
    qCDebug(vxController) << "Moved " << jobName << " from index " << indexFrom << " to " << indexTo;
    const int n = m_fixedJobsList.size();
    if (indexFrom < 0 || indexFrom >= n || indexTo < 0 || indexTo >= n) {
        qCDebug(vxController) << "Indexes out of range";
        return;
    }
    if (indexFrom == indexTo) return;
    // The page's tiles and the list must name the same job: moving whatever stands at the index
    // under another name would put one job in the list twice and lose another.
    if (m_fixedJobsList.at(indexFrom) != jobName) {
        qCDebug(vxController) << "Not moved: index" << indexFrom << "holds" << m_fixedJobsList.at(indexFrom) << "not" << jobName;
        return;
    }
    // Moving index 0 to 2 in A, B, C, D gives B, C, A, D. Only the user's own order changes, so
    // the sort below has no new order to apply while the automatic one is active. The pages are
    // not refreshed here; the save marks that as pending.
    m_fixedJobsList.move(indexFrom, indexTo);
    if (m_jobList) m_jobList->sortJobList(activeSortedList());
    saveSortedJobsList();
}
