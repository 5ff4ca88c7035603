// The reader of CGATS/IT8 patch data files: one G_COLOR per data line, with device values,
// colorimetry, spectra, patch names, class codes and sample numbers taken from the columns the
// data format names. A fixed, forgiving reader of its own: it looks only at the keywords it
// knows, counts the data lines itself and gives each column its meaning from its name alone.
//
// Every byte of these files is outside input. The reader never trusts the text: more fields,
// channels, spectral samples or characters than the records hold, short data lines, unusable
// spectral grids and over-long tokens end in a status (and a message saying what and where),
// never in a write or read outside a buffer.
#pragma once

#include <string>

struct CollectData;

// Reads the file at path into *set, a freshly constructed set (anything it holds is released
// first). 0 success (a file without a data block gives an empty set); -1 the file cannot be
// opened or read, or its text is malformed (message says why); -108 out of memory; -32765 an
// unusable spectral grid, or a scrambled ".CIEX" file (a form this reader does not read). On
// failure the set may hold records already: the caller disposes of it.
short CollectTheData(const char* path, CollectData** set, std::string* message = nullptr);

// The same over text in memory (length bytes; the text is not changed). A text without data
// lines, also one of length 0 or less, gives -1 and no records.
short CollectTheDataBuffer(const char* text, long length, CollectData** set, std::string* message = nullptr);
