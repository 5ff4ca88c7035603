// The matrix/power camera profile run: data preparation, start values from a first-order
// polynomial and a gamma search, the camera model fitted in up to four stages, and the profile
// written as an ICC input profile (version 2 Lab lut16 or version 4 XYZ lutAtoB, to a file or to
// memory) or as a DNG camera profile (one illuminant, or illuminant A and D65 from two targets).
#pragma once

#include <cstdint>
#include <string>

#include "ProfileDataRecords.h"

struct CollectData;

// Statuses of the run beyond those of the steps it calls.
// A DNG camera profile needs the camera's name (the raw converters match it): none was given.
constexpr short kScanPowNoCameraName = -32749;
// A DNG camera profile's shot cannot be measured (whitePatchOf: too few of its patches left
// unclipped, or its white clipped with no grey left to balance on): a fit of the rest would be no
// profile of the camera, so none is written. The report says which shot.
constexpr short kScanPowOverexposed = -32750;

// Fits and writes the profile. The run takes over device and reference (made with new) and
// deletes them. gamma: three floats, 1.0 on entry, the start exponents found on return. flags
// null: the defaults completed from "ScanPrefs". With buffer and length, an ICC profile goes to a
// new malloc'ed buffer of its exact length (the caller frees it) instead of the file. 0, -108, or
// the status of the first failing step (-1 when the abort procedure stopped a fit; no file is
// written then). An older profile stays unchanged on every failure.
short CreateScanPowProfile(CollectData* device, CollectData* reference, PROF_STRUCTURE& profile, const char* path,
                           float* gamma, DATA_FLAGS* flags, PROF_CREATION_FLAGS* creation, DeltaE_Report* report,
                           PROGRESS* progress, unsigned char** buffer, unsigned long* length);

// Whether the shot of the count records of a measurement from first on (its device set, whose
// records know whether the shot clipped them, and its reference) is clipped past measuring by the
// rule of whitePatchOf, the patches the user ignores left out. False for sets that cannot be paired.
bool ShotPastMeasuring(const CollectData& device, const CollectData& reference, int32_t first, int32_t count);

// The camera name a DNG camera profile is written for: the name rewritten by the table of
// models whose raw converters know them under another name.
std::string DcpCameraName(const std::string& name);
