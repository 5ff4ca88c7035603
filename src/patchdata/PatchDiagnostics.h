// Where the fixed-name diagnostic files of the patch data code go (the minimal CGATS files of the
// profile computation's runs, the grey-curve log of the preparation): the private working folder
// of the platform layer (PrivateTempFolder.h), never the shared temporary folder, where another
// user could plant or link the fixed names.
#pragma once

#include <cstdio>
#include <string>

// The working folder (created, mode 0700, when missing and checked again on each call), in the
// file-system encoding. Empty when none can be had; callers then write no diagnostics.
std::string PatchDiagnosticFolder();

// The folder and the file name, in the file-system encoding, for reading a diagnostic file back;
// empty when there is no folder or no name.
std::string PatchDiagnosticPath(const char* fileName);

// Opens the diagnostic file fileName for writing, replacing what had the name (a link is
// removed, never followed); null when it cannot be made.
std::FILE* PatchDiagnosticOpen(const char* fileName);
