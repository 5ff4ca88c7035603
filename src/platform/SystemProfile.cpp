/*
 * Asks the X server for a display's profile over the application's own connection, and finds a
 * point's screen in Qt's list. A profile takes two round trips, the property's name to an atom and
 * then the atom to its bytes, and a failure at either gives an empty array. The replies are
 * allocated by xcb and freed here.
 */
#include "SystemProfile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace vx_platform {

namespace {

// Profiles are kilobytes; a property larger than this is not taken.
constexpr quint32 kMaxPropertyBytes = 64u * 1024 * 1024;

xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name)
{
    // The 1 asks only for an atom that exists: a name nobody has interned gives XCB_ATOM_NONE and
    // is not created on the server.
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 1, quint16(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

QByteArray displayProfileBytes(int displayIndex)
{
    if (displayIndex < 0 || !QX11Info::isPlatformX11())
        return QByteArray();
    xcb_connection_t* c = QX11Info::connection();
    if (!c)
        return QByteArray();
    // Index 0 has no suffix; index 2 gives "_ICC_PROFILE_2".
    const QByteArray name = displayIndex == 0 ? QByteArrayLiteral("_ICC_PROFILE")
                                              : "_ICC_PROFILE_" + QByteArray::number(displayIndex);
    const xcb_atom_t atom = internAtom(c, name);
    if (atom == XCB_ATOM_NONE)
        return QByteArray();
    // The length is given in 32-bit units; ask for the largest we accept and check what came.
    xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, QX11Info::appRootWindow(), atom,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyBytes / 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return QByteArray();
    QByteArray bytes;
    // A missing property comes with format 0. Bytes left over mean that it is larger than the
    // limit, and a profile cut short is refused whole.
    if (reply->format == 8 && reply->bytes_after == 0) {
        const int length = xcb_get_property_value_length(reply);
        if (length > 0)
            bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    }
    std::free(reply);
    return bytes;
}

int displayIndexAt(const QPoint& point)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return -1;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The first match wins where screens overlap, as mirrored ones do. A screen 1920 wide at x 0
    // holds 0 to 1919.
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i]->geometry().contains(point))
            return i;
    return -1;
}

} // namespace vx_platform
