// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>

class TimgData;

// The AF areas of info --json: "AFAreas", an array of
// {"x", "y", "width", "height", "inFocus"} in the stored picture's pixels
// (inFocus null where the camera does not record it; a point has width and
// height 0), and "AFAreasImage", the picture size they refer to with where
// they come from, or null when the maker note gives none.
void AddAfAreasJson(nlohmann::ordered_json& object, const TimgData& reading);
