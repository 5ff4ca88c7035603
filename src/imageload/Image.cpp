#include "Image.h"
#include "vx_ImageloadLog.h"

#include "ImageFileShape.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QStringList>
#include <QVector>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <utility>

Image::Image()
{
    resetPrettyMapping();
}

Image::Image(const Image& other)
    : _preview(other._preview),
      _prettyPreview(other._prettyPreview),
      _prettyMappingValid(other._prettyMappingValid),
      _prettyExponent(other._prettyExponent),
      _rawImage(other._rawImage),
      _make(other._make),
      _model(other._model),
      _uniqueModel(other._uniqueModel),
      _isRaw(other._isRaw),
      _autoExposable(other._autoExposable),
      _transferFunction(other._transferFunction),
      _exifInfo(other._exifInfo),
      _loadProgressEnd(other._loadProgressEnd),
      _previewProgressEnd(other._previewProgressEnd),
      _rawImageType(other._rawImageType),
      _loadError(other._loadError)
{
    std::copy(other._prettyBlack, other._prettyBlack + 3, _prettyBlack);
    std::copy(other._prettyWhite, other._prettyWhite + 3, _prettyWhite);
    std::copy(other._prettyScale, other._prettyScale + 3, _prettyScale);
    setIccProfile(other._iccProfile, other._iccProfileSize);
}

Image& Image::operator=(Image other)
{
    swap(other);
    return *this;
}

Image::~Image()
{
    delete[] _iccProfile;
}

void Image::swap(Image& other) noexcept
{
    // The hooks stay with their image.
    std::swap(_preview, other._preview);
    std::swap(_prettyPreview, other._prettyPreview);
    std::swap(_prettyMappingValid, other._prettyMappingValid);
    std::swap(_prettyBlack, other._prettyBlack);
    std::swap(_prettyWhite, other._prettyWhite);
    std::swap(_prettyScale, other._prettyScale);
    std::swap(_prettyExponent, other._prettyExponent);
    _rawImage.swap(other._rawImage);
    std::swap(_make, other._make);
    std::swap(_model, other._model);
    std::swap(_uniqueModel, other._uniqueModel);
    std::swap(_isRaw, other._isRaw);
    std::swap(_autoExposable, other._autoExposable);
    std::swap(_iccProfileSize, other._iccProfileSize);
    std::swap(_iccProfile, other._iccProfile);
    _transferFunction.swap(other._transferFunction);
    std::swap(_exifInfo, other._exifInfo);
    std::swap(_loadProgressEnd, other._loadProgressEnd);
    std::swap(_previewProgressEnd, other._previewProgressEnd);
    std::swap(_rawImageType, other._rawImageType);
    std::swap(_loadError, other._loadError);
}

void Image::setIccProfile(const char* bytes, unsigned int size)
{
    delete[] _iccProfile;
    _iccProfile = nullptr;
    _iccProfileSize = 0;
    if (!bytes || size == 0)
        return;
    _iccProfile = new char[size];
    std::memcpy(_iccProfile, bytes, size);
    _iccProfileSize = size;
}

void Image::resetPrettyMapping()
{
    _prettyMappingValid = false;
    for (int c = 0; c < 3; ++c) {
        _prettyBlack[c] = 0;
        _prettyWhite[c] = 65535;
        _prettyScale[c] = 1.0;
    }
    _prettyExponent = 1.0;
}

void Image::reset()
{
    _make.clear();
    _model.clear();
    _uniqueModel.clear();
    _isRaw = false;
    _autoExposable = false;
    setIccProfile(nullptr, 0);
    _transferFunction.clear();
    _exifInfo = ExifInfo();
    _rawImageType = eModelNone;
    _loadError.clear();
    _rawImage.destroy();
    _preview = QImage();
    _prettyPreview = QImage();
    resetPrettyMapping();
}

// --- hooks ---

void Image::setLoadHooks(CancelQuery isCancelRequested, ProgressReport progress, void* context)
{
    _isCancelReqCB = isCancelRequested;
    _progressCB = progress;
    _callbackObj = context;
}

void Image::setProgressEnds(double loadEnd, double previewEnd)
{
    _loadProgressEnd = loadEnd;
    _previewProgressEnd = previewEnd;
}

void Image::reportProgress(double value) const
{
    if (_progressCB)
        _progressCB(_callbackObj, value);
}

bool Image::isCancelRequested() const
{
    return _isCancelReqCB && _isCancelReqCB(_callbackObj);
}

bool Image::reportAndCheckCancel(double value) const
{
    reportProgress(value);
    return isCancelRequested();
}

// --- accessors ---

QSize Image::imageSize() const
{
    return QSize(int(_rawImage.width()), int(_rawImage.height()));
}

QSize Image::imageOrgSize() const
{
    return QSize(int(_rawImage.orgWidth()), int(_rawImage.orgHeight()));
}

QPixmap Image::chartPixmap() const
{
    return _preview.isNull() ? QPixmap() : QPixmap::fromImage(_preview);
}

QPixmap Image::chartPixmapPretty() const
{
    return _prettyPreview.isNull() ? QPixmap() : QPixmap::fromImage(_prettyPreview);
}

// --- loading ---

namespace {

// What a file that begins with a TIFF byte-order mark is, as far as a failed load needs to know:
// no TIFF at all (another version number), or one cut short (its first directory, a value it
// refers to or a strip or tile it lists lies beyond the end of the file). Reads the header,
// the first directory and its offset and count arrays, never more than the file holds.
enum class TiffShape { NotTiff, CutShort, Whole };

TiffShape tiffShape(QFile& file)
{
    if (!file.seek(0))
        return TiffShape::Whole;
    const quint64 size = quint64(file.size());
    const QByteArray head = file.read(16);
    const bool big = head.startsWith("MM");
    auto number = [big](const char* b, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint64(quint8(b[big ? bytes - 1 - i : i])) << (8 * i);
        return v;
    };
    if (head.size() < 8)
        return TiffShape::CutShort;
    const quint64 version = number(head.constData() + 2, 2);
    if (version != 42 && version != 43)
        return TiffShape::NotTiff;
    const bool bigTiff = version == 43;
    if (bigTiff && head.size() < 16)
        return TiffShape::CutShort;
    // Entry count, entry, value field and next offset sizes of classic TIFF and BigTIFF.
    const int countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12, fieldBytes = bigTiff ? 8 : 4;
    const quint64 ifd = bigTiff ? number(head.constData() + 8, 8) : number(head.constData() + 4, 4);
    if (ifd > size || size - ifd < quint64(countBytes) || !file.seek(qint64(ifd)))
        return TiffShape::CutShort;
    const quint64 entries = number(file.read(countBytes).constData(), countBytes);
    if (entries > (size - ifd - countBytes) / entryBytes)
        return TiffShape::CutShort;
    const QByteArray table = file.read(qint64(entries * entryBytes));
    if (size - ifd - countBytes - entries * entryBytes < quint64(fieldBytes))
        return TiffShape::CutShort;

    // Bytes per value of the TIFF field types (0: unknown type).
    static const int typeBytes[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    // An array field: its type, count, and where its values lie (in the entry or at an offset).
    struct Array
    {
        int type = 0;
        quint64 count = 0;
        quint64 at = 0;
        bool inEntry = false;
        const char* field = nullptr;
    };
    Array offsets, counts;
    for (quint64 e = 0; e < entries; ++e) {
        const char* entry = table.constData() + e * entryBytes;
        const int tag = int(number(entry, 2)), type = int(number(entry + 2, 2));
        const quint64 count = number(entry + 4, fieldBytes);
        const int unit = type < 19 ? typeBytes[type] : 0;
        if (unit == 0)
            continue;
        if (count > size / quint64(unit))
            return TiffShape::CutShort;
        const quint64 bytes = count * quint64(unit);
        const char* field = entry + 4 + fieldBytes;
        const bool inEntry = bytes <= quint64(fieldBytes);
        const quint64 at = inEntry ? 0 : number(field, fieldBytes);
        if (!inEntry && (at > size || size - at < bytes))
            return TiffShape::CutShort;
        const Array array{type, count, at, inEntry, field};
        if (tag == 273 || tag == 324) // StripOffsets, TileOffsets
            offsets = array;
        else if (tag == 279 || tag == 325) // StripByteCounts, TileByteCounts
            counts = array;
    }
    // The strips (or tiles) themselves.
    auto values = [&](const Array& a) {
        const int unit = typeBytes[a.type];
        QByteArray bytes = a.inEntry ? QByteArray(a.field, int(a.count * unit)) : QByteArray();
        if (!a.inEntry && file.seek(qint64(a.at)))
            bytes = file.read(qint64(a.count * unit));
        QVector<quint64> out;
        if (unit != 2 && unit != 4 && unit != 8)
            return out;
        out.reserve(int(bytes.size() / unit));
        for (int i = 0; i + unit <= bytes.size(); i += unit)
            out.append(number(bytes.constData() + i, unit));
        return out;
    };
    if (offsets.type && counts.type) {
        const QVector<quint64> starts = values(offsets), lengths = values(counts);
        for (int i = 0; i < std::min(starts.size(), lengths.size()); ++i)
            if (starts[i] > size || size - starts[i] < lengths[i])
                return TiffShape::CutShort;
    }
    return TiffShape::Whole;
}

} // namespace

int Image::loadImage(const QString& path, bool autoExposure)
{
    reset();
    // A FIFO named like a chart image would block the first read for ever.
    QFile file;
    QString why;
    if (!vx_platform::openRegularFile(path, file, &why)) {
        _loadError = QLatin1String(why == QLatin1String(vx_platform::cNotARegularFile) ? ImageLoadError::kNotRegularFile
                                   : !QFileInfo::exists(path)                      ? ImageLoadError::kMissing
                                                                                   : ImageLoadError::kCannotOpen);
        return eCannotRead;
    }
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? path : path.mid(dot + 1)).toLower();
    static const QStringList listed =
        QStringLiteral("aix ase bmp jpg jpeg png tif tiff").split(QLatin1Char(' '));

    int result = eLoadFailed;
    const QByteArray head = file.read(16);
    // A format this program does not read is refused by its content, whatever its name: Qt's
    // reader would take a GIF under an image's name, the raw decoder would only fail on it.
    if (head.size() >= 10 && vx_isImageFormatNotRead(head)) {
        _loadError = QLatin1String(ImageLoadError::kFormatNotRead);
        return eCannotRead;
    }
    if (listed.contains(extension)) {
        if (head.size() < 10) {
            _loadError = QLatin1String(head.isEmpty() ? ImageLoadError::kEmpty : ImageLoadError::kTruncated);
            return eCannotRead;
        }
        const bool tiffName = extension.startsWith(QLatin1String("tif"));
        if (head.startsWith("II") || head.startsWith("MM")) {
            TIFF* tif = openTiff(file, path);
            if (tif && loadTiffImage(tif, kExtentGoal, &path)) {
                result = eLoaded;
            } else if (!isCancelRequested()) {
                // A file cut short is that, whatever part of it libtiff or the reader missed.
                const TiffShape shape = tiffShape(file);
                if (shape != TiffShape::Whole)
                    _loadError = QLatin1String(shape == TiffShape::NotTiff ? ImageLoadError::kNotTiff
                                                                          : ImageLoadError::kTruncated);
                else if (_loadError.isEmpty())
                    _loadError = QLatin1String(ImageLoadError::kDamaged);
            }
        } else if (head.mid(6, 4) == "JFIF" || head.mid(6, 4) == "Exif") {
            if (loadOtherImage(file)) {
                char* profile = nullptr;
                unsigned int size = 0;
                if (loadICCProfileFromJPEG(path, &size, &profile, &_exifInfo, &_make, &_model)) {
                    delete[] _iccProfile;
                    _iccProfile = profile;
                    _iccProfileSize = size;
                }
                result = eLoaded;
            }
        } else if (loadOtherImage(file)) {
            result = eLoaded;
        } else if (tiffName && !isCancelRequested() && _loadError != QLatin1String(ImageLoadError::kTruncated)) {
            // Bytes Qt cannot read either, under a TIFF's name.
            _loadError = QLatin1String(ImageLoadError::kNotTiff);
        }
    } else if (vx_isPng(head)) {
        // A PNG under a raw file's name: the raw decoder would only say that it cannot read it.
        _loadError = QLatin1String(ImageLoadError::kFormatNotRead);
        return eCannotRead;
    } else {
        file.close();
        qCDebug(vxImageload, "QImage: name '%s'", path.left(std::max(0, path.size() - 4)).toUtf8().constData());
        result = loadRawImage(path);
    }
    // Every image but a camera raw file can be brought up to the top of its scale: a PNG or JPEG
    // as a TIFF of the same bits, its samples scaled as they are encoded, the exposure told then
    // measured through the profile.
    _autoExposable = result == eLoaded && !_isRaw;
    if (_autoExposable && autoExposure)
        _rawImage.autoExposure(false);
    trimNames();
    // A cancelled load is no failure to report.
    if (result == eLoaded || isCancelRequested())
        _loadError.clear();
    else if (_loadError.isEmpty())
        _loadError = QLatin1String(ImageLoadError::kNotImage);
    return result;
}

bool Image::setAutoExposed(bool on)
{
    if (!_autoExposable)
        return false;
    const bool exposed = _rawImage.autoExposureFactor() != 1.0;
    if (on == exposed)
        return false;
    if (on ? !_rawImage.autoExposure(false) || _rawImage.autoExposureFactor() == 1.0 : !_rawImage.undoAutoExposure())
        return false;
    createPixmapFromRawImage();
    return true;
}

void Image::trimNames()
{
    auto chopBlanks = [](QString& s) {
        int n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
            --n;
        s.truncate(n);
    };
    chopBlanks(_make);
    chopBlanks(_model);
    if (!_make.isEmpty() && _model.startsWith(_make)) {
        int i = _make.size();
        while (i < _model.size() && _model.at(i) == QLatin1Char(' '))
            ++i;
        _model = _model.mid(i);
    }
}

bool Image::loadOtherImage(QFile& file)
{
    if (!file.seek(0)) {
        _loadError = QLatin1String(ImageLoadError::kCannotOpen);
        return false;
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    // Asked before reading: afterwards the content is behind the device's position.
    const QByteArray format = reader.format();
    // A file names its size before it is decoded; an unknown or oversized one is refused before
    // any pixel memory is taken.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxQtPixels) {
        qCDebug(vxImageload, "Image::loadImage(): image not loaded!");
        if (size.isValid() && !size.isEmpty())
            _loadError = QLatin1String(ImageLoadError::kTooLarge);
        return false;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        qCDebug(vxImageload, "Image::loadImage(): image not loaded!");
        // A file whose header Qt read is damaged or cut short; anything else it did not know.
        _loadError = QLatin1String(ImageLoadError::kDamaged);
        return false;
    }
    // Qt's JPEG and BMP readers fill what a file cut short lacks with grey and say nothing.
    if ((format == "jpeg" && !vx_jpegReachesEnd(file)) || (format == "bmp" && !vx_bmpPixelsFit(file))) {
        qCDebug(vxImageload, "Image::loadImage(): the %s file ends before its data", format.constData());
        _loadError = QLatin1String(ImageLoadError::kTruncated);
        return false;
    }

    // Grey images, and indexed ones whose table is grey, become one channel of grey values;
    // every other image becomes 8-bit RGB (16-bit and alpha formats included).
    bool grey = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
    if (!grey && image.colorCount() > 0) {
        const QVector<QRgb> table = image.colorTable();
        grey = std::all_of(table.begin(), table.end(),
                           [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
    }
    image = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull()) {
        qCDebug(vxImageload, "Image::loadImage(): wrong image depth!");
        _loadError = QLatin1String(ImageLoadError::kNoMemory);
        return false;
    }

    const uint32_t w = uint32_t(image.width());
    const uint32_t h = uint32_t(image.height());
    const uint16_t channels = grey ? 1 : 3;
    _rawImageType = grey ? eModelGrey : eModelRGB;
    _rawImage.setup(w, h, channels, 8, nullptr, nullptr, nullptr, w, h);
    if (_rawImage.type() == 0) {
        _loadError = QLatin1String(ImageLoadError::kNoMemory);
        return false;
    }
    for (uint32_t y = 0; y < h; ++y) {
        std::memcpy(_rawImage.scanLine8(y), image.constScanLine(int(y)), size_t(w) * channels);
        if (reportAndCheckCancel((y + 1) * _loadProgressEnd / h))
            return false;
    }
    return true;
}
