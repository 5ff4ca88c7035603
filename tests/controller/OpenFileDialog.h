// The file dialog a page opened, as the tests find it among the application's windows.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include "vx_wait.h"

// The file dialog a click on a page opened (Qt's own, not the desktop's), or null.
inline QFileDialog* openFileDialog()
{
    QFileDialog* found = nullptr;
    const bool open = QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
    }, kVxWaitMs);
    return open ? found : nullptr;
}
