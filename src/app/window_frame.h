// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>

class QWidget;

// The windows' sizes are outer sizes, frame and title bar included. Qt sizes
// a window by its inner area, and the frame is known only once a window
// manager has put one around the window; from then on the inner area is
// made smaller by the frame, so that the outer size stays what it was (a
// window without a frame keeps its size), and the controls keep their
// places. A later change of the frame is made up for the same way; a size
// the user gives the window is kept. A window of fixed size stays fixed at
// its new inner size.
void KeepOuterSize(QWidget* window);

// Lets a window's size change reach its controls: the growing ones grow and
// shrink with the window, every other control keeps its distance from the
// nearer edge of the window, across and down. Called once the controls
// stand at their places, at the window's drawn size: the window grows from
// there but never gets smaller (as an outer size, once the frame is known).
void GrowWithWindow(QWidget* window, std::initializer_list<QWidget*> growing);
