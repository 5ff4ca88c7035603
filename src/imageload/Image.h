#pragma once
// One loaded chart image as the rest of the program holds it: the pixel buffer, two 8-bit
// previews, camera names, the embedded ICC profile, a Capture One transfer function, the shot's
// EXIF facts and a colour model code, plus the hooks through which a background load reports
// progress and asks whether to cancel.
//
// A value type: copies never carry the hooks, and share the pixel samples only until either image
// writes them (RawImage); assignment and swap leave each image its own hooks, so a loader's image
// can be swapped into the job's without taking the loader's callbacks along. One thread uses an
// image at a time.
//
// The previews are QImages rendered on the loading thread; pixmaps are made from them on demand
// by chartPixmap() and chartPixmapPretty(), which belong to the GUI thread.

#include "ExifInfo.h"
#include "RawImage.h"
#include "TransferFunction.h"

#include <QImage>
#include <QPixmap>
#include <QString>

class QFile;
class QSize;
typedef struct tiff TIFF;

// The reasons of a failed load that this program words itself (Image::loadError()); translated
// under the context "Image" where they are shown.
namespace ImageLoadError {
constexpr const char* kMissing = QT_TRANSLATE_NOOP("Image", "the file does not exist");
constexpr const char* kNotRegularFile = QT_TRANSLATE_NOOP("Image", "not a regular file");
constexpr const char* kCannotOpen = QT_TRANSLATE_NOOP("Image", "the file cannot be opened");
constexpr const char* kEmpty = QT_TRANSLATE_NOOP("Image", "the file is empty");
constexpr const char* kTruncated = QT_TRANSLATE_NOOP("Image", "truncated");
constexpr const char* kNotTiff = QT_TRANSLATE_NOOP("Image", "not a TIFF");
constexpr const char* kDamaged = QT_TRANSLATE_NOOP("Image", "damaged");
constexpr const char* kLayout = QT_TRANSLATE_NOOP("Image", "a layout not supported");
constexpr const char* kTooLarge = QT_TRANSLATE_NOOP("Image", "too large");
constexpr const char* kNoMemory = QT_TRANSLATE_NOOP("Image", "not enough memory");
constexpr const char* kNotImage = QT_TRANSLATE_NOOP("Image", "not an image this program reads");
constexpr const char* kFormatNotRead = QT_TRANSLATE_NOOP("Image", "this file format is not read");
constexpr const char* kNoChartData = QT_TRANSLATE_NOOP("Image", "no chart data that can be drawn");
constexpr const char* kWorkingFolder = QT_TRANSLATE_NOOP("Image", "the working folder cannot be written");
} // namespace ImageLoadError

class Image
{
public:
    // Colour model codes of the pixel data (rawImageType()).
    enum ColorModel {
        eModelNone = 0,
        eModelRGB = 1,
        eModelCMYK = 2,
        eModelLab = 3,
        eModelFloat = 4,
        eModelOther = 5,
        eModelGrey = 6
    };
    // Results of loadImage: only eLoaded counts as success.
    enum LoadResult { eCannotRead = 0, eLoadFailed = 1, eLoaded = 2 };

    using CancelQuery = bool (*)(void*);
    using ProgressReport = void (*)(void*, double);

    // Longer side the TIFF and raw readers reduce towards by a whole factor.
    static constexpr int kExtentGoal = 2000;
    // Images read through Qt above this many pixels, or of unknown size, are refused.
    static constexpr qint64 kMaxQtPixels = 100000000;
    // Make and model texts are cut to this many bytes when read: EXIF strings are short (a
    // camera's names fit in a few dozen bytes), and the camera name, the film-curve file and the
    // profile name are made from them.
    static constexpr int kMaxCameraTextBytes = 255;

    Image();
    Image(const Image& other);
    Image& operator=(Image other);
    ~Image();
    void swap(Image& other) noexcept;

    // --- loading ---
    // Chooses the reader by extension and content ("aix ase bmp jpg jpeg png tif tiff"; any other
    // extension is a camera raw file, unless its content is a PNG). eCannotRead, at once, when
    // path names something other than a regular file (a FIFO, a device) or a file that cannot be
    // opened, when a listed extension names a file of fewer than 10 bytes, for a PNG under a raw
    // file's name, and for an image of a format this program does not read (GIF, WebP and the
    // others of vx_isImageFormatNotRead) under any name. A JPEG or BMP that ends
    // before its data fails as "truncated". autoExposure scales a loaded image (not a camera raw
    // file) so that its brightest sample reaches full scale.
    int loadImage(const QString& path, bool autoExposure);
    // Why the last loadImage failed, for the user: a short English phrase ("truncated", "not a
    // TIFF", "a layout not supported", "not a regular file", the raw decoder's words); those this
    // program words are translated under the context "Image" where they are shown. Empty after a
    // load that succeeded or was cancelled.
    const QString& loadError() const { return _loadError; }
    // libtiff's handle on a file already opened (openRegularFile), read from its start, so that
    // libtiff reads the file that was checked rather than whatever the name stands for by then.
    // The handle has a descriptor of its own, which TIFFClose closes; null when libtiff refuses
    // the file. name is what libtiff's messages call it.
    static TIFF* openTiff(const QFile& file, const QString& name);
    // Reads an open TIFF, reduced by floor(longer side / extentGoal) (at least 1), and closes it;
    // path (optional) is where its EXIF directory is read from.
    bool loadTiffImage(TIFF* tif, int extentGoal, const QString* path);
    // Reads a file through Qt's image reader into 8-bit grey or RGB, never reduced.
    // file is open; it is read from its start.
    bool loadOtherImage(QFile& file);
    // Make and model from a TIFF's tags, trimmed as loadImage does; both empty for other files.
    void getUniqueModel(const QString& path);
    // For a TIFF with BitsPerSample 8 or 16 and a TransferFunction tag: a new transfer function
    // (the caller deletes it), else null. Fills make, model (untrimmed) and size when given.
    static TransferFunction* createTransferFunction(const QString& path, QString* make,
                                                    QString* model, QSize* size);

    // --- embedded profile and EXIF readers; they never read outside the file or buffer ---
    // Joins the ICC_PROFILE chunks of a JPEG (true when complete: *profile is a new[] array of
    // *profileSize bytes owned by the caller) and reads its APP1 EXIF data into exif, make and
    // model (filled as found, whatever the result).
    static bool loadICCProfileFromJPEG(const QString& path, unsigned int* profileSize, char** profile,
                                       ExifInfo* exif, QString* make, QString* model);
    // Make, model and the EXIF directory of a TIFF structure in memory (either text may be null).
    static bool loadExifFromTiffBuffer(ExifInfo* exif, const unsigned char* buffer,
                                       unsigned long length, QString* make, QString* model);
    static bool loadExifFromIfdBuffer(ExifInfo* exif, const unsigned char* buffer,
                                      unsigned long offset, unsigned long length, bool bigEndian);
    static bool loadExifFromTiffFile(ExifInfo* exif, QFile* file, unsigned long offset, bool bigEndian);
    // The Latin-1 text up to its NUL or its length, whichever comes first.
    static bool getStringFromTiffBuf(const unsigned char* text, unsigned int length, QString* result);
    // count numerator/denominator pairs in the given byte order; the buffer must hold 8 * count bytes.
    static bool getRationalFromTiffBuf(const unsigned char* buffer, bool bigEndian, unsigned int count,
                                       ExifInfo::Rational* result);
    static bool getSRationalFromTiffBuf(const unsigned char* buffer, bool bigEndian,
                                        unsigned int count, ExifInfo::Rational* result);
    static bool getRationalFromTiffFile(QFile* file, qint64 offset, bool bigEndian, unsigned int count,
                                        ExifInfo::Rational* result);
    static bool getSRationalFromTiffFile(QFile* file, qint64 offset, bool bigEndian,
                                         unsigned int count, ExifInfo::Rational* result);

    // Brings the pixel buffer up to the top of its scale (on), as a load with autoExposure does,
    // or back to the samples as loaded, and renders the previews anew; true when the samples
    // changed. Camera raw data and a chart drawn from a profile's chart data keep their exposure.
    bool setAutoExposed(bool on);
    void keepExposure() { _autoExposable = false; }

    // --- previews ---
    // Renders the plain preview and, for raw-decoded 16-bit data, the stretched one, reporting
    // per row; a cancel leaves both previews as they were. False when cancelled or when no memory
    // is left for a preview.
    bool createPixmapFromRawImage();
    // Maps raw values (0..1) of the first count channels through the stretched preview's
    // mapping. False for a count above 3 or the channel count, a null array, or no mapping.
    bool convertToPrettyColor(double* values, int count) const;

    // --- hooks of a background load ---
    void setLoadHooks(CancelQuery isCancelRequested, ProgressReport progress, void* context);
    void setProgressEnds(double loadEnd, double previewEnd);
    double loadProgressEnd() const { return _loadProgressEnd; }
    double previewProgressEnd() const { return _previewProgressEnd; }
    bool hasLoadHooks() const { return _isCancelReqCB || _progressCB || _callbackObj; }
    // The progress hook with value (nothing without one); the cancel hook's answer (false
    // without one); and the two in that order, as every reader reports.
    void reportProgress(double value) const;
    bool isCancelRequested() const;
    bool reportAndCheckCancel(double value) const;

    // --- what the job reads ---
    const QString& cameraMake() const { return _make; }
    const QString& cameraModel() const { return _model; }
    const QString& uniqueModel() const { return _uniqueModel; }
    QSize imageSize() const;
    QSize imageOrgSize() const;
    bool isRawImage() const { return _isRaw; }
    // A Capture One TIFF carries its film curve in a TransferFunction tag.
    bool isC1Image() const { return _transferFunction.count() > 0; }
    const TransferFunction& transferFunction() const { return _transferFunction; }
    const ExifInfo& exifInfo() const { return _exifInfo; }
    const QImage& chartPreview() const { return _preview; }
    const QImage& chartPreviewPretty() const { return _prettyPreview; }
    QPixmap chartPixmap() const;
    QPixmap chartPixmapPretty() const;
    const RawImage& rawChartImage() const { return _rawImage; }
    RawImage& rawChartImage() { return _rawImage; }
    int rawImageType() const { return _rawImageType; }
    unsigned int iccProfileSize() const { return _iccProfileSize; }
    const char* iccProfile() const { return _iccProfile; }
    // Replaces the embedded profile by a copy of the bytes (null or 0 bytes: none).
    void setIccProfile(const char* bytes, unsigned int size);

private:
    void reset();
    void resetPrettyMapping();
    void trimNames();
    // The camera raw reader; fills the pixel buffer, EXIF facts and names.
    int loadRawImage(const QString& path);

    QImage _preview;
    QImage _prettyPreview;
    bool _prettyMappingValid = false;
    int _prettyBlack[3];
    int _prettyWhite[3];
    double _prettyScale[3];
    double _prettyExponent = 1.0;
    RawImage _rawImage;
    QString _make;
    QString _model;
    QString _uniqueModel;
    bool _isRaw = false;
    bool _autoExposable = false;
    unsigned int _iccProfileSize = 0;
    char* _iccProfile = nullptr;
    TransferFunction _transferFunction;
    ExifInfo _exifInfo;
    double _loadProgressEnd = 1.0;
    double _previewProgressEnd = 1.0;
    int _rawImageType = eModelNone;
    QString _loadError;
    CancelQuery _isCancelReqCB = nullptr;
    ProgressReport _progressCB = nullptr;
    void* _callbackObj = nullptr;
};
