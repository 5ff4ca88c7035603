// Opens a document or folder with the application the desktop assigns to it (a report with the
// PDF viewer, a folder with the file manager), and tells when none could.
//
// The desktop's opener "xdg-open" is run on the file's URL and watched: it ends with a failure
// status when no application takes the file (no PDF viewer, no file manager). Without xdg-open on
// PATH, Qt's own search for an opener is asked. Qt alone starts its opener detached and answers
// true whatever the opener then does, so a file nobody can open would be passed over in silence.
// The path is only ever an argument or a URL: no script or shell line is built from it.
#pragma once

#include <QString>

#include <functional>

class QUrl;

namespace vx_platform {

// Opens the local file or folder at path; returns at once. failed is called (at once, or later
// from the event loop) when the desktop could not open it: no opener, or the opener ended with a
// failure status. Nothing for an empty path.
void openWithDesktop(const QString& path, std::function<void()> failed = {});

// Opens url (a mail link, a web page) with the program the desktop assigns to its scheme, in the
// same way: failed is called when no program took it. Nothing for an empty or invalid address.
void openUrlWithDesktop(const QUrl& url, std::function<void()> failed = {});

} // namespace vx_platform
