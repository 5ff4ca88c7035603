#pragma once
// Decodes raw photos in this process with LibRaw (libraw_r), in the setting that dcraw's options
// "-4 -o 0 -r 1 1 1 1" name: 16-bit linear output without automatic brightening, the camera's
// own colour space, unit white balance (no camera or automatic balance), no automatic maximum
// adjustment, AHD demosaicing, the file's orientation. A linear DNG whose samples have white levels
// of their own has each sample scaled to its own white, as a DNG converter reads it.
//
// LibRaw 0.20 can crash on a broken file while it identifies it (glibc aborts the whole process on
// an overflow in its parser), which would take the running program and its unsaved job with it. So
// each decode, once it holds the decode lock and before its first progress report, has the probe
// program vx_rawprobe (tools/; in bin/ beside the program, VX_RAWPROBE names another) open the
// file with LibRaw in a process of its own, started without a shell, the path its one argument.
// Only a file the probe opened is opened in this process. A probe that crashes or ends otherwise
// fails the decode with "the raw decoder failed on this file", one still running after 20 seconds
// is killed ("the raw decoder took too long on this file"), a file LibRaw refused gets LibRaw's
// message, and a missing probe program is a failure too, never a decode without the check. The
// probe stops after opening: unpacking a large file twice would add about a second to each decode,
// so it guards LibRaw's parser, not its later stages.
//
// One LibRaw object per decode. Decodes run one at a time under a process-wide lock (LibRaw is
// reentrant, but a decode holds several hundred megabytes, and the program never needs two at
// once); a decode waiting for the lock or for the probe keeps asking its cancel query, and a cancel
// kills the probe. Progress is reported at LibRaw's stage boundaries as fractions of the whole
// decode (0.05 after unpacking, 0.06 to 0.10 through the preparation stages, 0.10 to 0.90 during
// demosaicing, 0.92 after colour conversion); each report is followed by a cancel query. A cancel
// can also come from another thread through requestCancel(owner), which reaches the running probe
// or LibRaw object itself, so a long demosaicing stops at LibRaw's next cancellation point.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class vx_RawDecoder
{
public:
    // What the decode found besides its pixels.
    struct Facts
    {
        std::string make;               // the file's make, as LibRaw reports it
        std::string model;
        std::string normalizedMake;     // the names LibRaw looked the camera up under
        std::string normalizedModel;
        std::string uniqueCameraModel;  // the DNG UniqueCameraModel text, or empty
        double shutter = 0;             // seconds
        double aperture = 0;            // F-number
        double isoSpeed = 0;
        double focalLength = 0;         // millimetres
        // Per channel of the processed image, the value its processing maps the shot's own raw
        // white level to, on the processed image's scale. Not the top of that scale: the
        // processing subtracts the black level of each channel and scales by a float factor,
        // truncating, so a white of 4095 over black 0 lands on 65534, and a channel with a black
        // level of its own above the others' (or a white level of its own below the common one)
        // lands lower still. A pixel at this value is at the sensor's white.
        std::vector<double> whiteLevels;
        // Per channel of the processed image, the camera's response to the shot's light as the
        // file records it, which raw converters balance the shot on: a DNG's AsShotNeutral, else
        // the inverse of the maker's as-shot white balance multipliers; largest component 1.
        // Empty where the file records none, or the image is not of three channels.
        std::vector<double> asShotNeutral;
    };

    // progress(value) reports, cancelled() answers whether to stop; either may be empty.
    // owner identifies the decode for requestCancel.
    vx_RawDecoder(std::function<void(double)> progress, std::function<bool()> cancelled, const void* owner);
    ~vx_RawDecoder();
    vx_RawDecoder(const vx_RawDecoder&) = delete;
    vx_RawDecoder& operator=(const vx_RawDecoder&) = delete;

    // Decodes the first image of the file (path in the file system's encoding). True when the
    // processed image is there; false when the file cannot be opened, is no raw file, LibRaw fails
    // or crashes on it (the probe's process ends), the probe program is missing, or the decode was
    // cancelled (message() says which).
    bool decode(const char* path);
    const std::string& message() const { return _message; }

    // The processed image, in the file's orientation: width x height pixels of colors samples
    // of bits (8 or 16) each, rows contiguous, 16-bit samples in machine order.
    int width() const;
    int height() const;
    int colors() const;
    int bits() const;
    const uint16_t* row16(int y) const;
    const uint8_t* row8(int y) const;
    const Facts& facts() const { return _facts; }

    // Stops the running decode registered with this owner, if any; safe from any thread.
    static void requestCancel(const void* owner);

private:
    struct State;
    static int progressHandler(void* self, int stage, int iteration, int expected);
    // Runs the probe program on the file: true when LibRaw opened it there; else false with
    // _message (and _cancelled) set.
    bool probe(const char* path);
    bool report(double value);

    std::function<void(double)> _progress;
    std::function<bool()> _cancelledQuery;
    const void* _owner;
    std::unique_ptr<State> _state;
    Facts _facts;
    double _last = 0;
    bool _cancelled = false;
    std::string _message;
};
