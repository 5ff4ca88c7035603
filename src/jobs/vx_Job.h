// One profiling job: its targets, the shots, white images and Capture One TIFFs of each target with
// their loaded images, chart models and patch grids, the expert settings, the job info, the film
// curve and the naming of the profile to make.
//
// Per-target data lives in parallel lists indexed by the current target; every list holds at
// least current target + 1 entries. The controller works directly on mEnabled, mExpertSetName,
// mInfo and mTargets.
#pragma once

#include "Image.h"
#include "PatchGrid.h"
#include "Target.h"
#include "qmrk_BezierLut.h"
#include "qmrk_Spline1.h"
#include "vx_JobIF.h"
#include "vx_JobPageRow.h"
#include "vx_jobExpertSettings.h"
#include "vx_jobInfo.h"
#include "vx_jobTargets.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTimer>

#include <functional>

class QThread;
class vx_LoadImageWorker;
class vx_targetInfo;

class vx_Job : public vx_JobIF
{
    Q_OBJECT

public:
    // How the last readFromXML went.
    enum eReadStatus {
        eNotRead = 0,     // no file was read yet
        eReadComplete,    // every part of the file was read
        eCannotOpen,      // the file could not be opened: nothing changed but the path
        eNotParsed,       // the file is no XML document (or too large): only the name was taken
        eReadIncomplete,  // not a complete job file: read up to the failing part
        eTooDeep,         // elements nested deeper than any job file's: refused unread, only the
                          // name was taken (the job list leaves such a file out)
        eMalformed,       // a target inside a target: read up to the targets, none of them taken
    };

    vx_Job(const QString& filmCurvesDirPath, const QString& tempDirPath);
    vx_Job(const QString& filmCurvesDirPath, const QString& tempDirPath, const QString& profileName,
           const QString& chartImageFilePath, const QString& whiteImageFilePath);
    ~vx_Job() override;
    vx_Job(const vx_Job&) = delete;
    vx_Job& operator=(const vx_Job&) = delete;

    // --- the job (vx_JobIF) ---
    const QString& jobID() const override { return mJobID; }
    const QString& humanReadableJobName() const override;
    void setHumandReadableJobName(const QString& name) override { mHumanReadableJobName = name; }
    const QString& humanReadableTargetName() const override;
    bool initiallyDisabled() const override { return mInitiallyDisabled; }
    void setGammaLut(const qmrk_BezierLut& lut) override;
    const qmrk_BezierLut* gammaLut() const override;
    void setGammaCurve(const qmrk_Spline1& curve) override;
    const qmrk_Spline1* gammaCurve() const override;
    TargetMetaData targetMetaData() const override;
    QPixmap targetImage(int index) const override;
    void readFromXML(const QString& path) override;
    QString makeUIXMLString() override;
    // The job's entry in the job lists of the pages: the fields of its element in the document above.
    vx_JobPageRow pageRow() const;
    QString makeExportXMLString() override;
    void setIlluminantSpectrum(const csSpectrum* spectrum, csContext::Observer observer) override;
    const csSpectrum* illuminantSpectrum() const override { return mIlluminantSpectrum; }
    csContext::Observer illuminantObserver() const override { return mIlluminantObserver; }
    void setTargetIlluminant(const QString& name) override { mTargetIlluminant = name; }
    const QString& targetIlluminant() const override { return mTargetIlluminant; }
    void resetRuntime() override;
    bool loadPatchGrid(int rotationAngle) override;
    void resetPatchGrid() override;
    void savePatchGrid(int rotationAngle) const override;
    bool hasFilmCurve(const QString& cameraName) const override;
    bool writeFilmCurve(const qmrk_ColorCurve& curve, const QString& cameraName) const override;
    int prepare(QString& profileFileName, bool connectionSpaceXYZ, int optimization,
                csContext::Illuminant illuminant, const QString& illuminantFile, EXPERT_SETTINGS* expert,
                bool filmMode, const qmrk_BezierLut* gammaLut, const qmrk_Spline1* gammaCurve, double gamma,
                double value2, const QMap<QString, int>& shotRotations) override;
    QString profileBasePath() const override;
    const QString& profileName() const override { return mProfileName; }
    // The name loses the spaces at its ends (profileNameFrom).
    void setProfileName(const QString& name) override { mProfileName = profileNameFrom(name); }
    // A profile name as typed or given, without spaces at its ends: "  Studio .icc" would be a file
    // of its own that reads as "Studio", and a name of spaces only is none, which a run refuses.
    static QString profileNameFrom(const QString& typed) { return typed.trimmed(); }
    const QString& profilePrefix() const override { return mProfilePrefix; }
    void setProfilePrefix(const QString& prefix) override { mProfilePrefix = prefix; }
    const QString& profileExtension() const override { return mProfileExtension; }
    void setProfileExtension(const QString& extension) override { mProfileExtension = extension; }
    QString profileTypeString() const override;
    eProfileType profileType() const override { return mProfileType; }
    void setProfileType(eProfileType type) override { mProfileType = type; }
    bool useWhite() const override { return mUseWhite; }
    void setUseWhite(bool use) override { mUseWhite = use; }
    const QString& referenceFilePath() const override;
    bool updateTarget() override;
    bool isChartImageFileICC() const override;
    bool isChartImageFileTxt() const override;
    bool isChartImageFileTxtForDCP() const override;
    QStringList chartImageFileNames() const override;
    QString chartImageFileName(int index) const override;
    const QString& chartImageFilePath(int index) const override;
    void setChartImageFilePath(const QString& path) override;
    bool conformShotsToExposureSetting() override;
    QString whiteImageFileName() const override;
    const QString& whiteImageFilePath() const override { return mWhiteImageFilePaths[mCurrentTarget]; }
    void setWhiteImageFilePath(const QString& path) override;
    QString cameraName() const override;
    const QString& cameraMake() const override { return mChartImages[mCurrentTarget].cameraMake(); }
    const QString& cameraModel() const override { return mChartImages[mCurrentTarget].cameraModel(); }
    QSize imageOrgSize() const override { return mChartImages[mCurrentTarget].imageOrgSize(); }
    QSize imageSize() const override { return mChartImages[mCurrentTarget].imageSize(); }
    bool isC1Images() const override;
    bool isC1Image() const override { return mChartImages[mCurrentTarget].isC1Image(); }
    bool isRawImages() const override;
    bool isRawImage() const override { return mChartImages[mCurrentTarget].isRawImage(); }
    const TransferFunctionIF* transferFunction() const override;
    const ExifInfo* exifInfo() const override { return &mChartImages[mCurrentTarget].exifInfo(); }
    QVector<ExifInfo> exifInfos() const override;
    const QPixmap* chartPixmap() const override;
    const QPixmap* chartPixmapPretty() const override;
    bool convertToPrettyColor(double* values, int count) const override;
    const RawImageIF* rawChartImage() const override { return &mChartImages[mCurrentTarget].rawChartImage(); }
    const RawImageIF* rawChartC1Tif() const override { return &mC1TifImages[mCurrentTarget].rawChartImage(); }
    const QPixmap* whitePixmap() const override;
    const RawImageIF* rawWhiteImage() const override { return &mWhiteImages[mCurrentTarget].rawChartImage(); }
    vx_jobExpertSettings* expertSettings() override { return &mExpertSettings; }
    bool isC1InsteadOfDCP() const override { return mIsC1InsteadOfDCP; }
    Target* target() override { return &mChartTargets[mCurrentTarget]; }
    PatchGrid* patchGrid() override { return &mPatchGrids[mCurrentTarget]; }
    int loadTarget(bool convertReference) override;
    int unusableReferenceTarget() const override;
    QString referenceFaultText(int target) const override;
    // Why the reference file at path cannot be the reference data of target, in the words of
    // referenceFaultText; empty when it loads with the target's chart.
    static QString referenceFileFault(const vx_targetInfo& target, const QString& path);
    void matchReferenceToProfileType(int method) override;
    const QList<QString>& chartImageFilePathList() const override { return mChartImageFilePaths; }
    int currentTarget() const override { return mCurrentTarget; }

    // --- targets ---
    // Makes index (0 or more, possibly beyond the targets) the current target, growing the
    // per-target lists with empty entries as needed.
    void selectTarget(int index);
    // Re-makes the clones after the targets or the camera illuminant changed.
    void checkCloneTargets();
    void uncloneTargets();
    // Loads the first target's chart model, when the job has targets (before a save).
    void initFromFirstTargetInfo();
    // Whether the reference data of every target that says so are spectral; true without targets.
    bool isReferenceSpectral() const;
    void setExpertSetName(const QString& name) { mExpertSetName = name; }
    // Takes over what the job file does not hold from source, a job saved under this job's name:
    // profile naming, target illuminant and its spectrum, white-image use, current target, the
    // shots, image paths and loaded images, chart models, patch grids and film curves. Each target
    // takes the data of the same instance of its chart in source. The loads of both jobs are
    // cancelled and waited for first; source is left without those images.
    void takeOverRuntimeState(vx_Job& source);
    // A job made for a new job file takes its ID from the name it is saved under.
    void setJobID(const QString& id) { mJobID = id; }
    // The file the job was last read from (empty: none).
    const QString& jobFilePath() const { return mJobFilePath; }
    void setC1InsteadOfDCP(bool c1) { mIsC1InsteadOfDCP = c1; }

    // --- the job file ---
    // How the last readFromXML went, and why when it did not read the whole file.
    eReadStatus readStatus() const { return mReadStatus; }
    // Whether the last readFromXML found a job in the file: a "Job" element with its ID and name.
    // A file of no XML, of another root or without them holds none, whatever else it holds.
    bool isReadAsJob() const { return mReadAsJob; }
    const QString& readErrorText() const { return mReadErrorText; }
    // Whether path no longer holds the bytes the last readFromXML read (another instance wrote
    // or removed the file since); false when that read got no bytes.
    bool isFileChangedSinceRead(const QString& path) const;

    // --- pages ---
    // The "shots" text of the current target (of the first one when the index names none).
    QString makeUIXMLString4CurrentTargetShots(int currentShot) const;

    // --- profile naming ---
    // Whether a profile of that name (without extension) exists in the profile folder; false for
    // a name that cannot name a file there.
    bool doesProfileExist(const QString& name) const;
    // name [+ "_" + (index + 1) when numbered] + "." + extension; flag is always set false.
    static QString prepareProfileName(const QString& name, const QString& extension, int index,
                                      bool numbered, bool& flag);
    // The measurement files of a run in the working folder: the profile's file name without
    // ".dcp", ".icc" and ".icm", + ".cie" (reference) and + ".pix" (device values). Both empty when
    // there is no working folder or the name cannot name a file there.
    static void makeRefAndPixNames(const QString& profilePath, QString& referencePath, QString& devicePath);

    static QString fileNameFromPath(const QString& path);

    // --- texts a profile carries ---
    // The EXIF facts of every chart image (the private 'Exif' tag of a profile).
    QString imageInfoXml() const;
    // The job file as read; filtered, without the lines of the target pictures and without the
    // job info (the private 'wofl' tag of a profile). Empty for a job never read from a file.
    QString jobDataXml(bool filtered) const;
    // The job text a profile of a run carries: jobDataXml(true) with its ExpertSettings element
    // made from the values the run takes, where they differ from the file's (a choice for this
    // run only, a change not saved yet).
    QString runJobDataXml() const;

    // --- camera names ---
    // The camera's name from the make and model a file gives, normalised so that one camera gets
    // one name whatever form its maker writes, and usable as a file name; dcp keeps the model
    // names as written (DNG profiles), else some models are shortened (ICC profiles). size is the
    // unreduced image size, which tells the Hasselblad H4D and H5D backs apart.
    static QString cameraName(const QString& make, const QString& model, const QSize& size, bool dcp);
    // The unique camera model of the current chart image, for the profile computation.
    QString cameraUniqueName() const;

    // --- chart texts ---
    // Un-quotes the lines of a spreadsheet export (a line in double quotes, its quotes doubled).
    static void cleanupCGATS(QString& text);
    // Reorders the data lines of a chart definition given column by column from the left ("TLR")
    // or from the right ("TRR") into row order from the top-left patch. False, with text
    // unchanged, for another order or when the line count does not fit the current target.
    bool convertDefToTLC(const QString& order, QString& text) const;
    // The same for reference data in "TLR" order, which list only the patches that have
    // reference values (no ignored patch of the current target's chart).
    bool convertRefToTLC(const QString& order, QString& text);

    // --- image slots ---
    // Loads the current target's white image on the calling thread; Image::loadImage's result.
    int loadShading();
    void cancelChartImageLoading();
    void cancelChartC1TifLoading();
    void cancelChartWhiteLoading();
    // Empty a slot's loading buffer when no load runs in it.
    void clearChartImageLoading();
    void clearChartC1TifLoading();
    void clearChartWhiteLoading();
    // The ICC profile embedded in the current target's chart image; empty when it had none.
    QByteArray chartImageIccProfile() const
    {
        const Image& image = mChartImages[mCurrentTarget];
        return image.iccProfileSize() && image.iccProfile()
                   ? QByteArray(image.iccProfile(), int(image.iccProfileSize()))
                   : QByteArray();
    }
    const QString& chartC1TifFilePath() const { return mC1TifFilePaths[mCurrentTarget]; }
    void setChartC1TifFilePath(const QString& path);

    // Makes the background loaders of the image slots: (buffer to fill, path, temporary folder,
    // auto exposure, columns, rows). Null restores the ordinary vx_LoadImageWorker.
    using WorkerFactory = std::function<vx_LoadImageWorker*(Image&, const QString&, const QString&, bool, int, int)>;
    void setWorkerFactory(WorkerFactory factory) { mWorkerFactory = std::move(factory); }

    // --- members the controller works on directly ---
    bool mEnabled;
    QString mExpertSetName;
    vx_jobInfo mInfo;
    vx_jobTargets mTargets;

public slots:
    void startChartImageLoading();
    void catchChartImageProgress(double progressFraction);
    void catchChartImageLoaded(bool success);
    void catchLoadChartWorkerFinished();
    void startChartC1TifLoading();
    void catchChartC1TifProgress(double progressFraction);
    void catchChartC1TifLoaded(bool success);
    void catchLoadC1TifWorkerFinished();
    void startChartWhiteLoading();
    void catchChartWhiteProgress(double progressFraction);
    void catchChartWhiteLoaded(bool success);
    void catchLoadWhiteWorkerFinished();

protected:
    // The current target's description, or null when the index names none.
    vx_targetInfo* currentTargetInfo() const;
    // Whether the profile to make is a DNG camera profile (else an ICC profile).
    bool makesCameraProfile() const;

    QString mFilmCurvesDirPath;
    QString mTempDirPath;
    QString mProfileName;
    QString mProfilePrefix;
    QString mProfileExtension;
    eProfileType mProfileType;
    bool mUseWhite;
    QString mJobFilePath;
    QString mJobID;
    QString mHumanReadableJobName;
    bool mInitiallyDisabled;
    vx_jobExpertSettings mExpertSettings;
    csSpectrum* mIlluminantSpectrum;
    csContext::Observer mIlluminantObserver;
    QString mTargetIlluminant;
    int mCurrentTarget;
    bool mIsC1InsteadOfDCP;

    QMutex mC1TifMutex;
    QTimer mC1TifRetryTimer;
    vx_LoadImageWorker* mC1TifWorker;
    Image mC1TifLoading;
    QMutex mChartMutex;
    QTimer mChartRetryTimer;
    vx_LoadImageWorker* mChartWorker;
    Image mChartLoading;
    QMutex mWhiteMutex;
    QTimer mWhiteRetryTimer;
    vx_LoadImageWorker* mWhiteWorker;
    Image mWhiteLoading;

    QList<QString> mC1TifFilePaths;
    QList<QString> mChartImageFilePaths;
    QList<QString> mWhiteImageFilePaths;
    QVector<Image> mC1TifImages;
    QVector<Image> mChartImages;
    QVector<Image> mWhiteImages;
    QVector<Target> mChartTargets;
    // The code of the last load of a target's reference data and definition that failed, by the
    // target's index, until one succeeds (loadTarget).
    QHash<int, int> mReferenceFaults;
    QVector<PatchGrid> mPatchGrids;

    bool mProfilingOptionA;
    bool mProfilingOptionB;
    bool mIsDcpOutput;
    qmrk_BezierLut mGammaLut;
    qmrk_Spline1 mGammaCurve;
    qmrk_Spline1 mDefaultGammaCurve;
    qmrk_Spline1 mFilmStdGammaCurve;

private:
    // loadTarget without the record of its outcome.
    int loadTargetData(bool convertReference);
    // The words of a load's result code for the chart it was loaded into and its reference text.
    static QString faultText(int code, const Target& chart, const QString& referenceText);
    enum SlotKind { eChartSlot, eC1TifSlot, eWhiteSlot };
    // One image slot's members, and the slots and signals that differ between the slots.
    struct LoadSlot;
    LoadSlot loadSlot(SlotKind kind);
    // What a running load needs beyond the members of its slot: its thread, and the target it
    // loads for (-1 once the result is no longer wanted).
    struct LoadRun
    {
        QPointer<QThread> thread;
        int target = -1;
    };
    void startLoading(SlotKind kind);
    void finishLoading(SlotKind kind);
    // Asks a running load to stop and drops its result; the caller holds the slot mutex.
    void dropLoad(SlotKind kind);
    // The same for every slot, each under its mutex.
    void dropLoads();
    // Cancels every load and waits for its thread (the job goes away).
    void stopLoads();
    // The target a result is for (-1: drop it), taken from the run; the caller holds the mutex.
    int takeResultTarget(SlotKind kind, int listSize);
    // The signal that tells a load began (true) or ended: the chart slot's chartImageLoading,
    // the others' progress at 0 and 1.
    void emitLoadingState(SlotKind kind, bool loading);
    // A path set for the current target: a load running for it loads what is no longer wanted.
    void dropLoadOfCurrentTarget(SlotKind kind);
    // A new shot replaces the current target's chart image, path and grid only once it has
    // loaded: until then they are kept here, and a shot that fails to load gives them back, so
    // that it changes nothing.
    struct KeptChart
    {
        int target = -1;
        QString path;
        Image image;
        PatchGrid grid;
    };
    KeptChart mKeptChart;
    // Keeps the current target's chart before a new path replaces it (once per pending load).
    void keepChartOfCurrentTarget();
    // Gives the kept chart back to its target (nothing kept: nothing happens), or forgets it.
    void restoreKeptChart();
    void forgetKeptChart() { mKeptChart = KeptChart(); }
    // The steps of a chart result after the image is stored at index.
    QString chartImageArrived(int index);
    QString cameraNameOf(int index) const;
    QString targetNameOf(int index) const;
    // The first "*.xml" file of the film-curves folder named after the camera (case ignored);
    // empty when there is none or the folder cannot be made.
    QString findFilmCurveFile(const QString& cameraName) const;

    LoadRun mChartRun, mC1TifRun, mWhiteRun;
    WorkerFactory mWorkerFactory;

    // The members as constructed, one empty entry per per-target list.
    void initMembers();
    void fillBuiltInGammaCurves();
    void connectRetryTimers();
    // Appends empty entries to every per-target list until each holds count.
    void growPerTargetLists(int count);

    eReadStatus mReadStatus = eNotRead;
    bool mReadAsJob = false;
    QString mReadErrorText;
    // vx_contentStamp of the bytes the last readFromXML read; empty when it read none.
    QByteArray mFileStamp;
    // The previews handed out by pointer, made from the images' previews when those change.
    struct PixmapCache
    {
        qint64 key = -1;
        QPixmap pixmap;
    };
    mutable PixmapCache mChartPixmap, mChartPixmapPretty, mWhitePixmap;
};
