// The job object: construction, targets and their clones, gamma curves, target picture and meta
// data, and the accessors of the current target's images.

#include "vx_Job.h"
#include "vx_JobsLog.h"

#include "csSpectrum.h"
#include "vx_targetInfo.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>

// The built-in pictures of the job library (a static library: its resources are registered when
// first needed, not by a static initialiser that the linker may leave out).
static void initJobResources() { Q_INIT_RESOURCE(jobs); }

namespace {

// Interval of the three single-shot retry timers, which call the start slots of the chart, Capture
// One TIFF and white image loads.
constexpr int kRetryIntervalMs = 100;

// Pictures larger than this are not decoded: a chart picture has nowhere near this many pixels,
// and the stored picture data of a job file could otherwise ask for any amount of memory.
constexpr qint64 kMaxTargetPicturePixels = 100LL * 1000 * 1000;

// The built-in film curves: 13 points each, x in 1/65535, y in 1/255.
constexpr int kGammaPoints = 13;
// Shared by both built-in curves, so the tables below differ only in where along x each height is
// reached. All three tables must stay in step, entry by entry, and end at full scale (65535 and
// 255, both 1.0).
constexpr int kGammaY[kGammaPoints] = {0, 5, 15, 35, 55, 85, 125, 165, 190, 220, 240, 250, 255};
constexpr int kDefaultGammaX[kGammaPoints] = {0, 303, 910, 2323, 4356, 8596, 16469, 26879, 34810,
                                              46816, 56775, 62478, 65535};
// Reaches each inner height at a smaller x than the default curve, so it is the brighter one:
// entry 5, height 85/255 = 0.333, lies at 3991/65535 = 0.061 here and at 8596/65535 = 0.131 in the
// default.
constexpr int kFilmStdGammaX[kGammaPoints] = {0, 223, 654, 1506, 2429, 3991, 6729, 10785, 14587,
                                              22206, 32778, 47205, 65535};

// Appends to the curve without clearing it, so it expects an empty one. Taking the table as a
// reference to an array of kGammaPoints lets the compiler refuse a table of another length.
void fillGammaCurve(qmrk_Spline1& curve, const int (&x)[kGammaPoints])
{
    for (int i = 0; i < kGammaPoints; ++i)
        curve.addPoint(x[i] / 65535.0, kGammaY[i] / 255.0);
    curve.init(true);
}

// Accessors that return a const reference need an object that outlives the call; a temporary
// QString would leave the caller with a dangling reference.
const QString& emptyText()
{
    static const QString empty;
    return empty;
}

// Asks the reader for the size before decoding, so an oversized picture is turned down without
// allocating its pixels. Too large and undecodable both give a null pixmap, which targetImage
// takes as the cue to try its next source.
QPixmap readPicture(QImageReader& reader)
{
    const QSize size = reader.size();
    // The product is formed in 64 bits, since two large int sides could overflow. 10000 x 10000 is
    // exactly the limit and still passes.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxTargetPicturePixels)
        return QPixmap();
    return QPixmap::fromImage(reader.read());
}

} // namespace

vx_JobIF* vx_JobIF::create(const QString& filmCurvesDirPath, const QString& tempDirPath)
{
    return new vx_Job(filmCurvesDirPath, tempDirPath);
}

vx_JobIF* vx_JobIF::create(const QString& filmCurvesDirPath, const QString& tempDirPath,
                           const QString& profileName, const QString& chartImageFilePath,
                           const QString& whiteImageFilePath)
{
    return new vx_Job(filmCurvesDirPath, tempDirPath, profileName, chartImageFilePath, whiteImageFilePath);
}

QString vx_JobIF::prepareProfileName(const QString& name, const QString& extension, int index,
                                     bool numbered, bool& flag)
{
    return vx_Job::prepareProfileName(name, extension, index, numbered, flag);
}

vx_Job::vx_Job(const QString& filmCurvesDirPath, const QString& tempDirPath)
    : mFilmCurvesDirPath(filmCurvesDirPath), mTempDirPath(tempDirPath)
{
    // Must come first: it nulls the raw pointers and gives every per-target list the entry 0 that
    // the current target index refers to.
    initMembers();
    fillBuiltInGammaCurves();
    connectRetryTimers();
}

vx_Job::vx_Job(const QString& filmCurvesDirPath, const QString& tempDirPath, const QString& profileName,
               const QString& chartImageFilePath, const QString& whiteImageFilePath)
    : mFilmCurvesDirPath(filmCurvesDirPath), mTempDirPath(tempDirPath)
{
    initMembers();
    mProfileName = profileName;
    // The built-in film curves stay empty in a job made this way.
    if (!updateTarget())
        qCDebug(vxJobs) << "Error, either targetdefinition or reference data are malformed";
    // Both paths go to the current target, which is 0 since initMembers.
    setChartImageFilePath(chartImageFilePath);
    setWhiteImageFilePath(whiteImageFilePath);
    connectRetryTimers();
}

vx_Job::~vx_Job()
{
    // Has to finish before the members go: a running worker holds references to image buffers that
    // belong to this job.
    stopLoads();
    delete mIlluminantSpectrum;
}

void vx_Job::initMembers()
{
    mEnabled = true;
    mProfileExtension = QStringLiteral("icc");
    mProfileType = eICC;
    mUseWhite = false;
    mInitiallyDisabled = false;
    mIlluminantSpectrum = nullptr;
    mIlluminantObserver = csContext::CIE1931_2;
    mTargetIlluminant = QStringLiteral("D50");
    mCurrentTarget = 0;
    mIsC1InsteadOfDCP = false;
    mC1TifWorker = nullptr;
    mChartWorker = nullptr;
    mWhiteWorker = nullptr;
    mProfilingOptionA = false;
    mProfilingOptionB = false;
    mIsDcpOutput = false;
    // Establishes the rule that each per-target list holds at least current target + 1 entries.
    // Accessors such as cameraMake or target index with mCurrentTarget unchecked and rely on it.
    growPerTargetLists(1);
}

void vx_Job::fillBuiltInGammaCurves()
{
    fillGammaCurve(mDefaultGammaCurve, kDefaultGammaX);
    fillGammaCurve(mFilmStdGammaCurve, kFilmStdGammaX);
}

void vx_Job::connectRetryTimers()
{
    // Pairs each timer with the slot it calls, so that all three are set up alike. Nothing is
    // started here.
    const struct
    {
        QTimer* timer;
        void (vx_Job::*start)();
    } timers[] = {
        {&mC1TifRetryTimer, &vx_Job::startChartC1TifLoading},
        {&mChartRetryTimer, &vx_Job::startChartImageLoading},
        {&mWhiteRetryTimer, &vx_Job::startChartWhiteLoading},
    };
    for (const auto& t : timers) {
        t.timer->setInterval(kRetryIntervalMs);
        // One start gives one retry; a further attempt needs the timer to be started again.
        t.timer->setSingleShot(true);
        connect(t.timer, &QTimer::timeout, this, t.start);
    }
}

// Only ever grows: lists that are long enough keep their size and contents. Growing may move the
// elements, so references and pointers to entries got earlier, for example from target() or
// patchGrid(), must not be used afterwards.
void vx_Job::growPerTargetLists(int count)
{
    while (mC1TifFilePaths.size() < count)
        mC1TifFilePaths.append(QString());
    while (mChartImageFilePaths.size() < count)
        mChartImageFilePaths.append(QString());
    while (mWhiteImageFilePaths.size() < count)
        mWhiteImageFilePaths.append(QString());
    // The test matters because resize would also shrink a longer vector and drop its images.
    if (mC1TifImages.size() < count)
        mC1TifImages.resize(count);
    if (mChartImages.size() < count)
        mChartImages.resize(count);
    if (mWhiteImages.size() < count)
        mWhiteImages.resize(count);
    if (mChartTargets.size() < count)
        mChartTargets.resize(count);
    if (mPatchGrids.size() < count)
        mPatchGrids.resize(count);
}

// --- targets ---

vx_targetInfo* vx_Job::currentTargetInfo() const
{
    // The index may lie beyond the targets, as selectTarget allows that. The entry itself can be
    // null too, so callers test the result in either case.
    if (mCurrentTarget < 0 || mCurrentTarget >= mTargets.mTargetInfos.size())
        return nullptr;
    return mTargets.mTargetInfos[mCurrentTarget];
}

void vx_Job::selectTarget(int index)
{
    // A negative index is ignored, leaving the selection as it was.
    if (index == mCurrentTarget || index < 0)
        return;
    mCurrentTarget = index;
    // Index 4 needs 5 entries; without this the unchecked accessors would read past the end.
    growPerTargetLists(index + 1);
}

void vx_Job::checkCloneTargets()
{
    // Clones are needed when the camera illuminant setting is 1 or when some target has a
    // multiplicity above 1. Otherwise existing clones are undone, so calling this after either
    // change brings the targets back in line.
    const bool dual = mExpertSettings.illuminantCameraVal() == 1;
    bool multiple = false;
    for (const vx_targetInfo* t : mTargets.mTargetInfos)
        if (t && t->mTargetMultiplicity > 1)
            multiple = true;
    if (multiple || dual)
        mTargets.cloneTargets(dual);
    else
        mTargets.uncloneTargets();
}

void vx_Job::uncloneTargets() { mTargets.uncloneTargets(); }

void vx_Job::initFromFirstTargetInfo()
{
    // A job without targets is no error and gives no message. updateTarget works on whichever
    // target is current.
    if (!mTargets.mTargetInfos.isEmpty() && !updateTarget())
        qCDebug(vxJobs) << "Error, either targetdefinition or reference data are malformed";
}

bool vx_Job::isReferenceSpectral() const
{
    bool spectral = true;
    for (const vx_targetInfo* t : mTargets.mTargetInfos) {
        if (!t)
            continue;
        // A target whose reference cannot be judged does not count against the result; only a
        // definite "not spectral" does. One spectral and one failed target therefore give true.
        // targetMetaData is stricter and reports a failed check as not spectral.
        bool failed = false;
        if (!t->referenceIsSpectral(failed) && !failed)
            spectral = false;
    }
    return spectral;
}

const QString& vx_Job::humanReadableJobName() const
{
    return mHumanReadableJobName.isEmpty() ? mJobID : mHumanReadableJobName;
}

const QString& vx_Job::humanReadableTargetName() const
{
    const vx_targetInfo* t = currentTargetInfo();
    return t ? t->mName : emptyText();
}

const QString& vx_Job::referenceFilePath() const
{
    const vx_targetInfo* t = currentTargetInfo();
    return t ? t->mReferenceFilePath : emptyText();
}

TargetMetaData vx_Job::targetMetaData() const
{
    TargetMetaData data;
    const vx_targetInfo* t = currentTargetInfo();
    if (!t)
        return data;
    // Vendor and model come from the target's description, but lines, columns and rows from the
    // chart model, so these reflect what was last set or loaded there.
    const Target& chart = mChartTargets[mCurrentTarget];
    data.vendor = t->mTargetVendor;
    data.model = t->mModel;
    data.referenceLines = chart.referenceLines();
    data.columns = chart.columns();
    data.rows = chart.rows();
    bool failed = false;
    data.isSpectral = t->referenceIsSpectral(failed) && !failed;
    return data;
}

// Tries the picture file, then the base64 data stored in the target, then the built-in
// placeholder. A negative index means the current target; an index that names no target gives a
// null pixmap, not the placeholder.
QPixmap vx_Job::targetImage(int index) const
{
    const int i = index < 0 ? mCurrentTarget : index;
    if (i < 0 || i >= mTargets.mTargetInfos.size() || !mTargets.mTargetInfos[i])
        return QPixmap();
    const vx_targetInfo* t = mTargets.mTargetInfos[i];
    QImageReader file(t->targetImageFilePath(true));
    QPixmap picture = readPicture(file);
    if (picture.isNull()) {
        // Characters outside the base64 alphabet (the tabs and line feeds around it) are skipped.
        QByteArray bytes = QByteArray::fromBase64(t->mTargetImageData.toLatin1());
        // The buffer refers to bytes and the reader to the buffer, so they are declared in this
        // order and destroyed in reverse. The reader opens the buffer itself.
        QBuffer buffer(&bytes);
        QImageReader stored(&buffer);
        picture = readPicture(stored);
    }
    if (picture.isNull()) {
        // The static's initialiser runs the registration once, at the first use of the
        // placeholder. Q_INIT_RESOURCE may not be used inside a namespace, hence the helper at
        // file scope.
        static const bool registered = (initJobResources(), true);
        Q_UNUSED(registered)
        picture.load(QStringLiteral(":/images/missing-target.png"));
    }
    return picture;
}

bool vx_Job::updateTarget()
{
    const vx_targetInfo* t = currentTargetInfo();
    if (!t)
        return false;
    // The chart model takes its size from the description before loadTarget fills it; a result of
    // 0 means success.
    Target& chart = mChartTargets[mCurrentTarget];
    chart.rows(t->mRows);
    chart.columns(t->mColumns);
    return loadTarget(false) == 0;
}

// --- gamma curves ---

void vx_Job::setGammaLut(const qmrk_BezierLut& lut)
{
    mGammaLut = lut;
    // The copy is computed here, so callers need not have done it; setGammaCurve does the same
    // with init.
    mGammaLut.compute();
}

void vx_Job::setGammaCurve(const qmrk_Spline1& curve)
{
    mGammaCurve = curve;
    mGammaCurve.init(true);
}

const qmrk_BezierLut* vx_Job::gammaLut() const
{
    // A film curve applies only if the chart images of all targets are raw, the current chart is
    // neither an ICC nor a text file, and Capture One output is chosen. gammaCurve has the same
    // conditions, so change both together.
    if (!isRawImages() || isChartImageFileICC() || isChartImageFileTxt() || !isC1InsteadOfDCP())
        return nullptr;
    return mGammaLut.isEmpty() ? nullptr : &mGammaLut;
}

const qmrk_Spline1* vx_Job::gammaCurve() const
{
    if (!isRawImages() || isChartImageFileICC() || isChartImageFileTxt() || !isC1InsteadOfDCP())
        return nullptr;
    if (!mGammaCurve.isEmpty())
        return &mGammaCurve;
    // With no curve of its own the job falls back to a built-in one, so null is returned only when
    // the conditions above fail. The pointer stays the job's property.
    return mExpertSettings.profileTypeC1IsFilmStd() ? &mFilmStdGammaCurve : &mDefaultGammaCurve;
}

void vx_Job::setIlluminantSpectrum(const csSpectrum* spectrum, csContext::Observer observer)
{
    // Copied before the old spectrum is deleted, so passing the job's own illuminantSpectrum()
    // works. Null clears the spectrum, yet the observer is still taken over.
    csSpectrum* copy = spectrum ? new csSpectrum(*spectrum) : nullptr;
    delete mIlluminantSpectrum;
    mIlluminantSpectrum = copy;
    mIlluminantObserver = observer;
}

// --- images of the current target ---

bool vx_Job::isC1Images() const
{
    // Every target's slot counts, not just the current one: a single image of another kind makes
    // the answer false.
    for (const Image& image : mChartImages)
        if (!image.isC1Image())
            return false;
    return true;
}

bool vx_Job::isRawImages() const
{
    for (const Image& image : mChartImages)
        if (!image.isRawImage())
            return false;
    return true;
}

const TransferFunctionIF* vx_Job::transferFunction() const
{
    return &mChartImages[mCurrentTarget].transferFunction();
}

QVector<ExifInfo> vx_Job::exifInfos() const
{
    QVector<ExifInfo> infos;
    infos.reserve(mChartImages.size());
    // One entry per chart image slot, so positions match target indices.
    for (const Image& image : mChartImages)
        infos.append(image.exifInfo());
    return infos;
}

namespace {
// The pixmap of a preview, made again only when the preview changed.
template <typename Cache>
const QPixmap* cachedPixmap(Cache& cache, const QImage& preview, QPixmap (Image::*make)() const,
                            const Image& image)
{
    // The key starts at -1 and a null QImage has key 0, so the first call always makes the pixmap.
    // There is one cache per kind of preview, not per target: after a target switch the same
    // pointer is returned with new contents.
    if (cache.key != preview.cacheKey()) {
        cache.pixmap = (image.*make)();
        cache.key = preview.cacheKey();
    }
    return &cache.pixmap;
}
} // namespace

const QPixmap* vx_Job::chartPixmap() const
{
    const Image& image = mChartImages[mCurrentTarget];
    return cachedPixmap(mChartPixmap, image.chartPreview(), &Image::chartPixmap, image);
}

const QPixmap* vx_Job::chartPixmapPretty() const
{
    const Image& image = mChartImages[mCurrentTarget];
    return cachedPixmap(mChartPixmapPretty, image.chartPreviewPretty(), &Image::chartPixmapPretty, image);
}

const QPixmap* vx_Job::whitePixmap() const
{
    const Image& image = mWhiteImages[mCurrentTarget];
    // A white image is an ordinary Image, so its preview comes from the same chart methods.
    return cachedPixmap(mWhitePixmap, image.chartPreview(), &Image::chartPixmap, image);
}

bool vx_Job::convertToPrettyColor(double* values, int count) const
{
    return mChartImages[mCurrentTarget].convertToPrettyColor(values, count);
}

const QString& vx_Job::chartImageFilePath(int index) const
{
    const int i = index < 0 ? mCurrentTarget : index;
    // An index past the list gives an empty text. The reference points into the list, so copy it
    // before the lists change.
    return i < mChartImageFilePaths.size() ? mChartImageFilePaths[i] : emptyText();
}

QString vx_Job::chartImageFileName(int index) const { return fileNameFromPath(chartImageFilePath(index)); }

QStringList vx_Job::chartImageFileNames() const
{
    QStringList names;
    // A target without a shot contributes an empty name, which keeps positions equal to target
    // indices.
    for (const QString& path : mChartImageFilePaths)
        names.append(fileNameFromPath(path));
    return names;
}

QString vx_Job::whiteImageFileName() const { return fileNameFromPath(whiteImageFilePath()); }

bool vx_Job::isChartImageFileICC() const
{
    // Judged by the last suffix of the current target's path, whatever its case: "chart.ICC"
    // counts, "chart.icc.tif" does not. The file is not opened.
    return QFileInfo(chartImageFilePath(-1)).suffix().toLower() == QLatin1String("icc");
}

bool vx_Job::isChartImageFileTxt() const
{
    return QFileInfo(chartImageFilePath(-1)).suffix().toLower() == QLatin1String("txt");
}

QString vx_Job::fileNameFromPath(const QString& path) { return QFileInfo(path).fileName(); }
