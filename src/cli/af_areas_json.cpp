// SPDX-License-Identifier: GPL-3.0-or-later
#include "af_areas_json.h"

#include "exif/imgdata.h"
#include "makernotes/af_area.h"

void AddAfAreasJson(nlohmann::ordered_json& object, const TimgData& reading)
{
    const TAfAreas af = AfAreasOfPicture(reading);
    // An empty array, not null, when the picture has no areas.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TAfArea& a : af.Areas) {
        nlohmann::ordered_json area;
        area["x"] = a.X;
        area["y"] = a.Y;
        area["width"] = a.Width;
        area["height"] = a.Height;
        // The camera's value where it records one, JSON null where the optional is empty.
        area["inFocus"] = a.InFocus ? nlohmann::ordered_json(*a.InFocus) : nlohmann::ordered_json(nullptr);
        list.push_back(std::move(area));
    }
    object["AFAreas"] = std::move(list);
    // An empty Maker stands for no frame data: "AFAreasImage" is then null, while "AFAreas" is
    // still written as it is.
    if (af.Maker.empty()) {
        object["AFAreasImage"] = nullptr;
        return;
    }
    nlohmann::ordered_json image;
    image["width"] = af.FrameWidth;
    image["height"] = af.FrameHeight;
    image["maker"] = af.Maker;
    image["record"] = af.Record;
    image["areaMode"] = af.AreaMode;
    image["approximate"] = af.Approximate;
    object["AFAreasImage"] = std::move(image);
}
