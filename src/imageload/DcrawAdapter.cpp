/*
 * Turns a dcraw-style call into a vx_RawDecoder decode and copies the decoded rows into a
 * RawImage. dcraw_initCallbacks stores the hooks first; dcraw_main, called later on the same
 * thread, checks the arguments, decodes, sets up the buffer, copies the rows and fills the EXIF
 * record last. Progress and cancel calls go through the registered function pointers, and
 * image_progressCallback and image_isCancelReqCallback pass them on to an Image's own hooks when
 * that Image is the callback object.
 */
#include "DcrawAdapter.h"
#include "vx_ImageloadLog.h"

#include "ExifInfo.h"
#include "Image.h"
#include "RawDecoder.h"
#include "RawImage.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Registration
{
    void* object = nullptr;
    void (*progress)(void*, double) = nullptr;
    bool (*isCancelRequested)(void*) = nullptr;
    double progressEnd = 1.0;
};

// Stays in force for later decodes on the thread until it is replaced, so the callback object must
// live that long.
thread_local Registration tRegistration;

// The options the decoder accepts: exactly dcraw's "-v -T -4 -o 0 -r 1 1 1 1", in any order.
bool parseOptions(int argc, char** argv, const char** file)
{
    if (argc < 2 || !argv)
        return false;
    // The last argument is the file, so no option's value may reach it: "-o 0" with nothing behind
    // it is refused.
    for (int i = 1; i < argc - 1; ++i) {
        const char* a = argv[i];
        if (!a)
            return false;
        if (!std::strcmp(a, "-v") || !std::strcmp(a, "-T") || !std::strcmp(a, "-4"))
            continue;
        if (!std::strcmp(a, "-o") && i + 1 < argc - 1 && !std::strcmp(argv[i + 1], "0")) {
            ++i;
            continue;
        }
        if (!std::strcmp(a, "-r") && i + 4 < argc - 1) {
            bool ones = true;
            for (int k = 1; k <= 4; ++k)
                ones = ones && !std::strcmp(argv[i + k], "1");
            if (ones) {
                i += 4;
                continue;
            }
        }
        return false;
    }
    *file = argv[argc - 1];
    // A leading '-' means the arguments end in an option and name no file.
    return *file && **file && **file != '-';
}

} // namespace

void dcraw_initCallbacks(void* callbackObject, void (*progress)(void*, double),
                         bool (*isCancelRequested)(void*), double progressEnd)
{
    tRegistration = Registration{callbackObject, progress, isCancelRequested, progressEnd};
}

void dcraw_requestCancel(const void* callbackObject)
{
    vx_RawDecoder::requestCancel(callbackObject);
}

void image_progressCallback(void* image, double value)
{
    if (image)
        static_cast<Image*>(image)->reportProgress(value);
}

bool image_isCancelReqCallback(void* image)
{
    return image && static_cast<Image*>(image)->isCancelRequested();
}

int dcraw_main(int argc, char** argv, RawImage* image, ExifInfo* exif, int extentGoal, std::string* message)
{
    auto failed = [message](const std::string& why) {
        if (message)
            *message = why;
        return 1;
    };
    const char* file = nullptr;
    if (!image || !parseOptions(argc, argv, &file)) {
        qCWarning(vxImageload, "dcraw: bad arguments");
        return failed("bad arguments");
    }
    // Copied once, so a callback that registers anew does not change the hooks of the running
    // decode.
    const Registration reg = tRegistration;
    auto progress = [&reg](double v) {
        if (reg.progress)
            reg.progress(reg.object, v);
    };
    auto cancelled = [&reg] { return reg.isCancelRequested && reg.isCancelRequested(reg.object); };

    vx_RawDecoder decoder(progress, cancelled, reg.object);
    if (!decoder.decode(file)) {
        qCDebug(vxImageload, "%s: %s", file, decoder.message().c_str());
        return failed(decoder.message());
    }

    // Output stage: the oriented image, reduced by a whole factor while it is copied.
    const uint32_t w = uint32_t(decoder.width());
    const uint32_t h = uint32_t(decoder.height());
    const uint32_t longer = std::max(w, h);
    // Rounded down, so the reduction never takes the longer side below the goal: 6000 x 4000 with
    // a goal of 2500 gives n = 2 and 3000 x 2000; a goal of 4000 gives n = 1, the full size.
    const uint32_t n = extentGoal > 0 && longer > uint32_t(extentGoal) ? longer / uint32_t(extentGoal) : 1;
    const uint16_t colors = uint16_t(decoder.colors());
    const bool wide = decoder.bits() > 8;
    const vx_RawDecoder::Facts& facts = decoder.facts();
    // Make and model come as a pair from one source, so a normalized make is never joined to a
    // plain model.
    const bool normalized = !facts.normalizedMake.empty() && !facts.normalizedModel.empty();
    image->setup(w / n, h / n, colors, wide ? 16 : 8,
                 (normalized ? facts.normalizedMake : facts.make).c_str(),
                 (normalized ? facts.normalizedModel : facts.model).c_str(),
                 facts.uniqueCameraModel.c_str(), w, h);
    if (image->type() == 0) {
        qCWarning(vxImageload, "%s: no memory for the pixel buffer", file);
        return failed("not enough memory");
    }
    // Where the decode put the shot's white level, which the clipping of its patches is judged by.
    if (int(facts.whiteLevels.size()) == int(colors))
        image->setWhiteLevels(facts.whiteLevels.data(), int(colors));
    // The neutral a raw converter balances the shot on.
    if (facts.asShotNeutral.size() == 3)
        image->setAsShotNeutral(facts.asShotNeutral.data());
    const uint32_t outW = w / n, outH = h / n;
    const size_t pixelBytes = size_t(colors) * (wide ? 2 : 1);
    for (uint32_t y = 0; y < h; ++y) {
        // Rows past the last whole step have no place in the buffer: with h = 10 and n = 4, outH
        // is 2, rows 0 and 4 are copied and row 8 is skipped.
        if (y % n == 0 && y / n < outH) {
            const uint8_t* src = wide ? reinterpret_cast<const uint8_t*>(decoder.row16(int(y))) : decoder.row8(int(y));
            uint8_t* dst = image->scanLine8(y / n);
            if (n == 1) {
                std::memcpy(dst, src, pixelBytes * w);
            } else {
                for (uint32_t x = 0; x < outW; ++x)
                    std::memcpy(dst + x * pixelBytes, src + size_t(x) * n * pixelBytes, pixelBytes);
            }
        }
        // Runs from 0.92 to progressEnd over all source rows, copied or not: with progressEnd 1.0
        // and h = 4 the first row reports 0.94.
        progress(0.92 + (y + 1.0) / h * (reg.progressEnd - 0.92));
        if (cancelled()) {
            // A cancelled decode leaves nothing behind that looks like an image.
            image->destroy();
            return failed("cancelled");
        }
    }
    if (exif) {
        // A shutter of 0.004 is stored as 1/250, and one of 0 as 0/0, a missing fact.
        exif->exposureTime.fromDouble(facts.shutter);
        exif->fNumber.fromDouble(facts.aperture);
        exif->isoSpeed = int32_t(facts.isoSpeed);
        exif->focalLength.fromDouble(facts.focalLength);
    }
    return 0;
}
