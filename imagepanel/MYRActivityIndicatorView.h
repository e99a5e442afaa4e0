#pragma once

#include "platform/ui/View.h"

// A 30-point spinner in the accent colour: eight dots around a ring, fading towards the tail.
class MYRActivityIndicatorView : public ui::View {
public:
    static std::shared_ptr<MYRActivityIndicatorView> init();
    const char* className() const override { return "MYRActivityIndicatorView"; }
    static constexpr double kSize = 30;

    void setAccentColor(const ui::Color& color);
    // Shows the spinner and starts it.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // Hiding stops the animation.
    void setHidden(bool hidden) override;

protected:
    friend class ui::View;
    MYRActivityIndicatorView() = default;

private:
    void setUp();
    void setAnimating(bool v) { setObservedValue("isAnimating", animating_, v); }
    bool animating_ = false;
};
