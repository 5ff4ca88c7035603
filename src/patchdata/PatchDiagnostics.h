// Where the fixed-name diagnostic files of the patch data code go (the minimal CGATS files of the
// profile computation's runs, the grey-curve log of the preparation): the application's private
// working folder, never the shared temporary folder, where another user could plant or link the
// fixed names.
#pragma once

#include <string>

// The working folder (created, mode 0700, when missing): the configured working folder of the
// profiling runs, or the private temporary folder before the paths are set. Empty when neither
// can be had; callers then write no diagnostics.
std::string PatchDiagnosticFolder();

// The folder and the file name, in the file-system encoding (for fopen and mSave); empty when
// there is no folder.
std::string PatchDiagnosticPath(const char* fileName);
