// Which keys are down, and since when, for the whole application: the dialogs answer a key only
// when it went down while they were on screen. A key held down goes on pressing: X repeats it,
// and Qt flags a repeat only where it sees the repeat's pair in its queue in time (on a busy
// machine many repeats come unflagged). Without the server's detectable autorepeat a repeat comes
// as a release and a press of the key with one timestamp; with it, as presses without a release.
// Both are told apart from a new press here, whatever the flag says: the press of a key that is
// down, or that follows the key's release at the release's very time, repeats the press before.
// Each new press gets the next number of a count; a dialog takes a mark of the count when it is
// shown and answers only a new press numbered after its mark.
// The mouse's presses are numbered on the same count: the second click of a double click whose
// first click answered the dialog before (its OK where the next one's OK comes) is a press after
// the next dialog's mark, but the user aimed both at the first; it answers nothing.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QQuickItem;
class QQuickWindow;

class vx_KeysDown : public QObject
{
    Q_OBJECT
    // The shown dialog that holds the keyboard: of the dialogs shown, the one drawn over the
    // others (the user sees and answers it); null while none is shown.
    Q_PROPERTY(QQuickItem* keysHolder READ keysHolder NOTIFY keysHolderChanged)

public:
    // The one record of the application object, watching its every window from the first call
    // on (the program makes it at its start, before any window); null without an application.
    static vx_KeysDown* instance();

    // A mark of this moment, taken when a dialog (shown) is shown: keys that go down later are
    // newer. Until its window has drawn a frame of the scene as it is from now on, a press from
    // the keyboard (one with a scan code) counts as older than the mark: it waited in the queue
    // while the program was busy (showing the dialog, among others), so it went down before the
    // dialog could be seen.
    Q_INVOKABLE double mark(QQuickItem* shown);
    // Whether the key now being pressed (its key code and the scan code of its event) is a new
    // press that went down after the mark: not a repeat of a press before, flagged or not.
    Q_INVOKABLE bool isNewPressAfter(int key, int nativeScanCode, double mark) const;
    // Whether the click now ending began after the mark, and is no double click's second whose
    // first began before it.
    Q_INVOKABLE bool isNewClickAfter(double mark) const;

    // A dialog on screen, and one gone from it (hidden, or its page hidden).
    Q_INVOKABLE void dialogShown(QQuickItem* dialog);
    Q_INVOKABLE void dialogHidden(QQuickItem* dialog);
    QQuickItem* keysHolder() const;

signals:
    void keysHolderChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Frames;

    explicit vx_KeysDown(QObject* parent);
    // A frame of window is on screen, with the scene as it was at its synchronisation of that number.
    void drawn(const QQuickWindow* window, quint64 synchronisation);
    void pressed(const QKeyEvent& key);
    void released(const QKeyEvent& key);
    void dialogsChanged(QQuickItem* holderBefore);
    Q_SLOT void dialogGone();

    struct Down
    {
        qint64 number = 0;    // of the press that put the key down; 0: before the application saw it
        bool repeating = false; // the key's last press repeated the one before
    };
    struct Release
    {
        quint64 time = 0;
        qint64 number = 0;
    };
    QHash<quint64, Down> m_down;
    // the last release of each key that is up, for a press that follows at its time
    QHash<quint64, Release> m_released;
    qint64 m_count = 0;
    // the numbers of the mouse's last press and of the one before it, and whether the last one
    // made a double click of the two
    qint64 m_press = 0;
    qint64 m_pressBefore = 0;
    bool m_doubleClick = false;
    // the last mark, its dialog's window and the number of the window's last synchronisation
    // then, and whether a frame synchronised later has been drawn
    qint64 m_lastMark = 0;
    const QQuickWindow* m_markWindow = nullptr;
    quint64 m_markSynchronisation = 0;
    bool m_settled = true;
    // the dialogs on screen, in the order they were shown
    QList<QPointer<QQuickItem>> m_dialogs;
};
