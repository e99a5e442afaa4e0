#pragma once

#include "platform/foundation/Clock.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <deque>
#include <memory>
#include <optional>

class MYREyedropperDelegate {
public:
    virtual ~MYREyedropperDelegate() = default;
    virtual void eyedropperDidSampleColor(const ui::Color& color) = 0;
};

// The eyedropper's loupe over a picture of what lies below: it follows the finger within its bounds,
// shows the colour under it against the previous one, and reports every sample. Takes no touches.
class MYREyedropperView : public ui::View {
public:
    static constexpr double kLoupeSize = 96;
    // The loupe rides this far above the finger, so the finger does not cover it.
    static constexpr double kLoupeLift = 70;
    static constexpr double kTrail = 0.2;

    static std::shared_ptr<MYREyedropperView> createEyedropperView(const ui::Rect& bounds);
    const char* className() const override { return "MYREyedropperView"; }

    std::shared_ptr<MYREyedropperDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MYREyedropperDelegate> delegate) { delegate_ = std::move(delegate); }

    void prepareEyedropperWithImage(const cg::Image& image, const ui::Color& previousColor);
    // Grows in over 0.2 s.
    void appear();
    // Fades away and leaves its superview.
    void dismiss();
    // Reports the previous colour as a sample.
    void cancel();
    void sourceViewBeingTransformed();
    void transformDidFinishWithImage(const cg::Image& image, const ui::Rect& bounds);

    void beginMoveEyedropperToPosition(ui::Point point);
    void continueMoveEyedropperToPosition(ui::Point point);
    // Settles on the place sampled about 0.2 s before the lift.
    void endMoveEyedropperToPosition(ui::Point point);
    void cancelMoveEyedropper();

    bool isTracking() const { return tracking_; }
    const cg::Image& sourceImage() const { return image_; }
    const std::optional<ui::Color>& sampledColor() const { return sampled_; }
    const std::shared_ptr<ui::View>& loupeView() const { return loupe_; }
    // The colour of the picture under a point of the view; none outside it.
    std::optional<ui::Color> colorAtPoint(ui::Point point) const;

protected:
    friend class ui::View;
    MYREyedropperView() = default;

private:
    void build();
    void moveTo(ui::Point point);
    void remember(ui::Point point);

    std::weak_ptr<MYREyedropperDelegate> delegate_;
    cg::Image image_;
    ui::Color previous_;
    std::optional<ui::Color> sampled_;
    bool tracking_ = false;
    struct Sample {
        ns::Clock::TimePoint at;
        ui::Point point;
    };
    std::deque<Sample> trail_;
    std::shared_ptr<ui::View> loupe_;
    std::shared_ptr<ui::View> currentHalf_;
    std::shared_ptr<ui::View> previousHalf_;
};
