#pragma once
// Chart text rendered into a synthetic chart photograph: a 16-bit RGB TIFF in which every patch
// of a CGATS file with RGB device values is a flat square, in the chart's rows and columns inside
// a 20-pixel black border. The background loader loads it like any chart image. Beside it, small
// wrappers over libtiff.

typedef struct tiff TIFF;
class Curves;

// Renders the text at textPath into tiffPath (both UTF-8): columns x rows patches of patchSize
// pixels. 0 when the TIFF was written; the text reader's status for unreadable text; -32765 for
// device values that are not RGB; -1 for a column or row count below 1, a maximum below or at 0
// or an image too large to describe; -99 when the TIFF cannot be created; -108 without memory.
// No file is written unless the result is 0 (a failed write is removed).
int Target2TIFF(const char* textPath, const char* tiffPath, int columns, int rows, int patchSize);
// One pixel per patch: an uncompressed 8-bit TIFF in the set's own space (RGB, CMY, CMYK or
// CIELab), 39 patches per row unless the comment's first line names another count. -99 when the
// TIFF cannot be created.
int Target2TIFF(const char* textPath, const char* tiffPath);

TIFF* TIFF_Init_Write(const char* path);
TIFF* TIFF_Init_Read(const char* path);
void TIFF_DeInit(TIFF* tif);
// "RGB " or "CMYK" for RGB or separated data (result 0); "????" and -32765 otherwise.
int TIFF_Check(TIFF* tif, unsigned int* signature);
// Copies an 8-bit RGB or CMYK TIFF, each sample replaced by the low 8 bits of its channel's
// curve entry; -32765 another photometric, -32763 not 8 bits, -108 out of memory.
int TIFF_CopyWithCurves(TIFF* source, TIFF* destination, Curves** curves);
