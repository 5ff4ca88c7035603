// Waiting in a test for a condition the event loop brings about (a model read on a worker thread,
// a view laid out on the next frame), with a time limit.
#pragma once

#include <QElapsedTimer>
#include <QTest>

// Whether done() became true within ms milliseconds; events are processed meanwhile.
template <typename F>
bool waitUntil(F done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}
