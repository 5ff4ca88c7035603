/*
 * Arms an event filter on the item's window at each choice. The next press disarms it and is
 * swallowed only as a double click's second; that button's double-click event and release are then
 * swallowed too.
 */
#include "vx_ListChoiceGuard.h"

#include <QEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// One per window, made at the first choice and kept with the window.
class WindowGuard : public QObject
{
public:
    explicit WindowGuard(QQuickWindow* window) : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool armed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt flags the press that completes a double click, ahead of the separate double-click
            // event.
            const bool second = armed && (mouse->flags() & Qt::MouseEventCreatedDoubleClick);
            armed = false;
            if (!second) return false;
            // Kept per button, so another button's release still reaches the page.
            m_swallowed |= mouse->button();
            return true;
        }
        case QEvent::MouseButtonDblClick:
            return (m_swallowed & static_cast<QMouseEvent*>(event)->button()) != 0;
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (!(m_swallowed & button)) return false;
            m_swallowed &= ~button;
            return true;
        }
        default:
            return false;
        }
    }

private:
    Qt::MouseButtons m_swallowed;
};

} // namespace

void vx_ListChoiceGuard::chosen(QQuickItem* item)
{
    QQuickWindow* window = item ? item->window() : nullptr;
    if (!window) return;
    WindowGuard* guard = nullptr;
    // WindowGuard has no Q_OBJECT, so dynamic_cast finds it; reusing it keeps one filter per
    // window.
    for (QObject* child : window->children())
        if (auto* g = dynamic_cast<WindowGuard*>(child)) guard = g;
    if (!guard) guard = new WindowGuard(window);
    guard->armed = true;
}
