// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QWidget;

// The windows are laid out in fixed pixels for a font whose characters are
// 11 pixels high; the desktop's default family at that size keeps every
// caption inside its control.
void UseWindowFont(QWidget* window);

// Whether "i", "W" and "0" advance the pen by the same width: text set in the
// font lines up in columns of blanks.
bool HasEqualAdvances(const QFont& font);

// A font of the given pixel size whose characters are all one width: the
// desktop's fixed font where it is, otherwise the first installed family that
// is (some monospace fonts do not declare themselves fixed, and a desktop
// may map its fixed font to a proportional one). The desktop's fixed font
// when no family qualifies.
QFont FixedWidthFont(int pixelSize);
