// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rgbimage.h"

// Turns a picture as stored into the picture as it is meant to be seen, for
// an EXIF orientation code: 2 mirrored left to right, 3 turned half round,
// 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 to be
// turned a quarter clockwise, 7 mirrored along the other diagonal, 8 to be
// turned a quarter anticlockwise. Codes 5 to 8 swap width and height. Code 1
// and codes outside 1..8 return the picture unchanged.
RgbImage TurnUpright(RgbImage picture, int orientation);
