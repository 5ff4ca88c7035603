// libFuzzer entry point: arbitrary bytes (seeded with small DNGs) as a camera raw file through
// Image::loadImage: LibRaw's decode with dcraw's settings and the reducing output stage, then the
// previews. Run with scripts/fuzz.sh (LibRaw itself is not instrumented; the adapter is).

#include "FuzzFile.h"
#include "Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzScratchFile(".dng", data, size);
    Image image;
    if (image.loadImage(path, false) == Image::eLoaded)
        image.createPixmapFromRawImage();
    return 0;
}
