// Readers of single header values of CGATS and chart text files: whether a word occurs, a value
// behind a key, the number in a comment block, channel names, target dimensions, the header of a
// reference file and whether the data format names spectral columns. Each opens the file, reads
// it whole, looks for its keyword and closes the file again.
//
// A file that cannot be opened or read gives -1 (false for the yes/no readers), never success;
// values copied into fixed texts are cut to those texts.
#pragma once

#include <cstddef>

class Curves;

// The header of a reference file: 63 characters and a terminating zero per text.
struct CD_refHdr
{
    static constexpr int cTextSize = 64;

    char identifier[cTextSize];  // the first seven characters of the file, such as "IS12642"
    char originator[cTextSize];
    char descriptor[cTextSize];
    char created[cTextSize];
    char manufacturer[cTextSize];
    char prodDate[cTextSize];
    char serial[cTextSize];
    char material[cTextSize];
};

// The size of a channel name filled by CollectTheChannel: 31 characters and the zero.
constexpr size_t kCD_ChannelNameSize = 32;

// True when the file's text holds text anywhere.
bool StringExists(const char* path, const char* text);

// The value behind the first place where key occurs: in single quotes the text up to the next
// quote, tab or line end, otherwise up to the next tab or line end. 0 found; -1 not found, the
// value runs to the end of the text, or the file cannot be opened or read; -108 out of memory.
short CollectTheString(const char* path, const char* key, char* out, size_t outSize);

// The line after the first line beginning with BEGIN_COMMENT, with its line end and any blanks
// that begin the line behind it. 0 found; -1 not found, no line follows, or not read.
short CollectTheComment(const char* path, char* out, size_t outSize);

// The first word of the value of the first line beginning with "COLOR_CHANNEL_" and index + 1
// (so index 0 also finds a COLOR_CHANNEL_10 that comes first), searched in the first 5000 bytes
// (or the whole of a shorter file). out holds kCD_ChannelNameSize characters. 0 found; -1 not
// found or not read; -108 out of memory.
short CollectTheChannel(const char* path, int index, char* out);

// NUMBER_ROWS, then (from that line on) NUMBER_COLUMNS. 0 both found; -1 either missing or not
// read (rows may already be set); -108 out of memory.
short CollectTargetDims(const char* path, int* rows, int* columns);

// Clears the header and fills it from the lines before the data block. 0; -1 not read; -108.
short CollectTheHeader(const char* path, CD_refHdr* header);

// The linearisation blocks of the header: a line beginning with LINEARIZATION, then sections
// CYAN, MAGENTA, YELLOW and BLACK in any order, each a name line, a line of input control values
// and a line of output values (numbers separated by commas, tabs or blanks). Each section sets
// and computes its curve (a null curve is skipped); a block is complete with C, M and Y, and K
// too when blackWanted. Later blocks before the data replace the curves they name. 0 when there
// is no block (curves untouched), when a block was completed or its yellow section read; -1 when
// the block or the text ends before the yellow section, a section is malformed (no values, more
// than 101, fewer outputs than inputs, inputs not ascending) or the file cannot be read; -108.
short CollectTheLin(const char* path, Curves* cyan, Curves* magenta, Curves* yellow, Curves* black, bool blackWanted);

// True when, behind a line beginning with BEGIN_DATA_FORMAT, the rest of the text holds
// "SPECTRAL_", " R_", " nm", "\tR_" or "\tnm" (the search ends at a data block before it).
bool hasSpectrum(const char* path);
