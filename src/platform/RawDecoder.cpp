#include "RawDecoder.h"

#include <libraw/libraw.h>

#include <atomic>
#include <chrono>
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

struct ProcessedImageFree
{
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};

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

    int status = lr->open_file(path);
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
