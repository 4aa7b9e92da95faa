// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera_segments.h"

// Turns the EXIF thumbnail in camera as the picture is turned by its
// Orientation, so that programs showing it show it upright once the stored
// Orientation is 1; call before MarkUpright. The turned thumbnail is encoded
// baseline at quality 90. One that cannot be turned (not where its tags say,
// not a JPEG that decodes cleanly, more than a million pixels, no room left
// in the segment) is dropped. Nothing happens when the picture stands upright.
CameraSegments::ThumbnailTurn TurnExifThumbnail(CameraSegments& camera);
