// The thin base of the chart view's painted items. They are never placed in the QML scene: a
// scene item (the host) paints them from its own paint, so every repaint they need is asked of
// the host.
//
// A repaint request asks the host for a polish and a repaint. The host sets the view's size and
// runs the view's GUI-thread preparation from its updatePolish, then calls the view's paint from
// its own, which only draws what the preparation cached.
#pragma once

#include <QQuickPaintedItem>

class QckWidget : public QQuickPaintedItem
{
public:
    explicit QckWidget(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) {}

    QQuickPaintedItem* hostItem() const { return m_hostItem; }
    // Not owned; null leaves repaint requests unanswered.
    void setHostItem(QQuickPaintedItem* host) { m_hostItem = host; }

    void requestUpdate()
    {
        if (m_updatesBlocked) {
            m_updatePending = true;
        } else if (m_hostItem) {
            m_hostItem->polish();
            m_hostItem->update();
            m_updatePending = false;
        }
    }

    // While deferred, repaint requests are only remembered; ending the deferral asks for the one
    // repaint remembered meanwhile. Lets a caller make many changes with a single repaint.
    bool isUpdateDeferred() const { return m_updatesBlocked; }
    void setUpdateDeferred(bool deferred)
    {
        m_updatesBlocked = deferred;
        if (!deferred && m_updatePending)
            requestUpdate();
    }

protected:
    QQuickPaintedItem* m_hostItem = nullptr;
    // While set, a repaint request is only remembered and rescaling is skipped.
    bool m_updatesBlocked = false;
    bool m_updatePending = false;
};
