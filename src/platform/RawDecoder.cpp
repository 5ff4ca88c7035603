#include "RawDecoder.h"

#include <libraw/libraw.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// One decode at a time in the process.
std::timed_mutex gDecodeLock;

// The running decode, for requestCancel from other threads.
std::mutex gRunningLock;
vx_RawDecoder* gRunning = nullptr;
const void* gRunningOwner = nullptr;

// Stage values: how far the whole decode has come when LibRaw enters a stage.
double stageValue(int stage, int iteration, int expected)
{
    switch (stage) {
    case LIBRAW_PROGRESS_LOAD_RAW:
        return expected > 0 ? 0.05 * iteration / expected : 0.0;
    case LIBRAW_PROGRESS_RAW2_IMAGE:
        return 0.06;
    case LIBRAW_PROGRESS_REMOVE_ZEROES:
        return 0.07;
    case LIBRAW_PROGRESS_BAD_PIXELS:
    case LIBRAW_PROGRESS_DARK_FRAME:
        return 0.08;
    case LIBRAW_PROGRESS_FOVEON_INTERPOLATE:
    case LIBRAW_PROGRESS_SCALE_COLORS:
        return 0.09;
    case LIBRAW_PROGRESS_PRE_INTERPOLATE:
        return 0.10;
    case LIBRAW_PROGRESS_INTERPOLATE:
        return expected > 0 ? 0.10 + 0.80 * iteration / expected : 0.10;
    case LIBRAW_PROGRESS_MIX_GREEN:
    case LIBRAW_PROGRESS_MEDIAN_FILTER:
    case LIBRAW_PROGRESS_HIGHLIGHTS:
    case LIBRAW_PROGRESS_FUJI_ROTATE:
        return 0.90;
    case LIBRAW_PROGRESS_FLIP:
    case LIBRAW_PROGRESS_APPLY_PROFILE:
    case LIBRAW_PROGRESS_CONVERT_RGB:
    case LIBRAW_PROGRESS_STRETCH:
        return 0.92;
    default:
        return 0.0;
    }
}

// How long the probe may take. It reads a file's structure, not its pixels: well under a second
// even for large raw files on slow disks; a parser caught in a loop is stopped here.
constexpr int kProbeTimeLimitMs = 20000;

// The probe program: VX_RAWPROBE when set (tests point it elsewhere), else the one beside the
// running program, else the one of the build tree (the test programs live in tests/bin).
QString probeProgram()
{
    const QByteArray chosen = qgetenv("VX_RAWPROBE");
    if (!chosen.isEmpty())
        return QFile::decodeName(chosen);
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/vx_rawprobe");
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(VX_RAWPROBE_BUILD_PATH);
}

struct ProcessedImageFree
{
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};

// Per channel of the processed image, where the processing put the shot's raw white level: LibRaw's
// own arithmetic on its own levels. The file's levels are those of the unpacked data (rawdata.color:
// the common black, each colour's own and the repeating pattern's entries, and the white level, one
// per channel where a DNG of more than one sample per pixel gives one per sample). That white level is
// where a raw converter clips; LibRaw's linear_max is not: it is where a maker's notes (or a DNG's
// LinearResponseLimit, or LibRaw's guess for Nikon) put the end of the sensor's linear response,
// a few per cent below the white level, and neither LibRaw's processing nor a converter clips there.
// The factor is the one scale_colors used, from the multipliers and the white-minus-black span it left
// behind after processing. scale_colors subtracts the black from the integer sample, multiplies it by
// that factor in float and truncates, then clips to 16 bits; the output curve of a linear 16-bit image
// is the identity. The Bayer mosaic's second green (LibRaw's colour 3) joins the first in the
// processed image's green channel, which so reaches white at the lower of the two.
std::vector<double> processedWhiteLevels(const libraw_data_t& d, int colors, int bits)
{
    const libraw_colordata_t& file = d.rawdata.color;
    const libraw_colordata_t& done = d.color;
    const unsigned filters = d.rawdata.iparams.filters;
    const bool bayer = filters > 1000;
    // The largest entry of the black pattern that falls on each colour's pixels.
    unsigned pattern[4] = {0, 0, 0, 0};
    const unsigned rows = file.cblack[4], columns = file.cblack[5];
    if (rows > 0 && columns > 0 && rows * columns <= LIBRAW_CBLACK_SIZE - 6) {
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned q = 0; q < columns; ++q) {
                const unsigned v = file.cblack[6 + r * columns + q];
                if (!bayer) {
                    for (unsigned& p : pattern)
                        p = std::max(p, v);
                    continue;
                }
                // The mosaic's colours repeat every 8 rows and 2 columns.
                for (unsigned y = r; y < r + 8 * rows; y += rows)
                    for (unsigned x = q; x < q + 2 * columns; x += columns) {
                        const unsigned c = filters >> ((((y << 1) & 14) | (x & 1)) << 1) & 3;
                        pattern[c] = std::max(pattern[c], v);
                    }
            }
    }
    int level[4];
    for (int c = 0; c < 4; ++c) {
        long white = long(file.maximum);
        if (!bayer && c < colors && file.dng_levels.dng_whitelevel[c] > 0 && d.rawdata.iparams.dng_version)
            white = long(file.dng_levels.dng_whitelevel[c]);
        const long black = long(file.black) + long(file.cblack[c]) + long(pattern[c]);
        const float scale = done.maximum > 0 && done.pre_mul[c] > 0.0f
                                ? float(double(done.pre_mul[c]) * 65535.0 / double(done.maximum))
                                : 1.0f;
        const int value = int(float(std::max(white - black, 0L)) * scale);
        level[c] = std::clamp(value, 0, 65535);
    }
    std::vector<double> levels(size_t(std::max(colors, 0)));
    for (int k = 0; k < colors; ++k) {
        int v = level[std::min(k, 3)];
        if (bayer && colors == 3 && k == 1)
            v = std::min(level[1], level[3]);
        levels[size_t(k)] = bits == 8 ? double(v >> 8) : double(v);
    }
    return levels;
}

// A linear DNG may give a white level per sample (a WhiteLevel of one value per sample, equal or
// not); a DNG converter scales each sample to its own white. LibRaw folds the ratios of the
// samples' spans (white minus black) into its channel multipliers, which the unit white balance
// here replaces, and leaves a maximum that lacks the black level, which its processing then takes
// off a second time: the samples came out neither at their own whites nor at the scale of a file
// of one white level (3 % too bright at black 512 of 16383), and the chart's exposure with them.
// The ratios go into the unit balance instead, and the maximum is the black level plus the widest
// span, as LibRaw has it for a file of one white level: the processed image is that file's. Called
// between opening and unpacking, where LibRaw has read the levels. Where LibRaw leaves the levels
// as they are (spans of 1 or less, or one more than 20 times another), so does this.
void scaleSamplesToTheirWhites(libraw_data_t& d)
{
    const int colors = d.idata.colors;
    if (!d.idata.dng_version || d.idata.filters != 0 || colors < 2 || colors > 4)
        return;
    const libraw_dng_levels_t& levels = d.color.dng_levels;
    double span[4] = {0.0, 0.0, 0.0, 0.0};
    for (int c = 0; c < colors; ++c)
        span[c] = double(levels.dng_whitelevel[c]) - double(levels.dng_black) - double(levels.dng_cblack[c]);
    const double narrowest = *std::min_element(span, span + colors), widest = *std::max_element(span, span + colors);
    if (!(narrowest > 1.0) || !(widest < 20.0 * narrowest))
        return;
    for (int c = 0; c < colors; ++c)
        d.params.user_mul[c] = float(widest / span[c]);
    d.color.maximum = unsigned(double(d.color.black) + widest);
}

// The as-shot neutral of the processed image's three channels (Facts::asShotNeutral). The unit
// white balance leaves each channel on the scale of the file's values (a linear DNG's samples each
// on their own white), on which a DNG's AsShotNeutral and the maker's multipliers are given.
std::vector<double> asShotNeutralOf(const libraw_data_t& d, int colors)
{
    if (colors != 3)
        return {};
    double neutral[3];
    for (int c = 0; c < 3; ++c) {
        const double multiplier = d.color.cam_mul[c];
        neutral[c] = d.idata.dng_version ? double(d.color.dng_levels.asshotneutral[c])
                                         : multiplier > 0.0 ? 1.0 / multiplier : 0.0;
        if (!(neutral[c] > 0.0) || !std::isfinite(neutral[c]))
            return {};
    }
    const double top = std::max({neutral[0], neutral[1], neutral[2]});
    return {neutral[0] / top, neutral[1] / top, neutral[2] / top};
}

} // namespace

struct vx_RawDecoder::State
{
    std::unique_ptr<LibRaw> raw;
    std::unique_ptr<libraw_processed_image_t, ProcessedImageFree> image;
    // Set by requestCancel: LibRaw's own flag stops its loaders, this one every later report
    // (its demosaicing reports per band of rows but never looks at LibRaw's flag).
    std::atomic<bool> stopRequested{false};
};

vx_RawDecoder::vx_RawDecoder(std::function<void(double)> progress, std::function<bool()> cancelled,
                             const void* owner)
    : _progress(std::move(progress)), _cancelledQuery(std::move(cancelled)), _owner(owner),
      _state(new State)
{
}

vx_RawDecoder::~vx_RawDecoder() = default;

bool vx_RawDecoder::report(double value)
{
    // Reports only move forward; every report is followed by a cancel query, and once the query
    // has answered yes the decode stays cancelled.
    if (value > _last) {
        _last = value;
        if (_progress)
            _progress(value);
    }
    if (!_cancelled && ((_cancelledQuery && _cancelledQuery()) || _state->stopRequested))
        _cancelled = true;
    return _cancelled;
}

int vx_RawDecoder::progressHandler(void* self, int stage, int iteration, int expected)
{
    auto* d = static_cast<vx_RawDecoder*>(self);
    const double value = stageValue(stage, iteration, expected);
    // The end of demosaicing is reported before any later stage.
    if (value > 0.90 && d->_last < 0.90 && d->report(0.90))
        return 1;
    return d->report(value) ? 1 : 0;
}

bool vx_RawDecoder::probe(const char* path)
{
    const QString program = probeProgram();
    if (!QFileInfo(program).isExecutable()) {
        _message = "the raw decoder's probe program is missing (" + QFile::encodeName(program).toStdString() + ")";
        return false;
    }
    // Started directly (no shell), the file as its only argument; its error output (LibRaw's or
    // the C library's words on a crash) goes to ours.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QFile::decodeName(path)}, QIODevice::ReadOnly);
    if (!process.waitForStarted(kProbeTimeLimitMs)) {
        _message = "the raw decoder's probe program could not be started (" + QFile::encodeName(program).toStdString() + ")";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    auto stop = [&process] {
        process.kill();
        process.waitForFinished(-1);
    };
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(20)) {
        if (report(0.0)) {
            stop();
            _message = "cancelled";
            return false;
        }
        if (clock.elapsed() > kProbeTimeLimitMs) {
            stop();
            _message = "the raw decoder took too long on this file";
            return false;
        }
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 1) {
        // LibRaw refused the file: its own words, as a decode in this process would give them.
        bool number = false;
        const int status = process.readAllStandardOutput().trimmed().toInt(&number);
        if (number && status < 0) {
            _message = libraw_strerror(status);
            return false;
        }
    }
    _message = "the raw decoder failed on this file";
    return false;
}

bool vx_RawDecoder::decode(const char* path)
{
    _state->image.reset();
    std::unique_lock<std::timed_mutex> lock(gDecodeLock, std::defer_lock);
    while (!lock.try_lock_for(std::chrono::milliseconds(20))) {
        if (_cancelledQuery && _cancelledQuery()) {
            _cancelled = true;
            _message = "cancelled while waiting for another raw decode";
            return false;
        }
    }

    std::unique_ptr<LibRaw> raw(new LibRaw(LIBRAW_OPTIONS_NONE));
    libraw_output_params_t& o = raw->imgdata.params;
    o.output_bps = 16;
    o.gamm[0] = 1.0;  // linear
    o.gamm[1] = 1.0;
    o.no_auto_bright = 1;
    o.output_color = 0;  // the camera's own colour space
    for (float& m : o.user_mul)
        m = 1.0f;
    o.use_camera_wb = 0;
    o.use_auto_wb = 0;
    o.adjust_maximum_thr = 0.0f;
    o.user_qual = 3;   // AHD
    o.user_flip = -1;  // the file's orientation
    raw->set_progress_handler(
        [](void* self, LibRaw_progress stage, int iteration, int expected) {
            return progressHandler(self, int(stage), iteration, expected);
        },
        this);
    {
        std::lock_guard<std::mutex> running(gRunningLock);
        _state->raw = std::move(raw);
        gRunning = this;
        gRunningOwner = _owner;
    }
    LibRaw* lr = _state->raw.get();
    auto unregister = [&] {
        std::lock_guard<std::mutex> running(gRunningLock);
        gRunning = nullptr;
        gRunningOwner = nullptr;
    };

    // LibRaw may crash on a broken file while it identifies it (glibc aborts the process on an
    // overflow in its parser). The probe opens the file in a process of its own first; only a file
    // it opened is opened here.
    if (!probe(path)) {
        unregister();
        return false;
    }
    int status = lr->open_file(path);
    if (status == LIBRAW_SUCCESS)
        scaleSamplesToTheirWhites(lr->imgdata);
    if (status == LIBRAW_SUCCESS && !report(0.0))
        status = lr->unpack();
    if (status == LIBRAW_SUCCESS && !report(0.05))
        status = lr->dcraw_process();
    if (status == LIBRAW_SUCCESS && !report(0.90) && !report(0.92)) {
        int error = 0;
        _state->image.reset(lr->dcraw_make_mem_image(&error));
        status = _state->image ? LIBRAW_SUCCESS : error;
    }
    unregister();

    if (status == LIBRAW_CANCELLED_BY_CALLBACK)
        _cancelled = true;
    if (_cancelled) {
        _state->image.reset();
        _message = "cancelled";
        return false;
    }
    if (status != LIBRAW_SUCCESS) {
        _state->image.reset();
        _message = libraw_strerror(status);
        return false;
    }
    const libraw_data_t& d = lr->imgdata;
    _facts.make = d.idata.make;
    _facts.model = d.idata.model;
    _facts.normalizedMake = d.idata.normalized_make;
    _facts.normalizedModel = d.idata.normalized_model;
    _facts.uniqueCameraModel = std::string(d.color.UniqueCameraModel,
                                           strnlen(d.color.UniqueCameraModel, sizeof d.color.UniqueCameraModel));
    _facts.shutter = d.other.shutter;
    _facts.aperture = d.other.aperture;
    _facts.isoSpeed = d.other.iso_speed;
    _facts.focalLength = d.other.focal_len;
    const libraw_processed_image_t* img = _state->image.get();
    if (img->type != LIBRAW_IMAGE_BITMAP || (img->bits != 8 && img->bits != 16) || img->colors < 1) {
        _state->image.reset();
        _message = "unexpected processed image";
        return false;
    }
    _facts.whiteLevels = processedWhiteLevels(d, img->colors, img->bits);
    _facts.asShotNeutral = asShotNeutralOf(d, img->colors);
    // LibRaw's working image is no longer needed once the processed image is made.
    lr->recycle();
    return true;
}

int vx_RawDecoder::width() const
{
    return _state->image ? _state->image->width : 0;
}

int vx_RawDecoder::height() const
{
    return _state->image ? _state->image->height : 0;
}

int vx_RawDecoder::colors() const
{
    return _state->image ? _state->image->colors : 0;
}

int vx_RawDecoder::bits() const
{
    return _state->image ? _state->image->bits : 0;
}

const uint16_t* vx_RawDecoder::row16(int y) const
{
    const libraw_processed_image_t* img = _state->image.get();
    return reinterpret_cast<const uint16_t*>(img->data) + size_t(y) * img->width * img->colors;
}

const uint8_t* vx_RawDecoder::row8(int y) const
{
    const libraw_processed_image_t* img = _state->image.get();
    return img->data + size_t(y) * img->width * img->colors;
}

void vx_RawDecoder::requestCancel(const void* owner)
{
    std::lock_guard<std::mutex> running(gRunningLock);
    if (gRunning && owner && gRunningOwner == owner) {
        gRunning->_state->stopRequested = true;
        gRunning->_state->raw->setCancelFlag();
    }
}
