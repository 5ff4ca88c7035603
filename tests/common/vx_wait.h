// Waiting in a test for what the event loop, a worker thread or another process brings about,
// and watching for what must not happen.
#pragma once

#include <QTest>

// How long a test waits for a condition before it fails. The wait ends as soon as the condition
// holds, so the bound costs nothing when all is well; it is long because on a loaded machine (a
// build beside the tests, window programs side by side on software OpenGL, the sanitizers) a
// frame, a worker's turn or a child process can take seconds.
constexpr int kVxWaitMs = 30000;

// How long a test waits for a child process that runs the program or a test program of its own,
// and for the program's whole road or a profile computation in the test's own process: a whole
// program under the sanitizers on a loaded machine takes minutes. A hang still ends at CTest's
// limit for the run, with the child's output told. (A tool the test runs, as xmllint or exiftool,
// is waited for kVxWaitMs.)
constexpr int kVxChildMs = 600000;

// How long a test watches for something that must not happen (a signal, a call, a request sent).
// The watch ends, failing, as soon as it happens. A fault that would show only later goes unseen
// on that run; nothing fails falsely on a slow machine.
constexpr int kVxQuietMs = 300;

// Whether happened() stayed false while events (deferred deletes too) were processed for ms.
template <typename F>
bool vxNothingHappens(F happened, int ms = kVxQuietMs)
{
    return !QTest::qWaitFor(happened, ms);
}
