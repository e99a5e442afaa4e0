/*
 * Checks a slider that pulls values close to its default onto it, and the view that wraps it with
 * a marker at that default. Some tests set values directly, one drags the thumb through a window,
 * and the colour test moves a simulated clock to follow the fade after a catch. Range and default
 * are set before the value, because the width of the catch is a share of the range.
 */
#include "imagepanel/MYRSnapSliderView.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace myr_snap_slider_test {

namespace {

double midX(const ui::Rect& r)
{
    return r.minX() + r.width() / 2;
}
double midY(const ui::Rect& r)
{
    return r.minY() + r.height() / 2;
}

// Its blue of 1.0 is the starting point of the fade step worked out below, so a change here must
// be made there too.
const ui::Color kAccent{0.0, 0.5, 1.0, 1};

class MYRSnapSliderTest : public ::testing::Test {
protected:
    void SetUp() override { ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); }
    std::shared_ptr<MYRSnapSlider> slider(double minimum, double maximum, double defaultValue)
    {
        auto s = MYRSnapSlider::initWithFrame({0, 0, 227, 51});
        s->setMinimumValue(minimum);
        s->setMaximumValue(maximum);
        s->setDefaultValue(defaultValue);
        return s;
    }
    void writePng(const std::shared_ptr<ui::Window>& window, const std::string& name)
    {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(out) / name).string(), cg::ImageType::PNG);
    }
    ui::testing::ApplicationScope app;
};

TEST_F(MYRSnapSliderTest, ValuesNearTheDefaultLandOnIt)
{
    // The catch reaches one fortieth of the range to each side, with the limit itself outside. On
    // 0 to 100 that is 2.5: 52.4 is caught and 52.5 stays. On 1 to 3 it is 0.05: 2.04 is caught
    // and 2.06 stays.
    struct Case {
        double minimum, maximum, defaultValue, set, expected;
    };
    const Case cases[] = {
        {0, 100, 50, 52.4, 50}, {0, 100, 50, 52.5, 52.5}, {0, 100, 50, 47.6, 50}, {0, 100, 50, 47.5, 47.5},
        {1, 3, 2, 2.04, 2},     {1, 3, 2, 2.06, 2.06},    {5, 5, 5, 5, 5},
    };
    // Fading only concerns colour, so each case must give the same value with it on and off.
    for (bool fade : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.minimum << "-" << c.maximum << " set " << c.set << " fade " << fade);
            auto s = slider(c.minimum, c.maximum, c.defaultValue);
            s->setShouldFade(fade);
            s->setValue(c.set, false);
            EXPECT_DOUBLE_EQ(s->value(), c.expected);
        }
    auto s = slider(0, 100, 50);
    s->setValueWithoutSnapping(50.5, false);
    EXPECT_EQ(s->value(), 50.5);
    // An empty range catches nothing, and divides by nothing.
    auto empty = slider(3, 3, 2);
    EXPECT_EQ(empty->snapValue(2.01), 2.01);
}

TEST_F(MYRSnapSliderTest, ADragIsCaughtAtTheDefault)
{
    auto window = ui::Window::create({0, 0, 320, 100});
    auto view = MYRSnapSliderView::initWithFrame({40, 20, 227, 51});
    window->addSubview(view);
    window->makeKeyAndVisible();
    view->slider()->setMaximumValue(100);
    view->setDefaultValue(50);
    // Places the thumb at a known start without any catch. The minimum is left as built, and the
    // sums below take it as 0.
    view->setValueWithoutSnapping(10, false);
    const ui::Rect thumb = view->slider()->thumbRect();
    // Points of travel per unit of value: the thumb's centre moves over the track less one thumb
    // width. With a thumb 27 points wide this would be 200 / 100 = 2, and the drag of 41.5 units
    // 83 points, from 10 to 51.5.
    const double perPoint = (227 - thumb.width()) / 100;
    ui::testing::TouchDriver touches(window);
    const ui::Point from = view->slider()->convertPointToView({midX(thumb), midY(thumb)}, nullptr);
    touches.drag(from, {from.x + 41.5 * perPoint, from.y});
    EXPECT_EQ(view->slider()->value(), 50) << "51.5 is within 2.5 of the default";
}

TEST_F(MYRSnapSliderTest, ACatchFlashesOnceAndFadesBackToGrey)
{
    auto window = ui::Window::create({0, 0, 300, 80});
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto view = MYRSnapSliderView::initWithFrame({20, 10, 260, 51});
    window->addSubview(view);
    window->makeKeyAndVisible();
    auto s = view->slider();
    s->setMaximumValue(100);
    view->setDefaultValue(50);
    s->setShouldFade(true);
    s->setAccentColor(kAccent);
    s->setValueWithoutSnapping(20, false);
    EXPECT_EQ(s->minimumTrackTintColor(), MYRSnapSlider::unsnappedColor());

    s->setValue(51, false);
    EXPECT_EQ(s->minimumTrackTintColor(), kAccent) << "caught";
    writePng(window, "snap_slider_caught.png");
    // Already on the default: no second flash, so the fade is not started over.
    s->setValue(49, false);
    // Passes the pause before the fade, so that the loop can count in steps of 0.3 seconds.
    app.advance(0.5);
    int ticks = 0;
    std::vector<double> blues;
    // The limit of 20 ends the loop if grey is never reached; the checks after it then fail
    // instead of the test hanging.
    while (s->minimumTrackTintColor() != MYRSnapSlider::unsnappedColor() && ticks < 20) {
        app.advance(0.3);
        ++ticks;
        blues.push_back(s->minimumTrackTintColor()->blue);
        if (ticks == 5)
            writePng(window, "snap_slider_fading.png");
    }
    EXPECT_LE(ticks, 15) << "grey again by the fifteenth tick";
    EXPECT_GE(ticks, 10);
    // Each step takes 0.61 / 15, about 0.0407, off the blue. The last sample is left out because
    // it is the final grey itself and need not be a full step away.
    for (std::size_t i = 1; i + 1 < blues.size(); ++i)
        EXPECT_NEAR(blues[i - 1] - blues[i], (1.0 - 0.39) / 15, 1e-9) << "a fifteenth of the way each tick";

    // A move away turns it grey at once, and a late fade start finds nothing to do.
    s->setValue(80, false);
    // Catches again from outside, which sets up a new fade; the move to 90 comes before any time
    // passes, so that fade is still waiting when the two seconds run.
    s->setValue(50, false);
    s->setValue(90, false);
    EXPECT_EQ(s->minimumTrackTintColor(), MYRSnapSlider::unsnappedColor());
    app.advance(2);
    EXPECT_EQ(s->minimumTrackTintColor(), MYRSnapSlider::unsnappedColor());

    // A grey accent ends at the first tick.
    s->setAccentColor(ui::Color{0.4, 0.4, 0.4, 1});
    s->setValue(50, false);
    // The 0.5 second pause plus one step of 0.3.
    app.advance(0.8);
    EXPECT_EQ(s->minimumTrackTintColor(), MYRSnapSlider::unsnappedColor());
}

TEST_F(MYRSnapSliderTest, TheMarkerSitsUnderTheThumbsCentreAtTheDefault)
{
    struct Case {
        double minimum, maximum, defaultValue;
    };
    // The ranges include one that does not start at 0: 3 in 1.5 to 10 lies 1.5 / 8.5, about 0.18,
    // along the way, so a marker placed by value / maximum would miss.
    for (const Case& c : {Case{0, 100, 50}, Case{1.5, 10, 3}, Case{0, 1, 0.8}, Case{0, 500, 40}}) {
        SCOPED_TRACE(c.defaultValue);
        auto view = MYRSnapSliderView::initWithFrame({0, 0, 227, 51});
        view->slider()->setMinimumValue(c.minimum);
        view->slider()->setMaximumValue(c.maximum);
        view->setDefaultValue(c.defaultValue);
        view->setValueWithoutSnapping(c.defaultValue, false);
        const ui::Rect thumb = view->slider()->thumbRect();
        // The marker's centre is rounded to whole points and the thumb's is not, so they may be up
        // to half a point apart.
        EXPECT_NEAR(view->defaultIndicator()->center().x, midX(thumb), 0.5);
        // For the height of 51 this is 25.5 - 5 = 20.5, which std::round takes away from zero to
        // 21.
        EXPECT_EQ(view->defaultIndicator()->center().y, std::round(51 / 2.0 - 5));
        EXPECT_EQ(thumb.width(), view->slider()->currentThumbImage().size().width) << "the thumb is the image";
    }
    // An empty range: the marker at the track's start, where the thumb sits.
    auto view = MYRSnapSliderView::initWithFrame({0, 0, 227, 51});
    view->slider()->setMinimumValue(2);
    view->slider()->setMaximumValue(2);
    view->setDefaultValue(2);
    EXPECT_EQ(view->defaultIndicator()->center().x, std::round(midX(view->slider()->thumbRect())));
    // With equal ends the default's share of the range would be 0 / 0, and a NaN from it would
    // spread into the frame.
    EXPECT_TRUE(std::isfinite(view->defaultIndicator()->frame().minX()));
}

} // namespace

} // namespace myr_snap_slider_test
