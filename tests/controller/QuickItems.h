// Items of a Qt Quick scene found by object name, and what a user does to them or sees of them,
// for every window and page test.
#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <functional>
#include "vx_wait.h"

// The first item at or below root with that object name, or null.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// The first shown item at or below root with that object name (a name may be used on several
// pages), or null.
inline QQuickItem* shownItem(QQuickItem* root, const QString& name)
{
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = shownItem(child, name)) return found;
    return nullptr;
}

// The text an item shows, or "<none>" for a missing item.
inline QString itemText(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

// The program's main window (the QML root window), or null before it is shown.
inline QQuickWindow* mainWindow()
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* q = qobject_cast<QQuickWindow*>(w); q && q->objectName() == QLatin1String("mainRect")) return q;
    return nullptr;
}

// Drops files (as local file URLs) on the middle of an item, as a file manager would.
inline void dropFilesOn(QQuickWindow* window, QQuickItem* target, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

// Waits until the window has drawn a frame after what was done to it, so that a layout, a press's
// answer or a hover is on screen before the test looks (bounded: a window with nothing to draw
// still swaps the frame asked for).
// The threaded render loop swaps on its own thread: the signal is queued to this thread, so that
// nothing of the wait runs on the render thread or outlives the wait there (a signal spy, called
// directly from that thread, could end its wait loop while the test had already left it).
[[nodiscard]] inline bool waitForFrame(QQuickWindow* window, int ms = kVxWaitMs)
{
    QObject here;
    bool swapped = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &here, [&swapped] { swapped = true; }, Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&swapped] { return swapped; }, ms);
}

// screenshots: the distinct colours inside a rectangle of the image (a blank area has one or two)
inline int colours(const QImage& image, const QRect& r)
{
    QSet<QRgb> seen;
    const QRect area = r.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) seen.insert(image.pixel(x, y));
    return seen.size();
}

// A user's double click at p of the window: the second click comes a tenth of a second after the
// first by the events' own times, by which Qt tells a double click as it does for the system's
// events; between() lets the page (or the controller's answer) take the first click before the
// second comes, however slow the machine is.
inline void doubleClick(QQuickWindow* window, QPoint p, const std::function<void()>& between)
{
    static int stamp = 1 << 30; // later than any time QTest gave its own clicks
    stamp += 100000;
    const QPointF global = window->mapToGlobal(p);
    const auto send = [&](QEvent::Type type, int at) {
        qt_handleMouseEvent(window, p, global, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::LeftButton, type, Qt::NoModifier, at);
    };
    send(QEvent::MouseButtonPress, stamp);
    send(QEvent::MouseButtonRelease, stamp + 10);
    QCoreApplication::processEvents();
    between();
    send(QEvent::MouseButtonPress, stamp + 100);
    send(QEvent::MouseButtonRelease, stamp + 110);
    QCoreApplication::processEvents();
}
