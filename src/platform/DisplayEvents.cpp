#include "DisplayEvents.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vx_platform {

namespace {

// A server that does not answer in this time is not waited for further: what came is read.
constexpr int kAnswerWaitMs = 5000;

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

void sendMessage(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, quint32 first, quint32 second, bool now)
{
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    // with no event mask the server hands the message to the program that made the window
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    if (now) xcb_flush(c);
}

// Takes our own message when it comes through, ahead of every window of Qt's, which would not
// know it.
class MarkWatch : public QAbstractNativeEventFilter
{
public:
    MarkWatch(xcb_atom_t type, quint32 serial) : m_type(type), m_serial(serial) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->type != m_type) return false;
        if (m->data.data32[0] == m_serial) {
            m_seen = true;
            if (m_loop) m_loop->quit();
        }
        return true;
    }
    bool seen() const { return m_seen; }
    void wakeOnSight(QEventLoop* loop) { m_loop = loop; }

private:
    xcb_atom_t m_type;
    quint32 m_serial;
    bool m_seen = false;
    QEventLoop* m_loop = nullptr;
};

} // namespace

void readDisplayEventsSentSoFar()
{
    xcb_connection_t* c = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    if (!c || xcb_connection_has_error(c)) {
        QCoreApplication::processEvents();
        return;
    }
    static const xcb_atom_t markType = atomNamed(c, "_VX_EVENTS_READ");
    static quint32 serial = 0;
    // A window of our own, never shown, for the message to come back to.
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, xcb_window_t(QX11Info::appRootWindow()), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    MarkWatch watch(markType, ++serial);
    QCoreApplication::eventDispatcher()->installNativeEventFilter(&watch);
    sendMessage(c, window, markType, serial, 0, true);
    QCoreApplication::processEvents();
    if (!watch.seen()) {
        QEventLoop waiting;
        watch.wakeOnSight(&waiting);
        QTimer::singleShot(kAnswerWaitMs, &waiting, &QEventLoop::quit);
        waiting.exec();
        watch.wakeOnSight(nullptr);
    }
    QCoreApplication::eventDispatcher()->removeNativeEventFilter(&watch);
    xcb_destroy_window(c, window);
    xcb_flush(c);
    // What the events read asked for (a close of a window, delivered after the display's events
    // of one round) is done before this returns.
    QCoreApplication::processEvents();
}

void closeAsTheWindowManagerDoes(QWindow* window)
{
    xcb_connection_t* c = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    if (!c || !window) return;
    // sent with the program's next requests: on its way while the program goes on
    sendMessage(c, xcb_window_t(window->winId()), atomNamed(c, "WM_PROTOCOLS"), atomNamed(c, "WM_DELETE_WINDOW"),
                XCB_CURRENT_TIME, false);
}

} // namespace vx_platform
