// The second click of a double click on an entry of an open list. The first click chooses the
// entry and closes the list; the second then lands on whatever lay under the entry: the list's
// own box (which would open the list again), a lock switch, another list's box. The choice may
// also rebuild the page, so the items under the pointer are new ones that know nothing of it.
// The guard therefore sits on the window: after a choice, the window's next press is swallowed
// (with its double click and release) when the platform counts it as the second click of a
// double click (within the double-click interval and distance of the choosing press, by the
// events' own times, which a busy machine does not stretch). Any other press ends the guard.
#pragma once

#include <QObject>

class QQuickItem;

class vx_ListChoiceGuard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // An entry of an open list shown by item was chosen by a click.
    Q_INVOKABLE void chosen(QQuickItem* item);
};
