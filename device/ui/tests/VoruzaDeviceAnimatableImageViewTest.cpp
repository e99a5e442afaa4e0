/*
 * Steps an animated image view by hand and checks which frame it shows and whether the change
 * fades. The fixture sets an interval of 0.1 s, and each test advances the clock just past the
 * ticks it wants. Frames are told apart by their pixel buffers, not by their colour.
 */
#include "device/ui/VoruzaDeviceAnimatableImageView.h"
#include "platform/ca/Animation.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace {

// Fills 2 x 2 pixels of 4 bytes, 16 in all, with an opaque grey; 0.5 becomes 127, since 127.5 is
// truncated. Each call makes a new image, so data() identifies a frame.
cg::Image solid(double grey)
{
    auto image = cg::Image::create(2, 2, cg::PixelFormat::RGBA8Premultiplied);
    auto* p = image.mutableData();
    for (int i = 0; i < 16; i += 4) {
        p[i] = p[i + 1] = p[i + 2] = std::uint8_t(grey * 255);
        p[i + 3] = 255;
    }
    return image;
}

class AnimatableImageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = VoruzaDeviceAnimatableImageView::create();
        view->setAnimationDuration(0.1);
        window->addSubview(view);
    }
    bool fading() const
    {
        // The cast also gives null when the key holds no animation, so a missing fade reads as
        // false.
        auto t = std::dynamic_pointer_cast<ca::Transition>(view->layer()->animationForKey(ca::Transition::kLayerKey));
        return t && t->type() == "fade" && t->duration() == 0.5 &&
               t->timingFunction() == ca::TimingFunction::EaseInEaseOut;
    }
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 100, 100});
    std::shared_ptr<VoruzaDeviceAnimatableImageView> view;
};

TEST_F(AnimatableImageViewTest, TicksStepThroughTheFramesWrappingAndFadeEachChange)
{
    const std::vector<cg::Image> frames = {solid(0), solid(0.5), solid(1)};
    view->setAnimationImages(frames);
    view->startAnimating();
    EXPECT_EQ(view->currentFrameIndex(), 0);
    for (std::int64_t expected : {1, 2, 0, 1}) {
        // A fade lasts 0.5 s and outlives the 0.1 s tick, so the old one is removed to prove that
        // this tick added its own.
        view->layer()->removeAllAnimations();
        // Slightly over the interval, so rounding cannot hold the tick back. Four steps reach
        // 0.4004 s, still short of a fifth tick at 0.5 s.
        app.advance(0.1001);
        EXPECT_EQ(view->currentFrameIndex(), expected);
        EXPECT_EQ(view->image().data(), frames[std::size_t(expected)].data());
        EXPECT_TRUE(fading()) << expected;
    }
    // Stopping rewinds but leaves the frame on screen; later ticks are gone.
    view->stopAnimating();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->currentFrameIndex(), 0);
    EXPECT_EQ(view->image().data(), frames[1].data());
    // Long enough for several ticks, had the timer survived.
    app.advance(0.5);
    EXPECT_EQ(view->image().data(), frames[1].data());
    // New frames stop a running animation.
    view->startAnimating();
    view->setAnimationImages({solid(1)});
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(AnimatableImageViewTest, OneFrameKeepsShowingWithAFadeAndNoFramesChangesNothing)
{
    const cg::Image only = solid(0.5), still = solid(1);
    view->setAnimationImages({only});
    view->startAnimating();
    app.advance(0.1001);
    EXPECT_EQ(view->currentFrameIndex(), 0);
    EXPECT_EQ(view->image().data(), only.data());
    EXPECT_TRUE(fading());

    view->setAnimationImages({});
    // Clears the fade left by the single frame, so the last check speaks only for the empty list.
    view->layer()->removeAllAnimations();
    view->setImage(still);
    view->startAnimating();
    // Three intervals pass, yet with no frames the image set by hand stays.
    app.advance(0.35);
    EXPECT_TRUE(view->isAnimating()) << "the timer runs";
    EXPECT_EQ(view->image().data(), still.data());
    EXPECT_FALSE(fading());
}

} // namespace
