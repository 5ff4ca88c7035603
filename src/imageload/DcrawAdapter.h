#pragma once
// The raw decoder's entry as the image loader calls it: a dcraw-style argument vector, the pixel
// buffer and EXIF record to fill, and an extent goal towards which the output is reduced by a
// whole factor. The decoding itself is the platform's (vx_RawDecoder, over LibRaw).
//
// The callback registration belongs to the calling thread (a decode on one thread never sees
// another thread's callbacks); decodes themselves run one at a time in the process.

#include <string>

class RawImage;
struct ExifInfo;

// Registers the callback object, the progress callback, the cancel query and the progress value
// the output stage ends at, for decodes on this thread. (null, null, null, 1.0) resets it.
void dcraw_initCallbacks(void* callbackObject, void (*progress)(void*, double), bool (*isCancelRequested)(void*),
                         double progressEnd);

// Decodes the file named by the last argument with the options "-v", "-T", "-4", "-o 0" and
// "-r 1 1 1 1" (any other option: 1). Fills the pixel buffer (W x H after orientation, reduced by
// n = floor(max(W, H) / extentGoal) when extentGoal > 0 and the longer side exceeds it, rows and
// columns 0, n, 2n, ...) and, when exif is given, exposure time, F-number, ISO speed and focal
// length. 0 after a decode (the buffer is set up), 1 for a bad argument, a file that cannot be
// read or decoded, or a cancelled decode (the buffer then stays empty, exif untouched); message,
// when given, then receives the decoder's words on why.
int dcraw_main(int argc, char** argv, RawImage* image, ExifInfo* exif, int extentGoal,
               std::string* message = nullptr);

// Stops a decode whose registered callback object is callbackObject, from any thread.
void dcraw_requestCancel(const void* callbackObject);

// The hooks of an Image (the callback object) as the decoder's callbacks.
void image_progressCallback(void* image, double value);
bool image_isCancelReqCallback(void* image);
