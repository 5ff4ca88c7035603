// The keyboard and the pointer of the X display the program runs on, pressed and moved through
// XTest on a connection of their own, as a user's are: the events reach the program as the
// server's own, with scan codes, repeats and the pointer's crossings.
#pragma once

#include <QCursor>
#include <QPoint>
#include <QX11Info>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's names of event types, which are Qt's too
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef None

// The display repeats a held key after 100 ms, every 20 ms.
class Keyboard
{
public:
    Keyboard() : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display) return;
        int event, error, major, minor;
        m_ok = XTestQueryExtension(m_display, &event, &error, &major, &minor);
        XkbGetAutoRepeatRate(m_display, XkbUseCoreKbd, &m_delay, &m_interval);
        XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, 100, 20);
        XSync(m_display, False);
    }
    ~Keyboard()
    {
        if (!m_display) return;
        for (KeySym key : {KeySym(XK_Return), KeySym(XK_Escape)}) send(key, false);
        XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, m_delay, m_interval);
        XCloseDisplay(m_display);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    bool ok() const { return m_ok; }
    void down(KeySym key) { send(key, true); }
    void up(KeySym key) { send(key, false); }
    void press(KeySym key)
    {
        down(key);
        up(key);
    }
    // Whether the program's own connection gets a held key's repeats as presses without a release.
    static void repeatAsPresses(bool presses)
    {
        Bool supported = False;
        if (Display* program = QX11Info::display()) XkbSetDetectableAutoRepeat(program, presses, &supported);
    }

private:
    void send(KeySym key, bool press)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), press, CurrentTime);
        XSync(m_display, False);
    }

    Display* m_display;
    bool m_ok = false;
    unsigned m_delay = 660, m_interval = 40;
};

// The pointer, moved in steps as a hand moves it (the program sees it cross what lies between)
// and clicked with the left button, at points of the screen.
class Pointer
{
public:
    Pointer() : m_display(XOpenDisplay(nullptr))
    {
        int event, error, major, minor;
        m_ok = m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }
    ~Pointer()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;
    bool ok() const { return m_ok; }
    void moveTo(QPoint to)
    {
        const QPoint from = QCursor::pos();
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
            XSync(m_display, False);
        }
    }
    void click()
    {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    bool m_ok = false;
};
