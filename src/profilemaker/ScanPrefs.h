// The default data-preparation options of the profile runs and the optional "ScanPrefs" text
// file that completes them.
//
// A run called without options takes the process-wide record fLin_Prefs. The polynomial and
// matrix/power runs set the scan defaults and read "ScanPrefs" on every such call; the grey run
// sets the grey defaults once. The record belongs to the one computation that may run at a time.
//
// "ScanPrefs" is a CR-ended text: between a line beginning with BEGIN_DATA and one beginning
// with END_DATA, each line holds a keyword (a DATA_FLAGS field name, matched by containment), a
// separator of commas, tabs or blanks and a value; lines beginning with '#' are comments.
#pragma once

#include "ProfileDataRecords.h"

extern DATA_FLAGS fLin_Prefs;
extern bool fLinPrefs_Created;

// The largest "ScanPrefs" file that is read; a larger one is ignored entirely.
constexpr long kScanPrefsMaxBytes = 255999;

// Scan defaults into fLin_Prefs; the file is not read and fLinPrefs_Created is not touched.
// Returns 0; the argument is not used.
short CreateScanDefaults(short);
// Grey defaults into fLin_Prefs; sets fLinPrefs_Created. Returns 0; the argument is not used.
short CreateGrayDefaults(short);
// Copies the whole default record into prefs.
void GetScanDefaults(DATA_FLAGS* prefs);
// Reads "ScanPrefs" from the private working folder into fLin_Prefs. A missing, unreadable or
// oversized file changes nothing.
void CMB_ReadLin_Prefs();

// The reading of a "ScanPrefs" text of length bytes (not NUL-terminated) into prefs. A text
// longer than kScanPrefsMaxBytes changes nothing. A keyword of more than 63 characters gives no
// value; a value is cut at 255 characters. A value that is not a finite number, or a quality that
// does not fit an int, leaves its field alone (the text of "added_point_file" is still stored).
void ReadScanPrefsText(const char* text, long length, DATA_FLAGS* prefs);
