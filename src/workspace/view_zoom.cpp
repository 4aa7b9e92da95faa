// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_zoom.h"

#include <algorithm>

namespace {

// The left (or top) edge of a picture extent long in an area extent long,
// its relative place centre at the area's middle: inside the edges where it
// is longer, in the middle where it is not.
double Edge(double centre, double extent, double area)
{
    if (extent <= area) {
        return (area - extent) / 2;
    }
    return std::clamp(area / 2 - centre * extent, area - extent, 0.0);
}

// The relative place kept so that the picture's edges stay outside the area
// (unchanged where the picture is not longer than the area).
double KeepInside(double centre, double extent, double area)
{
    if (extent <= area) {
        return centre;
    }
    const double half = area / (2 * extent);
    return std::clamp(centre, half, 1 - half);
}

}  // namespace

double ViewZoom::Factor(Level level)
{
    switch (level) {
    case Level::Half: return 0.5;
    case Level::Full: return 1;
    case Level::Double: return 2;
    case Level::Fit: return 0;
    }
    return 0;
}

int ViewZoom::Percent() const
{
    return static_cast<int>(Factor(level_) * 100);
}

void ViewZoom::SetZoom(Level level, std::optional<Anchor> anchor)
{
    level_ = level;
    if (level_ == Level::Fit) {
        centreX_ = 0.5;
        centreY_ = 0.5;
        anchor_.reset();
        return;
    }
    if (anchor) {
        anchor_ = anchor;
    }
}

void ViewZoom::Toggle(std::optional<Anchor> anchor)
{
    SetZoom(level_ == Level::Fit ? Level::Full : Level::Fit, anchor);
}

void ViewZoom::StepIn(std::optional<Anchor> anchor)
{
    switch (level_) {
    case Level::Fit: SetZoom(Level::Half, anchor); return;
    case Level::Half: SetZoom(Level::Full, anchor); return;
    case Level::Full:
    case Level::Double: SetZoom(Level::Double, anchor); return;
    }
}

void ViewZoom::StepOut(std::optional<Anchor> anchor)
{
    switch (level_) {
    case Level::Double: SetZoom(Level::Full, anchor); return;
    case Level::Full: SetZoom(Level::Half, anchor); return;
    case Level::Half:
    case Level::Fit: SetZoom(Level::Fit); return;
    }
}

ViewZoom::Place ViewZoom::PlaceIn(Size picture, Size area) const
{
    if (picture.Width <= 0 || picture.Height <= 0) {
        return {};
    }
    double scale = Factor(level_);
    if (level_ == Level::Fit) {
        scale = std::min({1.0, area.Width / picture.Width, area.Height / picture.Height});
    }
    const double width = picture.Width * scale;
    const double height = picture.Height * scale;
    if (level_ == Level::Fit) {
        return {(area.Width - width) / 2, (area.Height - height) / 2, width, height};
    }
    return {Edge(centreX_, width, area.Width), Edge(centreY_, height, area.Height), width, height};
}

ViewZoom::Anchor ViewZoom::AnchorAt(const Place& place, double areaX, double areaY)
{
    Anchor anchor;
    anchor.AreaX = areaX;
    anchor.AreaY = areaY;
    if (place.Width > 0 && place.Height > 0) {
        anchor.PictureX = std::clamp((areaX - place.Left) / place.Width, 0.0, 1.0);
        anchor.PictureY = std::clamp((areaY - place.Top) / place.Height, 0.0, 1.0);
    }
    return anchor;
}

void ViewZoom::Settle(Size picture, Size area)
{
    if (level_ == Level::Fit || picture.Width <= 0 || picture.Height <= 0) {
        return;
    }
    const double width = picture.Width * Factor(level_);
    const double height = picture.Height * Factor(level_);
    if (anchor_) {
        // The picture point goes to the area point: its left edge is then
        // AreaX - PictureX * width, and the middle of the area is there.
        centreX_ = (area.Width / 2 - (anchor_->AreaX - anchor_->PictureX * width)) / width;
        centreY_ = (area.Height / 2 - (anchor_->AreaY - anchor_->PictureY * height)) / height;
        anchor_.reset();
    }
    centreX_ = KeepInside(centreX_, width, area.Width);
    centreY_ = KeepInside(centreY_, height, area.Height);
}

void ViewZoom::Pan(double dx, double dy, Size picture, Size area)
{
    if (level_ == Level::Fit || picture.Width <= 0 || picture.Height <= 0) {
        return;
    }
    const double width = picture.Width * Factor(level_);
    const double height = picture.Height * Factor(level_);
    if (width > area.Width) {
        centreX_ = KeepInside(centreX_ - dx / width, width, area.Width);
    }
    if (height > area.Height) {
        centreY_ = KeepInside(centreY_ - dy / height, height, area.Height);
    }
}
