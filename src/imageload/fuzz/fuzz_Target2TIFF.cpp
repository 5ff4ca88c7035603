// libFuzzer entry point: arbitrary bytes as chart text through Target2TIFF (the CGATS reader, the
// key searches, the column-order reordering, the grid from counts and comment) with a small
// patch size; a written TIFF is read back. Chart texts come from users and from the 'targ' tags
// of profiles. Run with scripts/fuzz.sh.

#include "FuzzFile.h"
#include "Image.h"
#include "Target2TIFF.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = QFile::encodeName(fuzzScratchFile(".txt", data, size));
    const QString tiff = fuzzScratchFile(".tif", nullptr, 0);
    // The caller's grid from the input's first bytes, as a job passes its target's columns and rows.
    const int columns = size > 0 ? data[0] % 16 : 6;
    const int rows = size > 1 ? data[1] % 16 : 4;
    if (Target2TIFF(text.constData(), QFile::encodeName(tiff).constData(), columns, rows, 4) == 0) {
        Image image;
        image.loadImage(tiff, false);
    }
    return 0;
}
