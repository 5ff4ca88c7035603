// The system profile read from the X11 root window's _ICC_PROFILE property, with sRGB in its place
// when the property is absent or holds no usable profile.

#include "qmrk_ColorProfileIF.h"

#include <QX11Info>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using P = qmrk_ColorProfileIF;
using Ptr = std::unique_ptr<P>;

namespace {

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* c = QX11Info::connection();
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

void setProperty(const char* name, const QByteArray& bytes)
{
    xcb_connection_t* c = QX11Info::connection();
    if (bytes.isEmpty())
        xcb_delete_property(c, QX11Info::appRootWindow(), atom(name));
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, QX11Info::appRootWindow(), atom(name), XCB_ATOM_CARDINAL, 8,
                            quint32(bytes.size()), bytes.constData());
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: the server has it
}

} // namespace

TEST(DisplayProfile, ReadFromTheRootWindow)
{
    ASSERT_TRUE(QX11Info::isPlatformX11()) << "run under an X server";
    const QByteArray zenta = qmrk_ColorResourceIF::ICCProfileBuffer(qmrk_ColorResourceIF::eZentaRGB);

    setProperty("_ICC_PROFILE", zenta);
    Ptr sys(P::createSysProfile());
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->description(), QStringLiteral("ZentaRGB"));
    EXPECT_EQ(sys->buffer(), zenta);
    Ptr mon(P::createMonitorProfile(QPoint(10, 10)));
    ASSERT_TRUE(mon);
    EXPECT_EQ(mon->description(), QStringLiteral("ZentaRGB"));

    // A second screen without a profile of its own, and a property holding no profile: sRGB.
    Ptr second(P::createMonitorProfileFromId(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->description(), QStringLiteral("sRGB IEC61966-2.1"));
    setProperty("_ICC_PROFILE", zenta.left(zenta.size() / 2));
    Ptr truncated(P::createSysProfile());
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->description(), QStringLiteral("sRGB IEC61966-2.1"));
    setProperty("_ICC_PROFILE", QByteArray());
    Ptr none(P::createSysProfile());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->description(), QStringLiteral("sRGB IEC61966-2.1"));
}
