// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Asks the window manager, in every way X11 offers a program, to give the
// window no minimise, maximise or close button: from each showing on, the
// window's Motif hints allow moving only (with their functions flag set, so
// that a manager reads them) and ask for a border and a title bar. Qt sets
// those hints itself without the functions flag, which managers take as
// "everything allowed". The window type and a fixed size are the other two
// ways; the window's flags and size give those. What the manager then shows
// is its own choice (its _NET_WM_ALLOWED_ACTIONS say what it allows). On
// other window systems nothing happens.
void AskForNoTitleBarButtons(QWidget* window);
