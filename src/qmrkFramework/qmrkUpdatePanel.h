// Entries of the update check: from the menu (shown, modal, returns when closed) and the silent
// check at start (returns at once; the window appears only for a newer version when the
// preference checkUpdate is "1").
#pragma once

class QWidget;
struct qmrkUpdateServices;

// Builds one update window and starts its check with the given services (null: no framework
// object). A silent window frees itself after its result; a shown one is freed when closed.
void qmrkUpdatePanel(const qmrkUpdateServices* services, QWidget* parent, bool show);
