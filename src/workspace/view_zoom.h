// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// The zoom of a picture view and the place of the picture it shows: fit
// (shrunk to the area, never enlarged, centred) or a fixed scale of 50, 100
// or 200 % with the picture point at the middle of the area held as a
// relative place (0 to 1 across and down), so that the same place of the
// next picture of the same kind comes into sight. At a scale the picture
// never leaves the area further than its edge: where it is wider than the
// area its edges stay outside; where it is narrower it stands in the middle.
// Sizes are in pixels: the picture's own, the area's on the screen.
class ViewZoom {
public:
    enum class Level { Fit, Half, Full, Double };

    struct Size {
        double Width = 0;
        double Height = 0;
    };
    // Where the picture stands in the area: its top-left corner and its size
    // there, in area pixels.
    struct Place {
        double Left = 0;
        double Top = 0;
        double Width = 0;
        double Height = 0;
    };
    // A point of the picture (relative, 0 to 1) that is to stand at a point
    // of the area (pixels from its top-left corner).
    struct Anchor {
        double PictureX = 0.5;
        double PictureY = 0.5;
        double AreaX = 0;
        double AreaY = 0;
    };

    Level Zoom() const { return level_; }
    bool Fit() const { return level_ == Level::Fit; }
    // 50, 100 or 200; 0 at fit.
    int Percent() const;
    // Screen pixels per picture pixel at a level; 0 for fit.
    static double Factor(Level level);

    // Goes to level. With an anchor the anchor's picture point is put at its
    // area point as soon as the picture's size is known (Settle); without,
    // the place in the middle stays. Going to fit forgets the place.
    void SetZoom(Level level, std::optional<Anchor> anchor = std::nullopt);
    // Fit and 100 % in turn.
    void Toggle(std::optional<Anchor> anchor = std::nullopt);
    // One step through fit, 50 %, 100 %, 200 %; stays at the ends.
    void StepIn(std::optional<Anchor> anchor = std::nullopt);
    void StepOut(std::optional<Anchor> anchor = std::nullopt);

    // Where a picture of this size stands in the area at the zoom and place
    // held (kept within the edges for this picture; the place held does not
    // change).
    Place PlaceIn(Size picture, Size area) const;
    // The picture point (relative) shown at an area point by PlaceIn.
    static Anchor AnchorAt(const Place& place, double areaX, double areaY);

    // Takes up an anchor waiting for this picture and keeps the place within
    // the edges for it; PlaceIn then shows it there.
    void Settle(Size picture, Size area);
    // Moves the picture by dx, dy area pixels (positive: to the right and
    // down), kept within the edges of this picture. Nothing at fit.
    void Pan(double dx, double dy, Size picture, Size area);

    // The relative place at the middle of the area.
    double CentreX() const { return centreX_; }
    double CentreY() const { return centreY_; }

private:
    Level level_ = Level::Fit;
    double centreX_ = 0.5;
    double centreY_ = 0.5;
    std::optional<Anchor> anchor_;
};
