// The TIFF reader of Image: strip by strip through libtiff, reduced while it reads.

#include "Image.h"
#include "vx_ImageloadLog.h"

#include "RegularFile.h"
#include "qmrk_ColorImageIF.h"

#include <QFile>
#include <QSize>

#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

// Strips larger than this are refused: no chart image needs one, and a damaged file could
// otherwise ask for any amount of memory before a byte is decoded.
constexpr tmsize_t kMaxStripBytes = tmsize_t(1) << 30;

// No codec of TIFF packs pixels tighter than about 1400:1 (LZW of a constant; deflate ~1000:1,
// JPEG less). A file whose pixels would exceed this many times its size, plus a small
// allowance, claims pixels it does not hold: a few hundred bytes of truncated JPEG would
// otherwise be "decoded" into a gigabyte of grey.
constexpr uint64_t kMaxExpansion = 2000;
constexpr uint64_t kExpansionAllowance = uint64_t(16) << 20;

struct TiffCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct TiffFree
{
    void operator()(void* p) const { _TIFFfree(p); }
};

// The file's layout as far as the reader uses it.
struct TiffLayout
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bps = 1;
    uint16_t spp = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t photometric = 0xffff;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint32_t rowsPerStrip = 0;
};

int colorModelOf(const TiffLayout& t)
{
    if (t.spp >= 31 && t.sampleFormat == SAMPLEFORMAT_IEEEFP)
        return Image::eModelFloat;
    switch (t.photometric) {
    case PHOTOMETRIC_MINISBLACK:
        return Image::eModelGrey;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE: // expanded to RGB
        return Image::eModelRGB;
    case PHOTOMETRIC_SEPARATED:
        return Image::eModelCMYK;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
        return Image::eModelLab;
    default:
        return Image::eModelOther;
    }
}

// Pixels 0, n, 2n, ... of a file row into a buffer row: the first `channels` samples of each,
// complemented from channel `invertFrom` on.
template <typename T>
void copyPixels(const unsigned char* src, unsigned char* dst, uint32_t pixels, uint32_t n,
                uint16_t spp, uint16_t channels, uint16_t invertFrom)
{
    const T* s = reinterpret_cast<const T*>(src);
    T* d = reinterpret_cast<T*>(dst);
    const size_t step = size_t(n) * spp;
    // Grey and RGB rows, the usual ones, with the channel count known to the compiler.
    if (invertFrom >= channels && (channels == 1 || channels == 3)) {
        if (channels == 1) {
            for (uint32_t x = 0; x < pixels; ++x, s += step)
                d[x] = s[0];
        } else {
            for (uint32_t x = 0; x < pixels; ++x, s += step, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        return;
    }
    for (uint32_t x = 0; x < pixels; ++x, s += step, d += channels) {
        for (uint16_t c = 0; c < channels; ++c)
            d[c] = c >= invertFrom ? T(~s[c]) : s[c];
    }
}

void copyFloats(const unsigned char* src, unsigned char* dst, uint32_t pixels, uint32_t n,
                uint16_t spp, uint16_t channels)
{
    const size_t step = size_t(n) * spp * sizeof(float);
    for (uint32_t x = 0; x < pixels; ++x, src += step, dst += channels * sizeof(float))
        std::memcpy(dst, src, channels * sizeof(float));
}

// Palette indices to 8-bit RGB through the colour map, as pal2rgb does: 16-bit maps are scaled
// by 255 / 65535, maps that only use 0..255 are taken as they are.
void copyPalette(const unsigned char* src, unsigned char* dst, uint32_t pixels, uint32_t n,
                 const uint16_t* const map[3], bool map16)
{
    for (uint32_t x = 0; x < pixels; ++x, src += n, dst += 3) {
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = map[c][*src];
            dst[c] = static_cast<unsigned char>(map16 ? v * 255 / 65535 : v);
        }
    }
}

// The strips of a file: whether their bytes lie inside it, and single rows of uncompressed ones
// read where they lie, delivered as libtiff's own strip read delivers them (bits reversed for
// FillOrder 2, samples swapped into the machine's byte order).
struct RowSource
{
    TIFF* tif;
    uint64_t rowBytes;
    uint64_t fileSize;
    bool reverseBits = false;
    uint16_t swabBits = 8;  // the size of the samples to swap; 8: none

    bool inFile(uint32_t s, uint64_t bytes) const
    {
        const uint64_t offset = TIFFGetStrileOffset(tif, s);
        return offset <= fileSize && bytes <= fileSize - offset;
    }
    // The bytes of the `rows` rows of uncompressed strip s, or -1 when the strip or the file
    // holds fewer.
    tmsize_t stripBytes(uint32_t s, uint32_t rows) const
    {
        const uint64_t need = rows * rowBytes;
        return TIFFGetStrileByteCount(tif, s) >= need && inFile(s, need) ? tmsize_t(need) : -1;
    }
    // The byte count of packed strip s, or -1 when it is 0 or reaches past the end of the file.
    tmsize_t packedStripBytes(uint32_t s) const
    {
        const uint64_t count = TIFFGetStrileByteCount(tif, s);
        return count > 0 && inFile(s, count) ? tmsize_t(count) : -1;
    }
    // Row r of uncompressed strip s into out (rowBytes long).
    bool readRow(uint32_t s, uint32_t r, unsigned char* out) const
    {
        const uint64_t at = TIFFGetStrileOffset(tif, s) + r * rowBytes;
        thandle_t handle = TIFFClientdata(tif);
        if (TIFFGetSeekProc(tif)(handle, toff_t(at), SEEK_SET) != at
            || TIFFGetReadProc(tif)(handle, out, tmsize_t(rowBytes)) != tmsize_t(rowBytes))
            return false;
        if (reverseBits)
            TIFFReverseBits(out, tmsize_t(rowBytes));
        if (swabBits == 16)
            TIFFSwabArrayOfShort(reinterpret_cast<uint16_t*>(out), tmsize_t(rowBytes / 2));
        else if (swabBits == 32)
            TIFFSwabArrayOfLong(reinterpret_cast<uint32_t*>(out), tmsize_t(rowBytes / 4));
        return true;
    }
};

// A text tag (make or model) up to its NUL, at most Image::kMaxCameraTextBytes bytes of it.
QString tiffText(TIFF* tif, ttag_t tag)
{
    char* text = nullptr;
    if (TIFFGetField(tif, tag, &text) == 1 && text)
        return QString::fromUtf8(text, int(strnlen(text, Image::kMaxCameraTextBytes)));
    return QString();
}

// A transfer function of 2^bps entries per table from the TransferFunction tag (8 and 16 bits).
bool readTransferFunction(TIFF* tif, uint16_t bps, uint16_t spp, TransferFunction* out)
{
    if (bps != 8 && bps != 16)
        return false;
    const uint16_t* t[3] = {nullptr, nullptr, nullptr};
    if (TIFFGetField(tif, TIFFTAG_TRANSFERFUNCTION, &t[0], &t[1], &t[2]) != 1 || !t[0])
        return false;
    // libtiff holds one table for a single colour channel and three otherwise.
    uint16_t extra = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    const bool three = int(spp) - int(extra) > 1 && t[1] && t[2];
    *out = TransferFunction(1 << bps, t[0], three ? t[1] : nullptr, three ? t[2] : nullptr);
    return true;
}

} // namespace

TIFF* Image::openTiff(const QFile& file, const QString& name)
{
    // A descriptor of its own: the QFile closes its one, TIFFClose this one. Both share the
    // offset, which libtiff moves as it reads, so it starts from the file's first byte.
    const int fd = fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return nullptr;
    }
    // Read, not mapped ("m"): mapping costs a page fault per 4 KB read and counts the whole
    // file's pages as the process's memory.
    TIFF* tif = TIFFFdOpen(fd, QFile::encodeName(name).constData(), "rm");
    if (!tif)
        close(fd);
    return tif;
}

bool Image::loadTiffImage(TIFF* handle, int extentGoal, const QString* path)
{
    std::unique_ptr<TIFF, TiffCloser> tif(handle);
    if (!tif)
        return false;

    TiffLayout t;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &t.height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &t.bps);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &t.spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &t.sampleFormat);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &t.photometric);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &t.planar);

    if (t.planar != PLANARCONFIG_CONTIG) {
        qCDebug(vxImageload, "Planes: not contiguous, bad.");
        _loadError = QLatin1String(ImageLoadError::kLayout);
        return false;
    }
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
    const uint32_t strips = TIFFNumberOfStrips(tif.get());

    // JPEG strips decode through libtiff's codec; YCbCr comes out as RGB.
    if (t.compression == COMPRESSION_JPEG && t.photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(tif.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        t.photometric = PHOTOMETRIC_RGB;
    }
    const bool palette = t.photometric == PHOTOMETRIC_PALETTE;
    const bool isFloat = t.sampleFormat == SAMPLEFORMAT_IEEEFP;

    // Samples the buffer can hold as they are: 8 or 16-bit integers, 32-bit floats; palette
    // indices of 8 bits.
    const bool depthOk = isFloat ? t.bps == 32 : (t.bps == 8 || t.bps == 16);
    if (!depthOk || (palette && (t.bps != 8 || t.spp != 1)) || t.width == 0 || t.height == 0
        || t.spp == 0 || t.rowsPerStrip == 0 || strips == 0) {
        qCDebug(vxImageload, "Image::loadTiffImage(): %u bits per sample (format %u, %u samples) not supported",
               unsigned(t.bps), unsigned(t.sampleFormat), unsigned(t.spp));
        _loadError = QLatin1String(ImageLoadError::kLayout);
        return false;
    }
    const uint16_t* map[3] = {nullptr, nullptr, nullptr};
    bool map16 = false;
    if (palette) {
        if (TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]) != 1 || !map[0]
            || !map[1] || !map[2]) {
            _loadError = QLatin1String(ImageLoadError::kDamaged);
            return false;
        }
        for (int c = 0; c < 3 && !map16; ++c)
            for (int i = 0; i < 256 && !map16; ++i)
                map16 = map[c][i] >= 256;
    }

    // Reduction by a whole factor towards the extent goal.
    uint32_t n = 1;
    const uint32_t longer = std::max(t.width, t.height);
    if (extentGoal >= 1 && longer > uint32_t(extentGoal))
        n = longer / uint32_t(extentGoal);
    const uint32_t outWidth = t.width / n;
    const uint32_t outHeight = t.height / n;

    const uint64_t rowBytes = (uint64_t(t.width) * t.spp * t.bps + 7) / 8;
    struct stat st;
    const uint64_t fileSize = fstat(TIFFFileno(tif.get()), &st) == 0 ? uint64_t(st.st_size) : 0;
    if (rowBytes * t.height > kMaxExpansion * fileSize + kExpansionAllowance) {
        qCDebug(vxImageload, "Image::loadTiffImage(): %llu bytes of pixels claimed by a file of %llu bytes",
               (unsigned long long)(rowBytes * t.height), (unsigned long long)fileSize);
        _loadError = QLatin1String(ImageLoadError::kDamaged);
        return false;
    }
    const tmsize_t stripSize = TIFFStripSize(tif.get());
    if (stripSize <= 0 || stripSize > kMaxStripBytes) {
        qCDebug(vxImageload, "allocation of strip memory failed (%lld bytes)\n", (long long)stripSize);
        _loadError = QLatin1String(ImageLoadError::kLayout);
        return false;
    }

    // Uncompressed rows are read one by one where they lie in the file, and only the rows the
    // reduction keeps; other strips are decoded whole, and only those that hold a kept row.
    const bool rowReads = t.compression == COMPRESSION_NONE && !TIFFIsTiled(tif.get())
                          && uint64_t(TIFFScanlineSize64(tif.get())) == rowBytes;
    const tmsize_t bufferSize = rowReads ? tmsize_t(rowBytes) : stripSize;
    std::unique_ptr<unsigned char, TiffFree> strip(static_cast<unsigned char*>(_TIFFmalloc(bufferSize)));
    if (!strip) {
        qCDebug(vxImageload, "allocation of strip memory failed (%lld bytes)\n", (long long)bufferSize);
        _loadError = QLatin1String(ImageLoadError::kNoMemory);
        return false;
    }
    RowSource source{tif.get(), rowBytes, fileSize};
    if (rowReads) {
        uint16_t fillOrder = FILLORDER_MSB2LSB;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_FILLORDER, &fillOrder);
        source.reverseBits = fillOrder == FILLORDER_LSB2MSB;
        source.swabBits = TIFFIsByteSwapped(tif.get()) ? t.bps : 8;
    }

    const uint16_t channels = palette ? 3 : (t.photometric == PHOTOMETRIC_RGB && t.spp > 3) ? 3 : t.spp;
    const uint16_t invertFrom =
        (t.photometric == PHOTOMETRIC_SEPARATED && t.spp > 4 && !isFloat) ? 4 : channels;
    const uint16_t bufferBits = palette ? 8 : t.bps;
    _rawImage.setup(outWidth, outHeight, channels, bufferBits, nullptr, nullptr, nullptr, t.width, t.height);
    _rawImageType = colorModelOf(t);
    if (_rawImage.type() == 0) {
        _loadError = QLatin1String(ImageLoadError::kNoMemory);
        return false;
    }
    const bool wholeRows = n == 1 && channels == t.spp && invertFrom == channels && !palette;

    // TIFF's CIELAB encoding (signed a*, b*) becomes the ICC encoding row by row.
    const bool cieLab = t.photometric == PHOTOMETRIC_CIELAB && !isFloat;

    // Row `row` of the file is kept as row row / n of the buffer.
    auto kept = [&](uint64_t row) { return row % n == 0 && row / n < outHeight; };

    uint32_t row = 0;    // global row of the file
    bool cancelled = false;
    for (uint32_t s = 0; s < strips && row < t.height && !cancelled; ++s) {
        const uint32_t rows = uint32_t(std::min<uint64_t>(t.rowsPerStrip, t.height - row));
        const uint64_t firstKept = (uint64_t(row) + n - 1) / n * n;
        const bool holdsKept = firstKept < uint64_t(row) + rows && kept(firstKept);
        // A strip that holds fewer rows than it should ends the load: a short file, not a
        // picture with a black end.
        const tmsize_t got = rowReads ? source.stripBytes(s, rows)
                             : holdsKept ? TIFFReadEncodedStrip(tif.get(), s, strip.get(), stripSize)
                                         : source.packedStripBytes(s);
        if (got < 0 || (holdsKept && !rowReads && uint64_t(got) < rows * rowBytes)) {
            qCDebug(vxImageload, "Image::loadTiffImage(): strip %u holds %lld bytes, its rows need %llu", unsigned(s),
                   (long long)got, (unsigned long long)(rows * rowBytes));
            _transferFunction.clear();
            _loadError = QLatin1String(ImageLoadError::kDamaged);
            return false;
        }
        for (uint32_t r = 0; r < rows; ++r, ++row) {
            if (!kept(row))
                continue;
            unsigned char* dst = _rawImage.scanLine8(row / n);
            const unsigned char* src = strip.get() + r * rowBytes;
            if (rowReads) {
                // Rows the buffer takes as they are go straight into it.
                unsigned char* into = wholeRows ? dst : strip.get();
                if (!source.readRow(s, r, into)) {
                    qCDebug(vxImageload, "Image::loadTiffImage(): row %u of strip %u could not be read", unsigned(r), unsigned(s));
                    _transferFunction.clear();
                    _loadError = QLatin1String(ImageLoadError::kDamaged);
                    return false;
                }
                src = into;
            }
            if (wholeRows) {
                if (src != dst)
                    std::memcpy(dst, src, size_t(rowBytes));
            } else if (palette)
                copyPalette(src, dst, outWidth, n, map, map16);
            else if (isFloat)
                copyFloats(src, dst, outWidth, n, t.spp, channels);
            else if (t.bps == 16)
                copyPixels<uint16_t>(src, dst, outWidth, n, t.spp, channels, invertFrom);
            else
                copyPixels<uint8_t>(src, dst, outWidth, n, t.spp, channels, invertFrom);
            if (cieLab) {
                std::unique_ptr<qmrk_ColorImageIF> view(qmrk_ColorImageIF::createColorImage(
                    dst, int(outWidth), 1, qmrk_ColorProfileIF::eColorSpace_Lab, bufferBits, channels, 0, false));
                if (view)
                    view->convertLab_CIE2ICC();
            }
        }
        cancelled = reportAndCheckCancel((s + 1) * _loadProgressEnd / strips);
    }
    if (cancelled) {
        _transferFunction.clear();
        return false;
    }

    uint32_t profileSize = 0;
    void* profile = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &profileSize, &profile) == 1 && profile)
        setIccProfile(static_cast<const char*>(profile), profileSize);
    if (!readTransferFunction(tif.get(), t.bps, t.spp, &_transferFunction))
        _transferFunction.clear();
    _make = tiffText(tif.get(), TIFFTAG_MAKE);
    _model = tiffText(tif.get(), TIFFTAG_MODEL);

    // The EXIF directory is read from the file itself (classic TIFF entries only).
    uint64_t exifOffset = 0;
    if (path && !TIFFIsBigTIFF(tif.get()) && TIFFGetField(tif.get(), TIFFTAG_EXIFIFD, &exifOffset) == 1
        && exifOffset > 0 && exifOffset <= UINT32_MAX) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly))
            loadExifFromTiffFile(&_exifInfo, &file, static_cast<unsigned long>(exifOffset),
                                 TIFFIsBigEndian(tif.get()) != 0);
    }
    return true;
}

namespace {

// libtiff handle of a file whose first two bytes are a TIFF byte-order mark; null otherwise.
std::unique_ptr<TIFF, TiffCloser> openIfTiff(const QString& path)
{
    QFile file;
    if (!vx_platform::openRegularFile(path, file))
        return nullptr;
    const QByteArray head = file.read(10);
    if (head.size() < 2 || !(head.startsWith("II") || head.startsWith("MM")))
        return nullptr;
    return std::unique_ptr<TIFF, TiffCloser>(Image::openTiff(file, path));
}

} // namespace

void Image::getUniqueModel(const QString& path)
{
    _make.clear();
    _model.clear();
    auto tif = openIfTiff(path);
    if (!tif)
        return;
    _make = tiffText(tif.get(), TIFFTAG_MAKE);
    _model = tiffText(tif.get(), TIFFTAG_MODEL);
    trimNames();
}

TransferFunction* Image::createTransferFunction(const QString& path, QString* make, QString* model,
                                                QSize* size)
{
    auto tif = openIfTiff(path);
    if (!tif)
        return nullptr;
    if (make)
        *make = tiffText(tif.get(), TIFFTAG_MAKE);
    if (model)
        *model = tiffText(tif.get(), TIFFTAG_MODEL);
    uint32_t w = 0, h = 0;
    if (size && TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) == 1
        && TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) == 1)
        *size = QSize(int(w), int(h));
    uint16_t bps = 0, spp = 1;
    if (TIFFGetField(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps) != 1)
        return nullptr;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    auto* tf = new TransferFunction;
    if (!readTransferFunction(tif.get(), bps, spp, tf)) {
        delete tf;
        return nullptr;
    }
    return tf;
}
