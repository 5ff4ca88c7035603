// The matrix/power camera profile run: data preparation, start values from a first-order
// polynomial and a gamma search, the camera model fitted in up to four stages, and the profile
// written as an ICC input profile (version 2 Lab lut16 or version 4 XYZ lutAtoB, to a file or to
// memory) or as a DNG camera profile (one illuminant, or illuminant A and D65 from two targets).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ProfileDataRecords.h"

struct CollectData;

// Statuses of the run beyond those of the steps it calls.
// A DNG camera profile needs the camera's name (the raw converters match it): none was given.
constexpr short kScanPowNoCameraName = -32749;
// A DNG camera profile's shot cannot be measured (whitePatchOf: too few of its patches left
// unclipped, or its white clipped with no grey left to balance on): a fit of the rest would be no
// profile of the camera, so none is written. The report says which shot.
constexpr short kScanPowOverexposed = -32750;
// The shots of a job of one light were exposed differently, for a profile that keeps the exposure
// of its shots (every ICC profile, which maps the file's values as they are, and a DNG camera
// profile with its own tone curve): a fit of both would render neither. None is written; the
// report tells each shot's exposure against the first's.
constexpr short kScanShotExposuresDiffer = -32746;
// How far, in EV, the exposures of such shots may lie apart. Shots a shutter or a flash repeats at
// one setting differ by up to 0.05 EV; the smallest step a camera's exposure is set in, a third of
// a stop, and an eighth of a stop (0.12) must be told. Halfway between the two, each side keeps a
// margin wider than the 0.03 EV within which the read tells the light through a lens's fall-off,
// flare and glare.
constexpr double kShotExposureTolerance = 0.085;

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

// What the light did to each shot of a measurement: shot k's records run from first[k] to
// first[k + 1] (the last to the set's end); grids: each shot's chart as rows and columns, its
// records row by row from the top left. Read off the patches that are neither ignored, clipped
// nor as dark as the chart's black, their device values made linear by one power (1 for linear
// raw values, about 1/2.2 for an encoded TIFF), found from all shots' greys at once so that an
// encoded file is told in light as a linear one; linear: the values are a raw file's, of the
// power 1. The exposure is the light at the chart's middle: a lens's fall-off, which darkens
// every edge of the chart while its middle keeps its light, a lamp's tilt, glare over a few
// patches and veiling flare do not move it.
struct ShotLight
{
    // How much more light, in EV, the shot's chart had at its middle than the first's (0 for the
    // first); NaN for a shot that tells none.
    double ev = 0.0;
    // Where the shot's records fill its grid (else 0 and false): the veiling flare laid evenly
    // over the chart and the peak of a glare spot, each as a share of the chart's white; the light
    // at the chart's least lit corner against its middle, less 1 (a few hundredths either way
    // for even light: the camera's departure from a matrix); and whether the light was too
    // uneven for its exposure to be read (glare on a patch beside the chart's middle, which no
    // fit tells from a lens's light there, glare over more than half of the chart's patches, or
    // its patches straying from the fitted light by more than 4 % of their values, the median),
    // ev NaN then. Glare: a patch lit past the fit of the others by more than 2 % of the white and
    // 6 % of its own value. A shot whose light is not read so, where another shot of the same
    // chart is in the job, is read against that shot's values patch by patch, where a camera's
    // departure from a matrix cancels: where its light is even against the other's and the
    // other's against it, its light is told against the other's (its glare then the patches lit
    // past the other shot's, flare and fall-off 0).
    double flare = 0.0, glare = 0.0, fallOff = 0.0;
    bool unread = false;
};
std::vector<ShotLight> ShotLightsRead(const CollectData& device, const CollectData& reference,
                                      const std::vector<int32_t>& first, bool linear,
                                      const std::vector<std::array<int32_t, 2>>& grids = {});

// The ev of each shot as ShotLightsRead tells it; empty for sets that cannot be paired.
std::vector<double> ShotExposuresEV(const CollectData& device, const CollectData& reference,
                                    const std::vector<int32_t>& first, bool linear,
                                    const std::vector<std::array<int32_t, 2>>& grids = {});

// The camera name a DNG camera profile is written for: the name rewritten by the table of
// models whose raw converters know them under another name.
std::string DcpCameraName(const std::string& name);
