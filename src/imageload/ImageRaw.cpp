// The camera raw reader of Image.

#include "Image.h"

int Image::loadRawImage(const QString&)
{
    // Camera raw files are not decoded yet.
    return eLoadFailed;
}
