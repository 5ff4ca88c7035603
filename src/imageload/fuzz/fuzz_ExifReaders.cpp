// libFuzzer entry point: arbitrary bytes through both EXIF readers: as a TIFF structure in memory
// (the payload of a JPEG's APP1 segment) and as a file whose EXIF directory lies at an offset
// taken from the input's last four bytes. Run with scripts/fuzz.sh.

#include "FuzzFile.h"
#include "Image.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that a read past the end is caught.
    const std::vector<unsigned char> buffer(data, data + size);
    ExifInfo exif;
    QString make, model;
    Image::loadExifFromTiffBuffer(&exif, buffer.data(), buffer.size(), &make, &model);

    if (size >= 4) {
        const unsigned long offset = static_cast<unsigned long>(data[size - 4] | data[size - 3] << 8);
        const bool bigEndian = data[size - 1] & 1;
        Image::loadExifFromIfdBuffer(&exif, buffer.data(), offset, buffer.size(), bigEndian);
        QFile file(fuzzScratchFile(".exif", data, size));
        if (file.open(QIODevice::ReadOnly))
            Image::loadExifFromTiffFile(&exif, &file, offset, bigEndian);
    }
    return 0;
}
