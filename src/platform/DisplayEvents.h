// What the display has sent the program, read to the last event before a decision that must not
// miss one (a close the user asked for before a window shows).
//
// On X11, Qt reads the connection in a thread of its own and hands the events over later: an
// event the server has already sent may not be among those the next processEvents() reads. A
// message of our own, sent to ourselves through the server, comes after every event the server
// sent before it; once it has been read, so have they. Elsewhere events are read as they come.
#pragma once

class QWindow;

namespace vx_platform {

// Handles every event the display sent this program before the call, each as processEvents()
// would. Returns at once without a display; waits at most a few seconds for a server that does
// not answer.
void readDisplayEventsSentSoFar();

// Asks the program's own window to close as a window manager does (WM_DELETE_WINDOW), through
// the display, sent with the program's next requests: the close arrives as the user's would. For the program's own checks of a close at
// a given moment; nothing without X11.
void closeAsTheWindowManagerDoes(QWindow* window);

} // namespace vx_platform
