// The displays' profiles, the display under a screen point, and the answer to profile lookups by
// device id, which are not supported.
//
// Displays publish their profile as the X11 root-window property _ICC_PROFILE (first screen) and
// _ICC_PROFILE_<n> (further screens), as the "ICC Profiles in X" convention says. Outside X11, or
// when no profile is published, there is none and callers fall back to sRGB.
#pragma once

#include <QByteArray>
#include <QPoint>

namespace vx_platform {

// The profile bytes published for the display with this index (0 the first), or empty. The bytes
// come from another program: callers open them through ColorSyncProfile, which checks them.
QByteArray displayProfileBytes(int displayIndex);

// The index of the display that holds the global screen point, or -1.
int displayIndexAt(const QPoint& point);

// Device-id profile lookups are not available here; both answer this status.
constexpr int kDeviceProfileNotSupported = -4216;

} // namespace vx_platform
