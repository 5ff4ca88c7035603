// Profile naming and comparing: the profile name and its tag in "currentJob" and the current job,
// the profile just made, the menu of installed profiles to compare it with and the choice made
// there, the chart shown through one or the other, the profile revealed in the file manager and
// the film-curve help page.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QtDebug>

#include "CppImageWidget.h"
#include "OpenWithDesktop.h"
#include "RevealFile.h"
#include "qmrk_ColorProfileDCPIF.h"
#include "qmrk_ColorProfileIF.h"
#include "vx_BuildInfo.h"
#include "vx_Job.h"
#include "vx_Settings.h"
#include "vx_jobExpertSettings.h"

namespace {

// The maker's help page; marked so that a translation file can name a page per language.
const char* const kFilmCurveHelpAddress =
    QT_TRANSLATE_NOOP("QObject", "https://" VX_ORGANIZATION_DOMAIN "/vexa5-film-curve-help");

} // namespace

// --- the profile name ---

bool vexaQt::doesProfileExist(QString profileName)
{
    // The name as the run writes it: the compare menu finds the profile made under it.
    profileName = vx_Job::profileNameFrom(profileName);
    m_currentJob.insert(QStringLiteral("compareProfileName"), profileName);
    // A new question: an earlier answer no longer counts.
    m_profileOverwriteConsent.clear();
    const auto* job = qobject_cast<const vx_Job*>(m_job);
    if (!job) return false;
    // The file the run will write counts as well: the question covers what is replaced.
    return job->doesProfileExist(profileName)
           || (profileName == job->profileName() && QFileInfo::exists(job->profileFilePath()));
}

void vexaQt::consentToOverwrite()
{
    m_profileOverwriteConsent = m_job ? m_job->profileFilePath() : QString();
}

bool vexaQt::takeOverwriteConsent(const QString& path)
{
    QString& consent = !path.isEmpty() && path == m_profileOverwriteConsent ? m_profileOverwriteConsent
                                                                            : m_overwriteConsent;
    const bool given = !path.isEmpty() && path == consent;
    consent.clear();
    return given;
}

void vexaQt::setProfileNameTag(QString profileNameTag)
{
    qCDebug(vxController) << "setProfileNameTag";
    m_profileNameTag = profileNameTag;
    m_currentJob.insert(QStringLiteral("profileNameTag"), profileNameTag);
    if (auto* job = qobject_cast<vx_Job*>(m_job))
        m_currentJob.insert(QStringLiteral("expertTrimmed"),
                            job->expertSettings()->makeUIXMLString(true, job->isReferenceSpectral(), profileNameTag));
}

void vexaQt::setProfileName(QString profileName, int prefixLength)
{
    qCDebug(vxController) << "setProfileName";
    const int n = qBound(0, prefixLength, profileName.size());
    m_currentJob.insert(QStringLiteral("profileNamePrefix"), profileName.left(n));
    m_currentJob.insert(QStringLiteral("profileName"), profileName.mid(n));
    if (m_job) m_job->setProfileName(profileName);
}

// --- the created profile and the compare menu ---

void vexaQt::setCreatedProfile(const QString& path)
{
    m_createdProfilePath = path;
    m_compareProfile = path;
}

QString vexaQt::compareMenuText(const QString& name)
{
    if (name.endsWith(QLatin1String(".dcp")) || name.endsWith(QLatin1String(".icc"))) return name.left(name.size() - 4);
    return name;
}

void vexaQt::makeCompareProfilesList(bool grey)
{
    QString camera;
    bool byCamera = false;
    if (vx_JobIF* job = m_job) {
        camera = job->cameraName();
        qmrk_ColorProfileIF::ProfileList candidates;
        if (job->isC1Images()
            || (job->isRawImages() && job->isC1InsteadOfDCP() && !job->isChartImageFileTxtForDCP())) {
            // Capture One names its profiles after the camera written without blanks.
            camera.remove(QLatin1Char(' '));
            candidates = qmrk_ColorProfileIF::getInputProfileList({});
            byCamera = true;
        } else if ((job->isRawImages() && !job->isC1InsteadOfDCP()) || job->isChartImageFileTxtForDCP()) {
            candidates = qmrk_ColorProfileDCPIF::getDcpProfileList();
            byCamera = true;
        } else if (grey) {
            candidates = qmrk_ColorProfileIF::getProfileList({}, {quint32(qmrk_ColorProfileIF::eColorSpace_Gray)});
        } else {
            candidates = qmrk_ColorProfileIF::getInputProfileList({});
        }
        m_compareProfiles.clear();
        for (const auto& entry : candidates) m_compareProfiles.append({entry.name, entry.path});
    }
    QStringList texts;
    for (const auto& entry : m_compareProfiles)
        if (!byCamera || entry.first.startsWith(camera)) texts << compareMenuText(entry.first);
    const QString list = texts.join(QLatin1Char('|'));
    m_allProfiles.insert(QStringLiteral("list"), list);
    const QStringList pieces = list.split(QLatin1Char('|'));
    if (pieces.contains(m_currentJob.value(QStringLiteral("compareProfileName")).toString())) return;
    selectedProfileCompareChanged(texts.isEmpty() ? QString() : pieces.first());
}

void vexaQt::selectedProfileCompareChanged(QString profileName)
{
    m_currentJob.insert(QStringLiteral("compareProfileName"), profileName);
    m_compareProfile.clear();
    for (const auto& entry : m_compareProfiles)
        if (compareMenuText(entry.first) == profileName) {
            m_compareProfile = entry.second;
            break;
        }
    if (m_compareActive && m_chartItem) m_chartItem->setImageProfile(m_compareProfile);
}

void vexaQt::setCompareProfileActiveChecked(bool checked)
{
    qCDebug(vxController) << "setCompareProfileActiveChecked:" << (checked ? "yes" : "no");
    m_compareActive = checked;
    if (m_chartItem) m_chartItem->setImageProfile(checked ? m_compareProfile : m_createdProfilePath);
}

// --- the file manager and the help page ---

void vexaQt::showProfileInFinder(QString)
{
    if (m_createdProfilePath.isEmpty()) return;
    const QString path = m_createdProfilePath;
    const QPointer<vexaQt> self(this);
    vx_platform::revealFile(path, [self, path] {
        if (self) self->fileNotOpened(path, true);
    });
}

QString vexaQt::filmCurveHelpAddress()
{
    const QString address =
        vx_Settings::instance()->value(QStringLiteral("filmCurveHelpAddress"), QLatin1String(kFilmCurveHelpAddress)).toString();
    return QCoreApplication::translate("QObject", address.toUtf8().constData());
}

void vexaQt::helpFilmCurveExtraction()
{
    const QUrl url(filmCurveHelpAddress(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The address comes from a settings or translation file: nothing but a web page is opened.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qCDebug(vxController) << "film-curve help address refused:" << url.toString();
        return;
    }
    // Told on the film-curve pages, which offer the help, under keys of their own.
    const QPointer<vexaQt> self(this);
    const QString address = url.toString();
    vx_platform::openUrlWithDesktop(url, [self, address] {
        if (!self) return;
        self->m_currentJob.insert(QStringLiteral("alertHelpMessage"),
                                  tr("The desktop could not open the help page '%1': no web browser answered. Open the "
                                     "address in a browser of your choice.")
                                      .arg(address));
        self->m_currentJob.insert(QStringLiteral("alertHelpTitle"), tr("Help page not opened"));
    });
}
