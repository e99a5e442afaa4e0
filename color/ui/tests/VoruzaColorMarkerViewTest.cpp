/*
 * Checks the five colour markers of the wheel and the tails that join them to its centre:
 * dragging, selection, sizes, drawing and the mode with a single marker. Two coordinate systems
 * meet here. Marker positions are handed over in the superview, while the wheel's centre and the
 * resulting marker centres are in the marker view, which lies at (10, 20). During a drag the view
 * asks the delegate where the marker may go, moves it to the answer and then reports the new
 * colour. The recording delegate answers with the point it was asked about, converted to the
 * superview.
 */
#include "color/ui/wheel/VoruzaColorMarkerView.h"

#include "ColorUiTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class RecordingMarkerDelegate : public MarkerViewDelegate {
public:
    // The origin is the marker view's place in its superview: asked about (110, 170), the delegate
    // answers (120, 190).
    explicit RecordingMarkerDelegate(ui::Point origin) : origin_(origin) {}
    ui::Point markerOfIndex(unsigned long index, ui::Point position) override
    {
        log.push_back("markerOfIndex:" + std::to_string(index));
        // Where it was asked, in the superview.
        return {position.x + origin_.x, position.y + origin_.y};
    }
    void markerColorChanged(unsigned long index) override
    {
        log.push_back("markerColorChanged:" + std::to_string(index));
    }
    void markerColorSet() override { log.push_back("markerColorSet"); }
    void setSelectedMarker(unsigned long index) override
    {
        log.push_back("setSelectedMarker:" + std::to_string(index));
    }
    void updateSliderForMarkerAtIndex(long) override { log.push_back("updateSliderForMarkerAtIndex"); }
    // One list for every kind of call, so that the tests can check how the calls interleave.
    std::vector<std::string> log;

private:
    ui::Point origin_;
};

class VoruzaColorMarkerViewTest : public colorui::testing::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        markers = VoruzaColorMarkerView::create({10, 20, 300, 300});
        window->addSubview(markers);
        // The markers and tails are made here, ahead of the colours and positions that are set on
        // them by index.
        markers->createMarkerAndTail();
        delegate = std::make_shared<RecordingMarkerDelegate>(markers->frame().origin);
        markers->setDelegate(delegate);
        markers->updateCenter({150, 150});
        const ui::Color colors[5] = {
            {0.9, 0.2, 0.2, 1}, {0.9, 0.7, 0.1, 1}, {0.2, 0.7, 0.3, 1}, {0.1, 0.4, 0.9, 1}, {0.6, 0.2, 0.8, 1}};
        // Given in the superview. Marker 0 at (260, 170) lands on (250, 150), level with the
        // centre at (150, 150); the drawing test relies on that.
        const ui::Point places[5] = {{260, 170}, {110, 80}, {60, 190}, {200, 290}, {250, 90}};
        for (unsigned long i = 0; i < 5; ++i) {
            markers->updateMarkerColor(colors[i], i);
            markers->updatemarkerPosition(places[i], i);
        }
        window->layoutIfNeeded();
    }

    std::shared_ptr<VoruzaColorMarkerView> markers;
    std::shared_ptr<RecordingMarkerDelegate> delegate;
};

TEST_F(VoruzaColorMarkerViewTest, ADragReportsSelectionThenEachStepThenTheEnd)
{
    for (const auto& marker : markers->mMarkers()) {
        EXPECT_TRUE(marker->colorMarkerLoop()->isHidden()) << "no magnifier before a drag";
    }
    // Marker 2's centre is (50, 170) in the marker view, (60, 190) in the window.
    touches->drag({60, 190}, {120, 190}, 5, 0.25);
    touches->advance(0.1);
    // Stops the test on a short log: front() and back() need entries, and size() - 2 is unsigned
    // and would wrap around below two.
    ASSERT_GE(delegate->log.size(), 4u);
    EXPECT_EQ(delegate->log.front(), "setSelectedMarker:2");
    EXPECT_EQ(delegate->log.back(), "markerColorSet");
    // One selection and one end take two entries, and each step a pair: four steps make ten. The
    // division rounds down, so the next line catches an unpaired entry: nine would give three
    // steps and an expected size of eight.
    const std::size_t steps = (delegate->log.size() - 2) / 2;
    EXPECT_EQ(delegate->log.size(), 2 + 2 * steps);
    EXPECT_EQ(steps, 4u) << "the first of the five moves begins the pan; each later one is a step";
    for (std::size_t i = 0; i < steps; ++i) {
        EXPECT_EQ(delegate->log[1 + 2 * i], "markerOfIndex:2");
        EXPECT_EQ(delegate->log[2 + 2 * i], "markerColorChanged:2");
    }
    // The marker went where the delegate said: the last touch point.
    EXPECT_EQ(markers->mMarkers()[2]->center(), (ui::Point{110, 170}));
    EXPECT_EQ(markers->mTails()[2]->mPoint(), (ui::Point{110, 170}));
    EXPECT_TRUE(markers->mMarkers()[2]->colorMarkerLoop()->isHidden()) << "the magnifier goes with the finger";

    // Emptied so that the tap is judged alone; a tap brings a selection but no steps and no end of
    // a drag.
    delegate->log.clear();
    // Marker 4's centre is (250, 90) in the window. The tap falls 20 points below it, outside the
    // unselected disc of radius 16, and still has to select the marker.
    touches->tap({250, 110});
    touches->advance(0.5);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"setSelectedMarker:4"}));
}

TEST_F(VoruzaColorMarkerViewTest, DiscRingAndMagnifierAreConcentric)
{
    // A marker never selected (the single-colour wheel's) shows its first frames.
    const auto& fresh = *markers->mMarkers()[0];
    const ui::Point middle = centre(fresh.bounds());
    EXPECT_EQ(centre(fresh.mBackground()->frame()), middle);
    EXPECT_EQ(centre(fresh.mImageView()->frame()), middle);
    // The magnifier's three discs: white, the colour, white, each ring 3 points wide.
    const ui::Point loop = centre(fresh.colorMarkerOuterLoop()->frame());
    EXPECT_EQ(centre(fresh.colorMarkerMiddleLoop()->frame()), loop);
    EXPECT_EQ(centre(fresh.colorMarkerInnerLoop()->frame()), loop);
    EXPECT_EQ(fresh.colorMarkerOuterLoop()->frame().width() - fresh.colorMarkerMiddleLoop()->frame().width(), 6);
    EXPECT_EQ(fresh.colorMarkerMiddleLoop()->frame().width() - fresh.colorMarkerInnerLoop()->frame().width(), 6);
}

TEST_F(VoruzaColorMarkerViewTest, SelectionGrowsTheDiscAndTheRing)
{
    const auto& marker = markers->mMarkers()[1];
    struct Case {
        bool selected;
        // Widths in points. Selected comes first, so the second case also shows that the marker
        // shrinks back.
        double disc, ring;
    } cases[] = {{true, 47, 52}, {false, 32, 35}};
    for (const Case& c : cases) {
        markers->setSelected(c.selected, 1);
        EXPECT_EQ(marker->mBackground()->frame().width(), c.disc);
        // Half the width keeps the disc a circle: 23.5 when selected, 16 when not.
        EXPECT_EQ(marker->mBackground()->cornerRadius(), c.disc / 2);
        EXPECT_EQ(marker->mImageView()->frame().width(), c.ring);
        EXPECT_EQ(marker->mImageView()->frame().height(), c.ring);
        EXPECT_EQ(marker->mImageView()->image().size().width, c.ring) << "the ring image of that state";
    }
}

TEST_F(VoruzaColorMarkerViewTest, APositionOfTheSuperviewIsMovedIntoTheMarkerView)
{
    markers->updatemarkerPosition({100, 100}, 0);
    // The view's origin (10, 20) is taken off: (100, 100) becomes (90, 80). The tail must end at
    // the same point, or it would part from its marker.
    EXPECT_EQ(markers->mMarkers()[0]->center(), (ui::Point{90, 80}));
    EXPECT_EQ(markers->mTails()[0]->mPoint(), (ui::Point{90, 80}));
}

TEST_F(VoruzaColorMarkerViewTest, TheTailIsALightWedgeAndAMarkerAtTheCentreHasNone)
{
    markers->setSelected(true, 0);
    // A mid grey stands in for the wheel, so that the white rings show in the picture.
    const ui::Color wheel{0.5, 0.5, 0.5, 1};
    markers->setBackgroundColor(wheel);
    const cg::Image image = render(*markers, "colour_markers.png");
    // Between the wheel's centre (150, 150) and marker 0 at (250, 150): the wedge, at scale 2.
    EXPECT_EQ(pixel(image, 2 * 200, 2 * 150), (std::array<int, 4>{239, 239, 239, 255}));
    // Away from every tail: the wheel.
    EXPECT_TRUE(near(pixel(image, 2 * 20, 2 * 20), rgba255(wheel)));
    // The selected marker's ring is white just outside its disc.
    const auto ring = pixel(image, 2 * (250 + 25), 2 * 150);
    // The selected disc has a radius of 23.5 and the ring one of 26, so a point 25 to the right of
    // the centre falls between the two edges.
    EXPECT_GE(std::min({ring[0], ring[1], ring[2]}), 240);

    // Marker 0 lies level with the centre: its tail alone is the same above that line as below it.
    {
        // The tail's layer is drawn by itself at one pixel to a point, so the alpha read below
        // comes from the tail and not from the grey background.
        const cg::Image own = ca::Compositor::renderImage(*markers->mTails()[0]->layer(), 1)
                                  .converted(cg::PixelFormat::RGBA8Premultiplied);
        long drawn = 0, mismatched = 0;
        for (int k = 0; k < 60; ++k) {
            for (int x = 0; x < own.width(); ++x) {
                // Pixel rows 149 and 150 touch the line y = 150 from either side, so k = 0
                // compares the nearest pair and k = 59 rows 90 and 209.
                const auto above = pixel(own, x, 149 - k), below = pixel(own, x, 150 + k);
                drawn += above[3] != 0;
                // A difference of up to two alpha levels is allowed for rounding at the edges.
                mismatched += std::abs(above[3] - below[3]) > 2;
            }
        }
        // Without this, a tail that draws nothing would pass the symmetry check.
        EXPECT_GT(drawn, 100);
        EXPECT_EQ(mismatched, 0);
    }

    markers->updatemarkerPosition({160, 170}, 1); // the centre, in the superview
    // With the marker on the centre the tail has no length and no direction, so not one pixel of
    // it may have any alpha.
    auto& tail = *markers->mTails()[1];
    const cg::Image lone = ca::Compositor::renderImage(*tail.layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
    long drawn = 0;
    for (int y = 0; y < lone.height(); ++y) {
        for (int x = 0; x < lone.width(); ++x) {
            drawn += pixel(lone, x, y)[3] != 0;
        }
    }
    EXPECT_EQ(drawn, 0);
}

TEST_F(VoruzaColorMarkerViewTest, ShowingOneMarkerHidesTheRestAndItsTail)
{
    // Selected beforehand, so that the check below can show that showOneMarker() takes the
    // selection away.
    markers->setSelected(true, 3);
    markers->showOneMarker(3);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(markers->mMarkers()[i]->isHidden(), i != 3) << i;
        // Every tail is hidden, that of the marker still on show included.
        EXPECT_TRUE(markers->mTails()[i]->isHidden()) << i;
    }
    EXPECT_FALSE(markers->mMarkers()[3]->isSelected());
    render(*markers, "colour_markers_one.png");
    markers->showAllMarkers();
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(markers->mMarkers()[i]->isHidden());
        EXPECT_FALSE(markers->mTails()[i]->isHidden());
    }
}

} // namespace
