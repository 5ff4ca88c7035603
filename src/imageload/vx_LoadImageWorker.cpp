#include "vx_LoadImageWorker.h"

#include "DcrawAdapter.h"
#include "RegularFile.h"
#include "Target2TIFF.h"
#include "qmrk_ColorProfileIF.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <memory>

namespace {

constexpr double kLoadEnd = 0.94;
constexpr double kPreviewEnd = 0.99;

// A new empty file with a unique name in folder (kept until the object goes), or null.
std::unique_ptr<QTemporaryFile> temporaryFile(const QString& folder, const QString& pattern)
{
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(pattern));
    if (!file->open())
        return nullptr;
    file->close();
    return file;
}

QByteArray nativeUtf8(const QString& path)
{
    return QDir::toNativeSeparators(path).toUtf8();
}

} // namespace

vx_LoadImageWorker::vx_LoadImageWorker(Image& target, const QString& path, const QString& tempPath,
                                       bool autoExposure, int columns, int rows)
    : _autoExposure(autoExposure), _columns(columns), _rows(rows), _path(path), _tempPath(tempPath),
      _image(target)
{
}

vx_LoadImageWorker::~vx_LoadImageWorker() = default;

bool vx_LoadImageWorker::isCancelRequested() const
{
    QMutexLocker lock(&_cancelMutex);
    return _cancelRequested;
}

QString vx_LoadImageWorker::failureReason() const
{
    QMutexLocker lock(&_cancelMutex);
    return _failureReason;
}

bool vx_LoadImageWorker::isCancelReqCallback(void* worker)
{
    return worker && static_cast<vx_LoadImageWorker*>(worker)->isCancelRequested();
}

void vx_LoadImageWorker::progressCallback(void* worker, double value)
{
    if (worker)
        emit static_cast<vx_LoadImageWorker*>(worker)->progress(value);
}

void vx_LoadImageWorker::requestCancel()
{
    QMutexLocker lock(&_cancelMutex);
    _cancelRequested = true;
    // A raw decode in its demosaicing asks no query for a while; stop it directly.
    dcraw_requestCancel(&_loadBuffer);
}

void vx_LoadImageWorker::updateProgress(double progressFraction)
{
    emit progress(progressFraction);
}

void vx_LoadImageWorker::loadImage()
{
    // The cancel flag is cleared only by the constructor: a cancel that came before the thread
    // started is honoured.
    emit progress(0.0);
    _loadBuffer.setLoadHooks(isCancelReqCallback, progressCallback, this);
    _loadBuffer.setProgressEnds(kLoadEnd, kPreviewEnd);

    const int result = load();
    bool loaded = result == Image::eLoaded && !isCancelRequested() && _loadBuffer.createPixmapFromRawImage();
    _loadBuffer.setLoadHooks(nullptr, nullptr, nullptr);
    _loadBuffer.setProgressEnds(1.0, 1.0);
    {
        QMutexLocker lock(&_cancelMutex);
        if (loaded) {
            loaded = !_cancelRequested;
            if (loaded)
                _loadBuffer.swap(_image);
        } else if (!_cancelRequested) {
            // The reader's reason, or this worker's own when the chart data could not be drawn.
            _failureReason = result != Image::eLoaded && !_loadBuffer.loadError().isEmpty()
                                 ? _loadBuffer.loadError()
                                 : _failureReason;
            if (_failureReason.isEmpty())
                _failureReason = QLatin1String(ImageLoadError::kNotImage);
        }
    }
    if (loaded)
        emit progress(kPreviewEnd);
    emit success(loaded);
    emit finished();
}

int vx_LoadImageWorker::fail(const char* reason)
{
    QMutexLocker lock(&_cancelMutex);
    _failureReason = QLatin1String(reason);
    return Image::eLoadFailed;
}

int vx_LoadImageWorker::load()
{
    // Every kind of chart file is read by name; a FIFO would block its first read for ever.
    if (!vx_platform::checkRegularFile(_path)) {
        fail(ImageLoadError::kNotRegularFile);
        return Image::eCannotRead;
    }
    const QString suffix = QFileInfo(_path).suffix().toLower();
    if (suffix == QLatin1String("dcp") || suffix == QLatin1String("icc"))
        return loadChartProfile();
    if (suffix == QLatin1String("txt"))
        return loadChartText(_path, _autoExposure);
    return _loadBuffer.loadImage(_path, _autoExposure);
}

int vx_LoadImageWorker::loadChartText(const QString& textPath, bool autoExposure)
{
    std::unique_ptr<QTemporaryFile> tiff = temporaryFile(_tempPath, QStringLiteral("Quellmarke vexa target-XXXXXX.tif"));
    if (!tiff)
        return fail(ImageLoadError::kWorkingFolder);
    const QString tiffPath = tiff->fileName();
    if (Target2TIFF(nativeUtf8(textPath).constData(), nativeUtf8(tiffPath).constData(), _columns, _rows, 100) != 0)
        return fail(ImageLoadError::kNoChartData);
    return _loadBuffer.loadImage(tiffPath, autoExposure);
}

int vx_LoadImageWorker::loadChartProfile()
{
    QByteArray tag;
    {
        std::unique_ptr<qmrk_ColorProfileIF> profile(qmrk_ColorProfileIF::createProfile(_path));
        if (!profile)
            return fail(ImageLoadError::kNotImage);
        // A DNG camera profile carries no chart text.
        if (QFileInfo(_path).suffix().toLower() == QLatin1String("icc")) {
            quint32 size = 0;
            int status = 0;
            const quint32 targ = qmrk_sig("targ");
            if (profile->getProfileTag(targ, &size, nullptr, &status) && size > 0) {
                tag.resize(int(size));
                if (!profile->getProfileTag(targ, &size, tag.data(), &status))
                    tag.clear();
                else
                    tag.resize(int(size));
            }
        }
    }
    // The tag's text follows its type signature and four reserved bytes.
    if (tag.size() < 9)
        return fail(ImageLoadError::kNoChartData);
    std::unique_ptr<QTemporaryFile> text = temporaryFile(_tempPath, QStringLiteral("Quellmarke vexa Target Tag-XXXXXX.txt"));
    if (!text || !text->open())
        return fail(ImageLoadError::kWorkingFolder);
    const QByteArray body = tag.mid(8);
    const bool written = text->write(body) == body.size() && text->flush();
    text->close();
    if (!written)
        return fail(ImageLoadError::kWorkingFolder);

    const int result = loadChartText(text->fileName(), false);
    if (result == Image::eLoaded) {
        // The chart's values are the profile's own data, at the exposure they were measured.
        _loadBuffer.keepExposure();
        QFile file(_path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            _loadBuffer.setIccProfile(bytes.constData(), unsigned(bytes.size()));
        }
    }
    return result;
}
