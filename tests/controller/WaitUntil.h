// Waiting in a test for a condition the event loop brings about (a model read on a worker thread,
// a view laid out on the next frame), with a time limit.
#pragma once

#include "vx_wait.h"

// Whether done() became true within ms milliseconds; events are processed meanwhile. The bound is
// generous: the sanitizer leg runs its window suites side by side on a loaded machine, where a
// model read on a worker thread can take far longer than on an idle one.
template <typename F>
bool waitUntil(F done, int ms = kVxWaitMs)
{
    return QTest::qWaitFor(done, ms);
}
