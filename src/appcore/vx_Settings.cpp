#include "vx_Settings.h"
#include "vx_AppcoreLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/MoveAside.h"

QMutex vx_Settings::sMutexInstance;
vx_Settings* vx_Settings::sInstance = nullptr;

const double vx_Settings::cDefaultColorDeltaEThresholdLower = 5.0;
const double vx_Settings::cDefaultColorDeltaEThresholdUpper = 10.0;
const double vx_Settings::cDefaultNeutralDeltaEThreshold = 2.828;
const double vx_Settings::cDefaultNeutralLightThreshold = 2.0;
const double vx_Settings::cDefaultNeutralChromaThreshold = 2.0;
const double vx_Settings::cDefaultOverallDeltaEThreshold = 3.0;
const int vx_Settings::cDefaultPickerRadius = 2;
const int vx_Settings::cDefaultPickerValues = 0;

namespace {
// Keys are addressed with a leading "/"; QSettings drops it, so they sit at the top level.
QString keyPath(const char* key) { return QLatin1Char('/') + QLatin1String(key); }

// The file QSettings opens for the identity in force, found without opening it: its folder as
// QSettings names it (the user's configuration folder, or the path a caller set) from a store
// of another name in it, which is never there.
QString settingsFilePath()
{
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    const QString name = application.isEmpty() ? organisation : application;
    if (name.isEmpty())
        return QString();
    const QSettings probe(QSettings::UserScope, organisation, name + QStringLiteral(".not-a-store"));
    const QFileInfo probed(probe.fileName());
    return probed.absolutePath() + QLatin1Char('/') + name + QLatin1Char('.') + probed.suffix();
}

// Whether the bytes of a regular file may be a store's: a store is text, which holds no control
// character but tab and line ends. (Random bytes hold some within a few hundred, zeros at once;
// a character of any alphabet typed in by hand holds none.) 0 where they may, else why not.
vx_Settings::NotRead::Why whyNotText(int fd)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return vx_Settings::NotRead::None;
        for (ssize_t i = 0; i < got; ++i) {
            const unsigned char c = static_cast<unsigned char>(buffer[i]);
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
                return vx_Settings::NotRead::NoSettings;
        }
    }
}

// What keeps the store from using what bears its file's name, looked at without waiting on it:
// None for nothing there or a regular file of text (a link counts as what it points to).
// *error: why a file cannot be opened.
vx_Settings::NotRead::Why whyNotUsable(const QString& path, int* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || stat(name.constData(), &st) != 0)
        return vx_Settings::NotRead::None;
    if (S_ISDIR(st.st_mode))
        return vx_Settings::NotRead::Folder;
    if (!S_ISREG(st.st_mode))
        return vx_Settings::NotRead::NotAFile;
    // (without waiting, should a pipe take the name meanwhile)
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return vx_Settings::NotRead::Unreadable;
    }
    const vx_Settings::NotRead::Why why =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? whyNotText(fd) : vx_Settings::NotRead::NotAFile;
    close(fd);
    return why;
}

const char* notReadWords(vx_Settings::NotRead::Why why)
{
    switch (why) {
    case vx_Settings::NotRead::Folder: return "a folder bears its name";
    case vx_Settings::NotRead::NotAFile: return "it is not a regular file";
    case vx_Settings::NotRead::Unreadable: return "it cannot be read";
    case vx_Settings::NotRead::NoSettings: return "it holds no settings";
    case vx_Settings::NotRead::None: break;
    }
    return "";
}

// Moves what is at found.file aside, noting where to or why not, and says so in the log.
void keepAside(vx_Settings::NotRead& found)
{
    found.keptAs = vx_platform::moveAside(found.file, QStringLiteral("not-read"), &found.moveError);
    const QByteArray detail = found.why == vx_Settings::NotRead::Unreadable
                                  ? QByteArray(" (").append(std::strerror(found.error)).append(')')
                                  : QByteArray();
    if (!found.keptAs.isEmpty())
        qCWarning(vxAppcore, "the settings file <%s> cannot be used: %s%s; it is kept as <%s>, and the defaults are in "
                             "force", qPrintable(found.file), notReadWords(found.why), detail.constData(),
                  qPrintable(found.keptAs));
    else
        qCWarning(vxAppcore, "the settings file <%s> cannot be used: %s%s; it cannot be moved aside (%s), and the "
                             "defaults are in force", qPrintable(found.file), notReadWords(found.why), detail.constData(),
                  std::strerror(found.moveError));
}
} // namespace

// Nothing beside the settings file is removed: a run killed while Qt wrote the file (on a disk
// that makes no file without a name) leaves its temporary, named as the file with a dot and six
// letters, but so does a user's copy ("vexa5.conf.backup"), and no name tells the two apart. A stale
// copy of the settings costs the user nothing; a lost backup does.
vx_Settings::vx_Settings() : m_settings(nullptr)
{
    // Looked at before QSettings opens it: a pipe at the name would hold its read for ever, and
    // QSettings reads what it can of any bytes and writes only that back.
    m_notRead.file = settingsFilePath();
    m_notRead.why = whyNotUsable(m_notRead.file, &m_notRead.error);
    if (m_notRead.why != NotRead::None)
        keepAside(m_notRead);
    // A pipe that stays (its folder may not be written) is not read: a store of a name beside it
    // that holds nothing stands in, and takes what is set where the folder lets it.
    if (m_notRead.why == NotRead::NotAFile && m_notRead.keptAs.isEmpty()) {
        m_settings = new QSettings(m_notRead.file + QStringLiteral(".in-use"), QSettings::IniFormat);
        return;
    }
    m_settings = new QSettings();
    if (m_settings->fileName() != m_notRead.file)
        qCWarning(vxAppcore, "the settings are read from <%s>, not from <%s> as looked at",
                  qPrintable(m_settings->fileName()), qPrintable(m_notRead.file));
}

vx_Settings::NotRead vx_Settings::notRead()
{
    QMutexLocker lock(&sMutexInstance);
    return m_notRead;
}

vx_Settings::~vx_Settings() { delete m_settings; }

vx_Settings* vx_Settings::instance()
{
    QMutexLocker lock(&sMutexInstance);
    if (!sInstance) sInstance = new vx_Settings();
    return sInstance;
}

bool vx_Settings::hasInstance()
{
    QMutexLocker lock(&sMutexInstance);
    return sInstance != nullptr;
}

void vx_Settings::destroyInstance()
{
    QMutexLocker lock(&sMutexInstance);
    delete sInstance;
    sInstance = nullptr;
}

QString vx_Settings::getText(const char* key)
{
    QVariant v;
    {
        QMutexLocker lock(&sMutexInstance);
        v = m_settings->value(keyPath(key), QString());
    }
    return v.toString();
}

bool vx_Settings::getBool(const char* key, bool def)
{
    QVariant v;
    {
        QMutexLocker lock(&sMutexInstance);
        v = m_settings->value(keyPath(key), def);
    }
    return v.toBool();
}

double vx_Settings::getDouble(const char* key, double def)
{
    QVariant v;
    {
        QMutexLocker lock(&sMutexInstance);
        v = m_settings->value(keyPath(key), def);
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : def;
}

int vx_Settings::getInt(const char* key, int def)
{
    QVariant v;
    {
        QMutexLocker lock(&sMutexInstance);
        v = m_settings->value(keyPath(key), def);
    }
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : def;
}

void vx_Settings::set(const char* key, const QVariant& v)
{
    QMutexLocker lock(&sMutexInstance);
    m_settings->setValue(keyPath(key), v);
}

bool vx_Settings::has(const char* key)
{
    QMutexLocker lock(&sMutexInstance);
    return m_settings->contains(keyPath(key));
}

QString vx_Settings::autoJobsList() { return getText("autoJobsList"); }
void vx_Settings::setAutoJobsList(const QString& v) { set("autoJobsList", v); }
bool vx_Settings::containsAutoJobsList() { return has("autoJobsList"); }

QString vx_Settings::disabledJobsList() { return getText("disabledJobsList"); }
void vx_Settings::setDisabledJobsList(const QString& v) { set("disabledJobsList", v); }
bool vx_Settings::containsDisabledJobsList() { return has("disabledJobsList"); }

QString vx_Settings::fixedJobsList() { return getText("fixedJobsList"); }
void vx_Settings::setFixedJobsList(const QString& v) { set("fixedJobsList", v); }
bool vx_Settings::containsFixedJobsList() { return has("fixedJobsList"); }

bool vx_Settings::sortingJobsAuto() { return getBool("sortingJobsAuto", true); }
void vx_Settings::setSortingJobsAuto(bool v) { set("sortingJobsAuto", v); }
bool vx_Settings::containsSortingJobsAuto() { return has("sortingJobsAuto"); }

bool vx_Settings::showIntro() { return getBool("showIntro", true); }
void vx_Settings::setShowIntro(bool v) { set("showIntro", v); }
bool vx_Settings::containsShowIntro() { return has("showIntro"); }

bool vx_Settings::sampleJobPending() { return getBool("sampleJobPending", false); }
void vx_Settings::setSampleJobPending(bool v) { set("sampleJobPending", v); }

double vx_Settings::colorDeltaEThresholdLower()
{
    return getDouble("colorDeltaEThresholdLower", cDefaultColorDeltaEThresholdLower);
}
void vx_Settings::setColorDeltaEThresholdLower(double v) { set("colorDeltaEThresholdLower", v); }

double vx_Settings::colorDeltaEThresholdUpper()
{
    return getDouble("colorDeltaEThresholdUpper", cDefaultColorDeltaEThresholdUpper);
}
void vx_Settings::setColorDeltaEThresholdUpper(double v) { set("colorDeltaEThresholdUpper", v); }

double vx_Settings::neutralDeltaEThreshold()
{
    return getDouble("neutralDeltaEThreshold", cDefaultNeutralDeltaEThreshold);
}
void vx_Settings::setNeutralDeltaEThreshold(double v) { set("neutralDeltaEThreshold", v); }

double vx_Settings::neutralLightThreshold()
{
    return getDouble("neutralLightThreshold", cDefaultNeutralLightThreshold);
}
void vx_Settings::setNeutralLightThreshold(double v) { set("neutralLightThreshold", v); }

double vx_Settings::neutralChromaThreshold()
{
    return getDouble("neutralChromaThreshold", cDefaultNeutralChromaThreshold);
}
void vx_Settings::setNeutralChromaThreshold(double v) { set("neutralChromaThreshold", v); }

double vx_Settings::overallDeltaEThreshold()
{
    return getDouble("overallDeltaEThreshold", cDefaultOverallDeltaEThreshold);
}
void vx_Settings::setOverallDeltaEThreshold(double v) { set("overallDeltaEThreshold", v); }

QString vx_Settings::language() { return getText("language"); }
void vx_Settings::setLanguage(const QString& v) { set("language", v); }

QString vx_Settings::lastJobID() { return getText("lastJobID"); }
void vx_Settings::setLastJobID(const QString& v) { set("lastJobID", v); }

int vx_Settings::pickerRadius() { return getInt("pickerRadius", cDefaultPickerRadius); }
void vx_Settings::setPickerRadius(int v) { set("pickerRadius", v); }

int vx_Settings::pickerValues() { return getInt("pickerValues", cDefaultPickerValues); }
void vx_Settings::setPickerValues(int v) { set("pickerValues", v); }

bool vx_Settings::contains(const QString& key)
{
    QMutexLocker lock(&sMutexInstance);
    return m_settings->contains(key);
}

QVariant vx_Settings::value(const QString& key, const QVariant& defaultValue)
{
    QMutexLocker lock(&sMutexInstance);
    return m_settings->value(key, defaultValue);
}

void vx_Settings::setValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&sMutexInstance);
    m_settings->setValue(key, value);
}

void vx_Settings::beginGroup(const QString& prefix)
{
    QMutexLocker lock(&sMutexInstance);
    m_settings->beginGroup(prefix);
}

void vx_Settings::endGroup()
{
    QMutexLocker lock(&sMutexInstance);
    m_settings->endGroup();
}

QString vx_Settings::group()
{
    QMutexLocker lock(&sMutexInstance);
    return m_settings->group();
}

int vx_Settings::beginReadArray(const QString& prefix)
{
    QMutexLocker lock(&sMutexInstance);
    return m_settings->beginReadArray(prefix);
}

void vx_Settings::beginWriteArray(const QString& prefix, int size)
{
    QMutexLocker lock(&sMutexInstance);
    m_settings->beginWriteArray(prefix, size);
}

void vx_Settings::endArray()
{
    QMutexLocker lock(&sMutexInstance);
    m_settings->endArray();
}

void vx_Settings::setArrayIndex(int i)
{
    QMutexLocker lock(&sMutexInstance);
    m_settings->setArrayIndex(i);
}

void vx_Settings::remove(const QString& key)
{
    QMutexLocker lock(&sMutexInstance);
    m_settings->remove(key);
}
