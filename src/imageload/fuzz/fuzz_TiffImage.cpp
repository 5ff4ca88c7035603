// libFuzzer entry point: arbitrary bytes as a chart TIFF through Image::loadImage (libtiff, the
// strip reader with reduction, palettes, Lab rows, transfer functions and the EXIF directory read
// from the file). Chart images come from users; nothing may read outside the data or keep
// memory the file only claims. Run with scripts/fuzz.sh.

#include "FuzzFile.h"
#include "Image.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzScratchFile(".tif", data, size);
    Image image;
    if (image.loadImage(path, size % 2 == 0) == Image::eLoaded) {
        const RawImage& raw = image.rawChartImage();
        int maxima[8];
        raw.extremeValues(nullptr, maxima, std::min<int>(raw.channels(), 8));
        Image copy(image);
        (void)copy.transferFunction().transferFunction(0);
    }
    return 0;
}
