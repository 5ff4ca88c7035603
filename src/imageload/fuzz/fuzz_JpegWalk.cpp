// libFuzzer entry point: arbitrary bytes as a JPEG through the segment walk that joins ICC
// profile chunks and reads the APP1 EXIF data. Run with scripts/fuzz.sh.

#include "FuzzFile.h"
#include "Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzScratchFile(".jpg", data, size);
    unsigned profileSize = 0;
    char* profile = nullptr;
    ExifInfo exif;
    QString make, model;
    if (Image::loadICCProfileFromJPEG(path, &profileSize, &profile, &exif, &make, &model)) {
        volatile char last = profile[profileSize - 1];
        (void)last;
        delete[] profile;
    }
    return 0;
}
