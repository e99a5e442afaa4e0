#pragma once

#include "platform/ui/kernel/View.h"

#include <optional>

namespace ns {
class Timer;
}

namespace ui {

// With the platform's values.
enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// Twelve spokes of fading alpha that turn one step at a time, twelve steps a second on the run loop's clock
// while animating; nothing is scheduled while stopped. Hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    static std::shared_ptr<ActivityIndicatorView> create(ActivityIndicatorViewStyle style);
    ~ActivityIndicatorView() override;
    const char* className() const override { return "ActivityIndicatorView"; }

    // 37 points for the large style, 20 for the others.
    static double sizeForStyle(ActivityIndicatorViewStyle style);
    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    // White for the white styles, grey for the grey one, unless set.
    Color color() const;
    void setColor(std::optional<Color> color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }

    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect& rect) override;

protected:
    friend class View;
    ActivityIndicatorView() = default;

private:
    ActivityIndicatorViewStyle style_ = ActivityIndicatorViewStyle::White;
    std::optional<Color> color_;
    bool hidesWhenStopped_ = true;
    std::shared_ptr<ns::Timer> timer_;
    int step_ = 0;
};

} // namespace ui
