#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <deque>
#include <memory>
#include <optional>

class TWKImagePixelData;
namespace ui {
class ActivityIndicatorView;
class ImageView;
} // namespace ui

// Told of every colour the loupe samples.
class MYREyedropperDelegate {
public:
    virtual ~MYREyedropperDelegate() = default;
    virtual void eyedropperDidSampleColor(const ui::Color& color) = 0;
};

// One position of a drag with its time on the run loop's clock.
class MYREyedropperSample {
public:
    MYREyedropperSample(double x, double y, ns::Clock::TimePoint timestamp) : x(x), y(y), timestamp(timestamp) {}
    double x, y;
    ns::Clock::TimePoint timestamp;
};

// The eyedropper's loupe: it floats above a source picture covering the parent bounds, follows the position the
// host gives it (above the finger, kept inside the parent), shows the picture around that position magnified two
// times in a round window, samples the one pixel under it and reports each sample. Its ring shows the new colour
// over the previous one. Touches go through it. At a drag's end it settles on the newest position at least
// 0.2 s old, so a lifting finger does not shift the sample.
class MYREyedropperView : public ui::View {
public:
    static constexpr double kLiftOff = 0.2;

    static std::shared_ptr<MYREyedropperView> createEyedropperView(const ui::Rect& parentBounds);
    static std::shared_ptr<MYREyedropperView> initWithFrame(const ui::Rect& frame, const ui::Rect& parentBounds);
    const char* className() const override { return "MYREyedropperView"; }

    std::shared_ptr<MYREyedropperDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MYREyedropperDelegate> delegate) { delegate_ = std::move(delegate); }

    void prepareEyedropperWithImage(const cg::Image& image, const ui::Color& previousColor);
    void prepareEyedropperWithSourceView(const std::shared_ptr<ui::View>& view, const ui::Color& previousColor);
    void transformDidFinishWithImage(const cg::Image& image, const ui::Rect& parentBounds);
    void transformDidFinishWithBounds(const ui::Rect& parentBounds);
    void sourceViewBeingTransformed();

    void beginMoveEyedropperToPosition(ui::Point point);
    void continueMoveEyedropperToPosition(ui::Point point);
    void endMoveEyedropperToPosition(ui::Point point);
    void cancelMoveEyedropper();
    void moveEyedropperToPosition(ui::Point point);

    // Grows in from a point over 0.2 s; only while hidden.
    void appear();
    // Shrinks away over 0.2 s and leaves its superview; only while shown.
    void dismiss();
    // Hands the previous colour back to the host.
    void cancel();
    void setPreviousSampleColor(const ui::Color& color);

    ui::Point uvToXY(ui::Point uv) const;
    ui::Point xyToUV(ui::Point xy) const;
    // Reduced so that no more than about 2^20 pixels are kept: the area over 2^20 divides each side.
    static std::shared_ptr<TWKImagePixelData> createPixelData(const cg::Image& image);
    static double reductionFactor(const cg::Image& image);

    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;
    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

    bool isTracking() const { return tracking_; }
    const ui::Rect& parentBounds() const { return parentBounds_; }
    ui::Point touchPoint() const { return touchPoint_; }
    const std::optional<ui::Color>& sampleColor() const { return sampleColor_; }
    const ui::Color& previousSampleColor() const { return previousSampleColor_; }
    const cg::Image& sourceImage() const { return sourceImage_; }
    const std::shared_ptr<TWKImagePixelData>& pixelData() const { return pixelData_; }
    double loupeImageRadius() const { return loupeImageRadius_; }
    const std::shared_ptr<ui::ImageView>& loupeImageView() const { return loupeImageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }

protected:
    friend class ui::View;
    MYREyedropperView() = default;

private:
    void createView(const ui::Rect& bounds);
    void setSourceImage(const cg::Image& image);
    void updateSourceImage();
    void updateLoupeSampleImage();
    void updateSampleColor();
    void moveLoupe(ui::Point point);
    void record(ui::Point point);

    std::weak_ptr<MYREyedropperDelegate> delegate_;
    ui::Rect parentBounds_;
    ui::Point touchPoint_{0.5, 0.5};
    std::optional<ui::Color> sampleColor_;
    ui::Color previousSampleColor_{0, 0, 0, 1};
    std::weak_ptr<ui::View> sourceView_;
    cg::Image sourceImage_;
    std::shared_ptr<TWKImagePixelData> pixelData_;
    cg::Image loupeImage_;
    double loupeImageRadius_ = 50;
    std::shared_ptr<ui::ImageView> loupeImageView_;
    std::shared_ptr<ui::ImageView> frameView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    bool tracking_ = false;
    // Positions of the running drag, newest first.
    std::deque<MYREyedropperSample> samples_;
};
