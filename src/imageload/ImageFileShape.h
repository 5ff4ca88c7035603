#pragma once
// What the bytes of a chart file say about it apart from its pixels: whether a JPEG or a BMP
// holds all the data its structure announces (their readers fill a file cut short with grey and
// report success), and whether a file is an image of a kind this program does not read, so that
// it does not reach the raw decoder (whose answer for it would be an input/output error).

#include <QByteArray>

class QIODevice;

// Whether the JPEG in device (read from its start) runs through its segments and scans to its
// end marker: false when the file ends before it. Bytes after the end marker (a second picture,
// a maker's trailer) do not matter. Reads the device once, in pieces.
bool vx_jpegReachesEnd(QIODevice& device);

// Whether the pixel rows a BMP's header announces lie within the file (device read from its
// start): false when the file ends before the last row, padding included. A header this does
// not know (a compression other than none, bit fields or run lengths) passes.
bool vx_bmpPixelsFit(QIODevice& device);

// Whether head (a file's first bytes, 16 are enough) marks an image format that no camera raw
// file uses and that this program reads under no name: GIF, WebP, Photoshop, JPEG 2000, HEIF and
// AVIF. Qt's reader would take some of them under an image's name, so the content decides.
bool vx_isImageFormatNotRead(const QByteArray& head);

// Whether head marks a PNG: read under an image's name, never a camera raw file.
bool vx_isPng(const QByteArray& head);
