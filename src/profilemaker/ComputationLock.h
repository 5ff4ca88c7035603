// The one-computation-at-a-time limit of the profile computation. The runs keep file-level state
// (default options, the quick profile's procedures, the writers' working buffers) and write fixed
// file names, so a full computation holds this lock for its whole call and the quick profiles
// only try it: while a full run holds it they return kComputationBusy at once.
#pragma once

#include <mutex>

// The quick profile's answer while a full computation runs.
constexpr short kComputationBusy = -32748;

// The process-wide lock of the profile computation.
std::mutex& ProfileComputationMutex();
