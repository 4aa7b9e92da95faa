// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_zoom.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using Level = ViewZoom::Level;

// The picture is 4:3 and the area 3:2, so fitting is limited by height: a scale of 400/3000 gives
// a fitted width of about 533.3 and leaves room at the sides.
constexpr ViewZoom::Size kPicture{4000, 3000};
constexpr ViewZoom::Size kArea{600, 400};

// Percent reads 0 while fitted. StepIn goes from fit to 50, 100 and 200, then stays at 200.
// StepOut walks back down and stays at fit. Toggle goes from fit to Full and back to fit.
TEST(ViewZoom, StepsThroughFitHalfFullDoubleAndStaysAtTheEnds)
{
    ViewZoom zoom;
    std::vector<int> percents;
    for (int i = 0; i < 5; ++i) {
        zoom.StepIn();
        percents.push_back(zoom.Percent());
    }
    for (int i = 0; i < 5; ++i) {
        zoom.StepOut();
        percents.push_back(zoom.Percent());
    }
    EXPECT_EQ(percents, (std::vector<int>{50, 100, 200, 200, 200, 100, 50, 0, 0, 0}));
    zoom.Toggle();
    EXPECT_EQ(zoom.Zoom(), Level::Full);
    zoom.Toggle();
    EXPECT_TRUE(zoom.Fit());
}

TEST(ViewZoom, ThePointUnderThePointerStaysUnderIt)
{
    ViewZoom zoom;
    const ViewZoom::Place fit = zoom.PlaceIn(kPicture, kArea);
    EXPECT_DOUBLE_EQ(fit.Width, 4000 * 400 / 3000.0);
    EXPECT_DOUBLE_EQ(fit.Height, 400);
    // The pointer at picture point (0.3, 0.6) in the fitted picture.
    const double x = fit.Left + 0.3 * fit.Width;
    const double y = fit.Top + 0.6 * fit.Height;
    // AnchorAt records which picture point lies under (x, y) in the fitted place. After the zoom
    // change, Settle with the same sizes comes before PlaceIn so that the new place keeps that
    // point under the pointer.
    zoom.Toggle(ViewZoom::AnchorAt(fit, x, y));
    zoom.Settle(kPicture, kArea);
    const ViewZoom::Place full = zoom.PlaceIn(kPicture, kArea);
    EXPECT_DOUBLE_EQ(full.Width, 4000);
    // At 100% the point 0.3 across is 1200 pixels into the picture, so Left must be x minus 1200.
    EXPECT_NEAR(full.Left + 0.3 * 4000, x, 1e-9);
    EXPECT_NEAR(full.Top + 0.6 * 3000, y, 1e-9);
    // From the keyboard the middle stays.
    const double middleX = (kArea.Width / 2 - full.Left) / full.Width;
    zoom.StepIn();
    zoom.Settle(kPicture, kArea);
    const ViewZoom::Place twice = zoom.PlaceIn(kPicture, kArea);
    EXPECT_NEAR((kArea.Width / 2 - twice.Left) / twice.Width, middleX, 1e-9);
}

TEST(ViewZoom, PanningAndAnchorsStopAtTheEdges)
{
    ViewZoom zoom;
    zoom.SetZoom(Level::Full);
    zoom.Settle(kPicture, kArea);
    // Far past the left and top edges: the corner stays at the area's corner.
    zoom.Pan(100000, 100000, kPicture, kArea);
    ViewZoom::Place place = zoom.PlaceIn(kPicture, kArea);
    EXPECT_DOUBLE_EQ(place.Left, 0);
    EXPECT_DOUBLE_EQ(place.Top, 0);
    zoom.Pan(-100000, -100000, kPicture, kArea);
    place = zoom.PlaceIn(kPicture, kArea);
    EXPECT_DOUBLE_EQ(place.Left + place.Width, kArea.Width);
    EXPECT_DOUBLE_EQ(place.Top + place.Height, kArea.Height);
    // An anchor at the picture's corner is pulled back inside.
    zoom.SetZoom(Level::Double, ViewZoom::Anchor{0, 0, 300, 200});
    zoom.Settle(kPicture, kArea);
    place = zoom.PlaceIn(kPicture, kArea);
    EXPECT_DOUBLE_EQ(place.Left, 0);
    EXPECT_DOUBLE_EQ(place.Top, 0);
    // A picture narrower than the area stands in its middle and does not pan.
    const ViewZoom::Size small{200, 1000};
    zoom.SetZoom(Level::Full);
    zoom.Pan(50, 0, small, kArea);
    place = zoom.PlaceIn(small, kArea);
    // At 100% the 200-wide picture is centred at (600 - 200) / 2 = 200, and the 50-pixel pan does
    // not move it.
    EXPECT_DOUBLE_EQ(place.Left, 200);
    EXPECT_DOUBLE_EQ(place.Top, 0);
}

TEST(ViewZoom, TheRelativePlaceCarriesToAPictureOfAnotherSize)
{
    ViewZoom zoom;
    zoom.SetZoom(Level::Full, ViewZoom::Anchor{0.25, 0.75, 300, 200});
    zoom.Settle(kPicture, kArea);
    EXPECT_DOUBLE_EQ(zoom.CentreX(), 0.25);
    EXPECT_DOUBLE_EQ(zoom.CentreY(), 0.75);
    // The centre is kept as fractions, so a 2000 by 1500 picture still puts 0.25 and 0.75 of
    // itself under the anchor point: Left = 300 - 500 and Top = 200 - 1125.
    const ViewZoom::Place other = zoom.PlaceIn({2000, 1500}, kArea);
    EXPECT_DOUBLE_EQ(300 - other.Left, 0.25 * 2000);
    EXPECT_DOUBLE_EQ(200 - other.Top, 0.75 * 1500);
}

}  // namespace
