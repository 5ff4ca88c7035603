// Helpers of the chart item tests: a host that records what the item asks of the controller, a
// job list over jobs the test owns, a job whose shots and chart file kinds the test sets, and an
// item whose chart detection is scripted and counted.
#pragma once

#include "ChartViewTestSupport.h"
#include "vx_test_log.h"
#include "CppImageWidget.h"
#include "vx_ChartItemHostIF.h"
#include "vx_fake_job_list.h"
#include "vx_Application.h"
#include "vx_targetInfo.h"
#include "vx_wait.h"

#include <lcms2.h>

#include <QFile>
#include <QSignalSpy>
#include <QList>
#include <QtGlobal>
#include <QPolygonF>
#include <QStringList>

// Debug lines written while it lives.
using DebugLines = vx_LogCapture;

class FakeHost : public vx_ChartItemHostIF
{
public:
    FakeHost() { install(this); }
    ~FakeHost() override { install(nullptr); }

    vx_JobListIF* jobList() const override { return list; }
    void registerChartItem(CppImageWidget* item) override { registered = item; }
    void unregisterChartItem(CppImageWidget* item) override
    {
        if (registered == item)
            registered = nullptr;
    }
    void alertCritical(const QString& title, const QString& message) override { alerts << title + "|" + message; }
    void alertWarning(const QString& title, const QString& message) override { warnings << title + "|" + message; }
    void alertInformation(const QString& title, const QString& message) override
    {
        informations << title + "|" + message;
    }
    void alertProfileWritten(const QString& title, const QString& message, ResultMark mark) override
    {
        alertInformation(title, message);
        successes << (mark == ResultMark::Success);
        marks << mark;
    }
    void fileNotOpened(const QString& path, bool folder) override { notOpened << (folder ? "folder " : "file ") + path; }
    void setProfilingProgress(double percent) override { progress << percent; }
    void setCreatedProfile(const QString& path) override { createdProfiles << path; }
    void makeCompareProfilesList(bool grey) override { compareLists << grey; }
    bool selectNextTarget4Drop() override
    {
        ++nextCalls;
        return nextAnswer;
    }
    void selectTarget4Profiling(int index) override { selectedTargets << index; }
    void forgetShot(const QString& shot) override { forgotten << shot; }
    bool takeOverwriteConsent(const QString& path) override
    {
        const bool given = path == consent;
        consent.clear();
        return given;
    }
    void setProfileNameTag(const QString& t) override { tag = t; }
    void setProfileName(const QString& name, int prefixLength) override
    {
        profileName = name;
        prefix = prefixLength;
    }
    void toggleColorPicker(bool) override { ++pickerToggles; }
    void connectOverlay(vx_ImagePatchGridWidget* overlay) override
    {
        QObject::connect(overlay, &vx_ImagePatchGridWidget::patchInfo, [this, overlay] { patchInfoFrom << overlay; });
    }

    vx_JobListIF* list = nullptr;
    CppImageWidget* registered = nullptr;
    QStringList alerts, warnings, informations, createdProfiles, forgotten, notOpened;
    QList<bool> successes;
    QList<ResultMark> marks;
    QList<double> progress;
    QList<bool> compareLists;
    int nextCalls = 0;
    bool nextAnswer = false;
    QList<int> selectedTargets;
    QString tag, profileName;
    int prefix = -1;
    int pickerToggles = 0;
    QList<vx_ImagePatchGridWidget*> patchInfoFrom;
    // The profile file the user agreed to replace (used up when asked).
    QString consent;
};

class ShadingSettings : public vx_jobExpertSettings
{
public:
    bool shadingIsOn() const override { return shading; }
    int illuminantCameraVal() const override { return dualIlluminant ? 1 : 0; }
    bool shading = false;
    bool dualIlluminant = false;
};

// A job with one 4 x 6 target (rows x columns set by the test) whose chart pixmap, raw chart
// image, kinds of chart file and shots the test sets.
class ItemJob : public CountingJob
{
public:
    explicit ItemJob(const QString& name, int rows = 4, int columns = 6, const QString& reference = "ref")
    {
        setHumandReadableJobName(name);
        auto* t = new vx_targetInfo;
        t->mName = "T";
        t->mRows = rows;
        t->mColumns = columns;
        t->mReferenceData = reference;
        mTargets.setTargetInfo(t);
    }
    // A chart pixmap of that size and a raw chart image of the raw size.
    void setImages(const QSize& pixmap, const QSize& raw)
    {
        m_pixmap = solidPixmap(pixmap.width(), pixmap.height(), Qt::gray);
        mChartImages[mCurrentTarget].rawChartImage().setup(uint32_t(raw.width()), uint32_t(raw.height()), 3, 16,
                                                           nullptr, nullptr, nullptr, 0, 0);
    }
    void setEmbeddedProfile(const QByteArray& bytes)
    {
        mChartImages[mCurrentTarget].setIccProfile(bytes.constData(), unsigned(bytes.size()));
    }
    const QPixmap* chartPixmap() const override { return &m_pixmap; }
    const QPixmap* chartPixmapPretty() const override { return &m_pretty; }
    bool isChartImageFileICC() const override { return chartIcc; }
    bool isChartImageFileTxt() const override { return chartTxt; }
    bool isChartImageFileTxtForDCP() const override { return chartTxtForDcp; }
    bool isC1Image() const override { return c1Image; }
    const QString& chartImageFilePath(int index) const override
    {
        return chartFile.isEmpty() ? vx_Job::chartImageFilePath(index) : chartFile;
    }
    bool loadPatchGrid(int rotation) override
    {
        restoreTries << rotation;
        return rotation == restoreAt;
    }
    vx_jobExpertSettings* expertSettings() override { return &settings; }

    QPixmap m_pixmap, m_pretty;
    bool chartIcc = false, chartTxt = false, chartTxtForDcp = false, c1Image = false;
    QString chartFile;
    int restoreAt = -1;
    QList<int> restoreTries;
    ShadingSettings settings;
};

// The item with its chart detection scripted: each detection is counted with the rotation it ran
// at and answers the given corners.
class TestItem : public CppImageWidget
{
public:
    TestItem()
    {
        setMaskDetector([this](unsigned int*, int width, int height, double* x, double* y, int, int, int) {
            detections << overlay()->rotationAngle();
            sizes << QSize(width, height);
            for (int i = 0; i < 4; ++i) {
                x[i] = found[i].x();
                y[i] = found[i].y();
            }
            return 0;
        });
    }
    QList<int> detections;
    QList<QSize> sizes;
    QPolygonF found = QPolygonF({{0.1, 0.2}, {0.8, 0.2}, {0.1, 0.9}, {0.8, 0.9}});
};

// LittleCMS's sRGB profile as bytes.
inline QByteArray srgbProfileBytes()
{
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(p, nullptr, &n);
    QByteArray bytes(int(n), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &n);
    cmsCloseProfile(p);
    return bytes;
}

// A job of that name with the sample chart (made at build time) as its one target, reference
// data included; J is vx_Job or a subclass of it.
template <typename J = vx_Job>
std::unique_ptr<J> sampleChartJob(const QString& name)
{
    const QString samples = vx_Application::shippedTemplatesDirPath() + "/Targets";
    auto job = std::make_unique<J>();
    job->setHumandReadableJobName(name);
    auto* info = new vx_targetInfo;
    job->mTargets.setTargetInfo(info);
    if (!info->readFromXML(samples + "/Sample 4x6.xml"))
        return nullptr;
    QFile ref(samples + "/Sample 4x6 D50.txt");
    if (!ref.open(QIODevice::ReadOnly))
        return nullptr;
    info->mReferenceData = QString::fromUtf8(ref.readAll());
    return job;
}

// A plain job made as the program makes it, in the temporary folder.
class TempJob : public vx_Job
{
public:
    TempJob() : vx_Job(QDir::tempPath(), QDir::tempPath()) {}
};

// Hands the shot to the item, whose bound job loads it, and waits for the item's handling of the
// load (it ends by telling whether the shot was the last one).
inline bool loadShot(CppImageWidget& item, const QString& path)
{
    QSignalSpy done(&item, &CppImageWidget::signalIsLastShotChanged);
    item.addShot(path);
    return done.wait(kVxWaitMs);
}
