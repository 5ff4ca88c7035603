// Expert settings and sets of them: the job in use's parameter, lock and info edits published to
// QML in "currentJob", and the set files of the sets folder listed in "allSets".

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtDebug>

#include "vx_Application.h"
#include "vx_Job.h"
#include "xmlhelper.h"

namespace {

// The set bar's mark of a set whose parameters were edited since it was chosen.
const QString kModifiedMarker = QStringLiteral(" (*)");

QString withoutMarker(QString name)
{
    if (name.endsWith(kModifiedMarker)) name.chop(kModifiedMarker.size());
    return name;
}

QString setFilePath(const QString& name) { return vx_Application::setsDirPath() + QLatin1Char('/') + name + QStringLiteral(".xml"); }

const char* const kCannotSaveSet = QT_TRANSLATE_NOOP("vexaQt", "Cannot Save Set");

// Reads the set file at path: its root element "Set", holding at most one "ExpertSettings" and one
// "JobInfo". False, with why in words, where the file cannot be read as a set (not a regular
// file, no XML document, another root, parts that repeat): such a file is not listed, and choosing
// its name loads nothing. What went wrong in detail goes to the debug log.
bool readSetFile(const QString& path, QDomElement* root, QByteArray* bytes, QString* why)
{
    QByteArray read;
    QDomDocument document;
    QString detail;
    if (!vx_readJobModelFile(path, read, &detail)) {
        qCDebug(vxController).noquote() << QStringLiteral("set file %1 not read: %2").arg(path, detail);
        *why = vexaQt::tr("it cannot be read");
        return false;
    }
    if (vx_parseXmlDocument(read, document, &detail)) {
        const QDomElement element = document.documentElement();
        detail = element.tagName() != QLatin1String("Set") ? QStringLiteral("the root element is not \"Set\"")
                 : element.elementsByTagName(QStringLiteral("ExpertSettings")).size() > 1
                     ? QStringLiteral("several ExpertSettings elements")
                 : element.elementsByTagName(QStringLiteral("JobInfo")).size() > 1 ? QStringLiteral("several JobInfo elements")
                                                                                   : QString();
        if (detail.isEmpty()) {
            if (root) *root = element;
            if (bytes) *bytes = read;
            return true;
        }
    }
    qCDebug(vxController).noquote() << QStringLiteral("set file %1 holds no set: %2").arg(path, detail);
    *why = vexaQt::tr("it holds no set");
    return false;
}

} // namespace

void vexaQt::publishExpertXml()
{
    vx_Job* job = jobInUse();
    vx_jobExpertSettings* expert = job->expertSettings();
    const bool spectral = job->isReferenceSpectral();
    m_currentJob.insert(QStringLiteral("expert"), expert->makeUIXMLString(false, spectral, QString()));
    m_currentJob.insert(QStringLiteral("expertTrimmed"), expert->makeUIXMLString(true, spectral, m_profileNameTag));
}

void vexaQt::publishExpertSettings()
{
    publishExpertXml();
    vx_jobExpertSettings* expert = jobInUse()->expertSettings();
    m_currentJob.insert(QStringLiteral("expertAllAllLocked"), expert->allAllLocked());
    m_currentJob.insert(QStringLiteral("expertRemoveAllTab"), expert->removeAllTab());
    m_currentJob.insert(QStringLiteral("expertIccAllLocked"), expert->iccAllLocked());
    m_currentJob.insert(QStringLiteral("expertCameraAllLocked"), expert->cameraAllLocked());
    m_currentJob.insert(QStringLiteral("expertC1AllLocked"), expert->c1AllLocked());
}

void vexaQt::expertParamChanged(QString name, QString value, bool temporaryChange)
{
    QMutexLocker lock(&m_mutex);
    vx_Job* job = jobInUse();
    job->expertSettings()->valueChanged(name, value, temporaryChange);
    // The settings are no longer those of a set, also after a change for one run only.
    job->setExpertSetName(QString());
    m_currentJob.insert(QStringLiteral("expertSetName"), QString());
    publishExpertSettings();
    // Auto Exposure chosen or left acts on the shots the job holds already.
    job->conformShotsToExposureSetting();
}

void vexaQt::expertParamLockChanged(QString name, bool locked)
{
    QMutexLocker lock(&m_mutex);
    jobInUse()->expertSettings()->lockChanged(name, locked);
    publishExpertSettings();
}

void vexaQt::infoParamChanged(QString name, QString value)
{
    QMutexLocker lock(&m_mutex);
    vx_Job* job = jobInUse();
    job->mInfo.valueChanged(name, value);
    m_currentJob.insert(QStringLiteral("info"), job->mInfo.makeUIXMLString());
}

bool vexaQt::isExpertModeLocked()
{
    const QString& tag = m_profileNameTag;
    const bool ignoreCamera = !(tag == QLatin1String("DCP") || tag.isEmpty());
    const bool ignoreC1 = !(tag == QLatin1String("C1") || tag.isEmpty());
    const bool ignoreIcc = !(tag == QLatin1String("ICC") || tag.isEmpty());
    qCDebug(vxController) << "ignore Camera=" << (ignoreCamera ? "yes" : "no") << "ignore C1=" << (ignoreC1 ? "yes" : "no")
             << " ignore ICC=" << (ignoreIcc ? "yes" : "no");
    vx_Job* job = jobInUse();
    return job->expertSettings()->isAllLocked(ignoreCamera, ignoreC1, ignoreIcc, job->isReferenceSpectral());
}

void vexaQt::clearTemporaries()
{
    jobInUse()->expertSettings()->clearTemporaries();
    publishExpertSettings();
    jobInUse()->conformShotsToExposureSetting();
}

QString vexaQt::parseSets()
{
    const QDir folder(vx_Application::setsDirPath());
    if (!folder.exists()) return QString();
    QStringList names, notSets;
    // Only names that end in ".xml" exactly: setFilePath adds that suffix to find the file again.
    // Whatever bears such a name (a folder, a FIFO, a file that cannot be read) is looked at: each
    // holds a name no set can be saved under.
    for (const QFileInfo& file : folder.entryInfoList(
             {QStringLiteral("*.xml")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::CaseSensitive,
             QDir::Name)) {
        // The whole name less its suffix: "Studio v1.2.xml" is the set "Studio v1.2", not "Studio v1".
        const QString name = file.completeBaseName();
        const QString path = file.absoluteFilePath();
        // Each file left out is told once, with why: it holds a name no set can be saved under.
        const auto leaveOut = [&](const QString& why) {
            if (why.isEmpty() || m_setFilesLeftOut.contains(path)) return;
            m_setFilesLeftOut.insert(path);
            qCWarning(vxController).noquote() << QStringLiteral("set file %1 left out: %2").arg(path, why);
            notSets << notListedLine(path, why);
        };
        // A name the list cannot carry ("|" separates its entries) or that could not be saved
        // (one of spaces only, saved before such names were refused) is left out: applying or
        // deleting it would act on another file.
        if (!checkFileName(name, QString())) {
            leaveOut(name.trimmed().isEmpty() ? tr("its name is only spaces: rename the file to list the set")
                                              : tr("its name cannot be a set's: rename the file to list the set"));
            continue;
        }
        // A name that stands for no regular file (a link to a device or a FIFO), or a file that
        // holds no set, would be a set that applying cannot read: left out, as the job list leaves
        // such job files out. A file a save running now holds the name with is left out untold:
        // that save says what became of it.
        QString why;
        if (!readSetFile(path, nullptr, nullptr, &why)) {
            if (!m_setFilesLeftOut.contains(path)) leaveOut(whyNotListed(path, ListedItem::Set, why));
            continue;
        }
        m_setFilesLeftOut.remove(path);
        names << name;
    }
    // Told once each as well, by the readable form of their names.
    for (const QString& line : namesNotListedForTheirBytes(folder.absolutePath(), true)) {
        if (m_setFilesLeftOut.contains(line)) continue;
        m_setFilesLeftOut.insert(line);
        notSets << line;
    }
    tellNotListed(ListedItem::Set, notSets);
    return names.join(QLatin1Char('|'));
}

void vexaQt::applySet(QString name)
{
    if (!checkFileName(name, tr("Cannot Load Set"))) return;
    QMutexLocker lock(&m_mutex);
    if (!QDir(vx_Application::setsDirPath()).exists()) return;
    QByteArray bytes;
    const QString path = setFilePath(name);
    if (!isNameTaken(path)) return;
    // A file that holds no set (changed since it was listed) changes nothing, and says why.
    QDomElement root;
    QString why;
    if (!readSetFile(path, &root, &bytes, &why)) {
        alertCritical(tr("Cannot Load Set"), tr("The file \"%1\" cannot be read as a set: %2.").arg(path, why));
        return;
    }
    m_setStamps.insert(path, vx_contentStamp(bytes));

    vx_Job* job = jobInUse();
    const QDomNodeList expert = root.elementsByTagName(QStringLiteral("ExpertSettings"));
    if (expert.size() == 1) job->expertSettings()->readFromXML(expert.at(0).toElement());
    const QDomNodeList info = root.elementsByTagName(QStringLiteral("JobInfo"));
    if (info.size() == 1) job->mInfo.readFromXML(info.at(0).toElement());
    job->setExpertSetName(name);
    m_currentJob.insert(QStringLiteral("expertSetName"), name);
    publishExpertSettings();
    m_currentJob.insert(QStringLiteral("info"), job->mInfo.makeUIXMLString());
    job->conformShotsToExposureSetting();
}

bool vexaQt::saveSet(QString name)
{
    name = withoutMarker(name);
    if (!checkFileName(name, tr(kCannotSaveSet))) return false;
    const QString path = setFilePath(name);
    const bool consented = takeOverwriteConsent(path);
    // The set this window read or wrote is saved over unless another instance changed it since;
    // any other file of the name is not this window's to replace. The page asks first.
    const bool ownFile = m_setStamps.contains(path);
    if (!ownFile && checkNewName(path, consented, ListedItem::Set, tr(kCannotSaveSet)) != NewName::Write) return false;
    if (ownFile && !consented && isSetChangedOnDisk(name)) {
        qCDebug(vxController) << "NOT SAVING SET: its file was changed elsewhere:" << name;
        return false;
    }
    if (!writeSetFile(name, !ownFile && !consented)) return false;
    jobInUse()->setExpertSetName(name);
    m_currentJob.insert(QStringLiteral("expertSetName"), name);
    return true;
}

bool vexaQt::duplicateSet(QString, QString newName)
{
    // The set bar's mark is no part of a name, as for a save.
    newName = withoutMarker(newName);
    if (!checkFileName(newName, tr(kCannotSaveSet))) return false;
    // A copy under the name of a set that is there would lose that set: only once the user said
    // so; the page asks.
    const QString path = setFilePath(newName);
    const bool consented = takeOverwriteConsent(path);
    if (checkNewName(path, consented, ListedItem::Set, tr(kCannotSaveSet)) != NewName::Write) return false;
    return writeSetFile(newName, !consented);
}

bool vexaQt::writeSetFile(const QString& name, bool asNew)
{
    // The job's settings as they are now; a set holds no job info.
    const QString text = QStringLiteral("<Set>\n") + jobInUse()->expertSettings()->makeExportXMLString()
        + QStringLiteral("</Set>\n");
    const QString folder = vx_Application::setsDirPath();
    if (!makeDataFolder(folder, tr(kCannotSaveSet))) return false;
    QByteArray bytes;
    const bool written = writeWholeFile(setFilePath(name), text, tr(kCannotSaveSet), asNew, &bytes);
    m_allSets.insert(QStringLiteral("list"), parseSets());
    // What the next save of the set compares the file with: the bytes just written, not a read
    // back, which a write elsewhere in between could slip into.
    if (written) m_setStamps.insert(setFilePath(name), vx_contentStamp(bytes));
    return written;
}

bool vexaQt::isSetChangedOnDisk(QString name)
{
    name = withoutMarker(name);
    if (!checkFileName(name, QString())) return false;
    const QString path = setFilePath(name);
    const auto stamp = m_setStamps.constFind(path);
    return stamp != m_setStamps.constEnd() && vx_fileStamp(path) != *stamp;
}

void vexaQt::consentToSaveSetOver(QString name)
{
    name = withoutMarker(name);
    m_overwriteConsent = checkFileName(name, QString()) ? setFilePath(name) : QString();
}

bool vexaQt::doesSetExist(QString name)
{
    name = withoutMarker(name);
    qCDebug(vxController) << "Does Set Exist ? " << name;
    // A name that cannot be a set's file name names no set (the save that follows says why). A
    // name held by anything, a link to nowhere too, is one a save asks about: it would not write
    // there unasked.
    // A name an earlier save of the program's holds while it waits is no set's, nor one a folder or
    // a file that cannot be read holds: the save says so.
    const bool exists = checkFileName(name, QString()) && isNameToAskAbout(setFilePath(name), ListedItem::Set);
    qCDebug(vxController) << (exists ? "yes" : "No");
    return exists;
}

void vexaQt::deleteSet(QString name)
{
    qCDebug(vxController) << "deleteSet";
    if (!checkFileName(name, tr("Cannot Delete Set"))) return;
    QMutexLocker lock(&m_mutex);
    if (!QDir(vx_Application::setsDirPath()).exists()) return;
    QFile file(setFilePath(name));
    // A set whose file stays would come back with the next list: it stays, named by its jobs, and
    // the user is told why. A file gone already is a set deleted.
    if (!file.remove() && isNameTaken(file.fileName())) {
        alertCritical(tr("Cannot Delete Set"),
                      tr("The file \"%1\" cannot be removed: %2.").arg(file.fileName(), file.errorString()));
        return;
    }
    m_setStamps.remove(setFilePath(name));
    m_allSets.insert(QStringLiteral("list"), parseSets());
    // The job in use no longer names the set (its settings stay); the job lists show every job
    // that named it without it.
    vx_Job* job = jobInUse();
    if (job && job->mExpertSetName == name) {
        job->setExpertSetName(QString());
        m_currentJob.insert(QStringLiteral("expertSetName"), QString());
    }
    publishJobLists();
}
