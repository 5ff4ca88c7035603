// Shows a file in the desktop's file manager, its folder open and the file selected (a profile
// or report just saved), and tells when nothing could show it.
//
// The desktop's file manager is asked over the session bus
// (org.freedesktop.FileManager1.ShowItems with the file's URL); when there is no session bus, or
// no file manager answers the request, the folder that holds the file is opened with the
// desktop's default handler instead (OpenWithDesktop). The path is only ever a message argument or a URL: no
// script or shell line is built from it.
#pragma once

#include <QString>

#include <functional>

namespace vx_platform {

// Shows the file at path selected in the file manager; returns at once (the request and the
// fall-back run from the event loop). failed is called when neither a file manager nor the
// desktop's handler of the folder could show it. Nothing for an empty path.
void revealFile(const QString& path, std::function<void()> failed = {});

} // namespace vx_platform
