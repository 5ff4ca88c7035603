#include "vx_KeysDown.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>

namespace {

// A key by its scan code, which its press, repeats and release share whatever the modifiers make
// of its key code; by its key code where the event has no scan code (made by a program).
quint64 keyOf(int key, quint32 nativeScanCode)
{
    return nativeScanCode != 0 ? quint64(nativeScanCode) : (quint64(1) << 32) | quint32(key);
}

quint64 keyOf(const QKeyEvent& event)
{
    return keyOf(event.key(), event.nativeScanCode());
}

// Whether a is drawn over b (two items of one scene): below the items' nearest common ancestor,
// the branch of the higher z, at equal z the later child; an item over its ancestor.
bool drawnOver(QQuickItem* a, QQuickItem* b)
{
    QList<QQuickItem*> aChain, bChain;
    for (QQuickItem* i = a; i; i = i->parentItem()) aChain.prepend(i);
    for (QQuickItem* i = b; i; i = i->parentItem()) bChain.prepend(i);
    int common = 0;
    while (common < aChain.size() && common < bChain.size() && aChain[common] == bChain[common]) ++common;
    if (common == bChain.size()) return common < aChain.size(); // b is a or an ancestor of a
    if (common == aChain.size() || common == 0) return false;
    QQuickItem* aBranch = aChain[common];
    QQuickItem* bBranch = bChain[common];
    if (aBranch->z() != bBranch->z()) return aBranch->z() > bBranch->z();
    const QList<QQuickItem*> siblings = aChain[common - 1]->childItems();
    return siblings.indexOf(aBranch) > siblings.indexOf(bBranch);
}

} // namespace

// The frames of one window: each synchronisation of its scene for drawing (the window's thread
// waits meanwhile) is numbered, and a frame on screen is told with the number of its own. A frame
// that was under way when the program went busy is told after that, behind what waited in the
// queue meanwhile; its number says it shows the window as it was before.
class vx_KeysDown::Frames : public QObject
{
public:
    Frames(QQuickWindow* window, vx_KeysDown* keys) : QObject(window)
    {
        // on the render thread where there is one
        connect(window, &QQuickWindow::afterSynchronizing, this, [this] { ++synchronised; }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, [this, window, keys] {
            const quint64 frame = synchronised.load();
            QMetaObject::invokeMethod(keys, [keys, window, frame] { keys->drawn(window, frame); }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
    }

    std::atomic<quint64> synchronised{0};
};

vx_KeysDown* vx_KeysDown::instance()
{
    // kept by the application object, and made anew for a later one (the tests run the program
    // several times in one process)
    static QPointer<vx_KeysDown> keys;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && (!keys || keys->parent() != app)) keys = new vx_KeysDown(app);
    return keys;
}

vx_KeysDown::vx_KeysDown(QObject* parent) : QObject(parent)
{
    parent->installEventFilter(this);
    // A key let go while another program had the keyboard sends this one no release: forget what
    // is down. A key still held sends its repeats here as a release and press of one time, or
    // flagged, which count as repeats of a press before any mark.
    if (auto* app = qobject_cast<QGuiApplication*>(parent))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) return;
            m_down.clear();
            m_released.clear();
        });
}

double vx_KeysDown::mark(QQuickItem* shown)
{
    m_lastMark = m_count;
    // The dialog is on screen with the first frame synchronised from now on. Input that waited in
    // the queue meanwhile is handled before that frame is told (a frame is told through the
    // event queue too).
    QQuickWindow* window = shown ? shown->window() : nullptr;
    m_markWindow = window;
    m_settled = window == nullptr;
    if (window) {
        Frames* frames = nullptr;
        for (QObject* child : window->children())
            if (auto* f = dynamic_cast<Frames*>(child)) frames = f;
        if (!frames) frames = new Frames(window, this);
        m_markSynchronisation = frames->synchronised.load();
    }
    return double(m_count);
}

void vx_KeysDown::drawn(const QQuickWindow* window, quint64 synchronisation)
{
    if (window == m_markWindow && synchronisation > m_markSynchronisation) m_settled = true;
}

bool vx_KeysDown::isNewPressAfter(int key, int nativeScanCode, double mark) const
{
    const auto it = m_down.constFind(keyOf(key, quint32(nativeScanCode)));
    return it != m_down.constEnd() && !it->repeating && double(it->number) > mark;
}

bool vx_KeysDown::isNewClickAfter(double mark) const
{
    return double(m_press) > mark && (!m_doubleClick || double(m_pressBefore) > mark);
}

void vx_KeysDown::dialogShown(QQuickItem* dialog)
{
    if (!dialog) return;
    QQuickItem* before = keysHolder();
    m_dialogs.removeAll(dialog);
    m_dialogs.append(dialog);
    // a dialog deleted while shown (its page went) leaves the others
    connect(dialog, &QObject::destroyed, this, &vx_KeysDown::dialogGone, Qt::UniqueConnection);
    dialogsChanged(before);
}

void vx_KeysDown::dialogHidden(QQuickItem* dialog)
{
    QQuickItem* before = keysHolder();
    m_dialogs.removeAll(dialog);
    dialogsChanged(before);
}

void vx_KeysDown::dialogGone()
{
    m_dialogs.removeAll(nullptr);
    emit keysHolderChanged();
}

void vx_KeysDown::dialogsChanged(QQuickItem* holderBefore)
{
    m_dialogs.removeAll(nullptr);
    if (keysHolder() != holderBefore) emit keysHolderChanged();
}

QQuickItem* vx_KeysDown::keysHolder() const
{
    // the last shown of those drawn over all others of their window: a window of its own is
    // another user's choice, and the one the user last saw appear there answers
    QQuickItem* holder = nullptr;
    for (const QPointer<QQuickItem>& dialog : m_dialogs) {
        if (!dialog || !dialog->isVisible()) continue;
        if (!holder || dialog->window() != holder->window() || !drawnOver(holder, dialog)) holder = dialog;
    }
    return holder;
}

bool vx_KeysDown::eventFilter(QObject* watched, QEvent* event)
{
    // Each key and mouse event reaches a window first, and from it the items or widgets: counted
    // once, there. The second press of a double click comes as a press, then as the double click.
    if (!watched->isWindowType()) return false;
    if (event->type() == QEvent::KeyPress) pressed(*static_cast<QKeyEvent*>(event));
    else if (event->type() == QEvent::KeyRelease) released(*static_cast<QKeyEvent*>(event));
    else if (event->type() == QEvent::MouseButtonPress) {
        m_pressBefore = m_press;
        m_press = ++m_count;
        m_doubleClick = false;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        m_doubleClick = true;
    }
    return false;
}

void vx_KeysDown::pressed(const QKeyEvent& event)
{
    const quint64 key = keyOf(event);
    const auto down = m_down.find(key);
    if (down != m_down.end()) {
        // down already: a repeat without a release between (detectable autorepeat)
        down->repeating = true;
        return;
    }
    const auto release = m_released.find(key);
    const bool pairsRelease = release != m_released.end() && release->time != 0 && release->time == event.timestamp();
    if (event.isAutoRepeat() || pairsRelease) {
        // the press half of a repeat whose release came first; a flagged repeat of a press this
        // application never saw went down before anything here
        Down repeat;
        repeat.number = pairsRelease ? release->number : 0;
        repeat.repeating = true;
        m_down.insert(key, repeat);
        if (release != m_released.end()) m_released.erase(release);
        return;
    }
    Down fresh;
    fresh.number = m_settled || event.nativeScanCode() == 0 ? ++m_count : m_lastMark;
    m_down.insert(key, fresh);
    if (release != m_released.end()) m_released.erase(release);
}

void vx_KeysDown::released(const QKeyEvent& event)
{
    // Qt saw the press that follows in its queue: the release half of a repeat, the key stays down
    if (event.isAutoRepeat()) return;
    const quint64 key = keyOf(event);
    const auto down = m_down.find(key);
    Release release;
    release.time = event.timestamp();
    if (down != m_down.end()) {
        release.number = down->number;
        m_down.erase(down);
    }
    m_released.insert(key, release);
}
