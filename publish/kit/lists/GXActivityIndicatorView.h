#pragma once

#include "platform/ui/kernel/View.h"
#include "publish/kit/images/GXImageView.h"

#include <memory>

namespace ui {
class ImageView;
}

// The kit's own spinner: a dark rounded square with a white wheel turning through the kit's twelve frames,
// shown only while animating.
class GXActivityIndicatorView : public ui::View, public GXActivityIndicator {
public:
    static constexpr double kFrameCycle = 0.75;
    static std::shared_ptr<GXActivityIndicatorView> create(const ui::Rect& frame);
    const char* className() const override { return "GXActivityIndicatorView"; }

    void startAnimating() override;
    void stopAnimating() override;
    [[nodiscard]] bool isAnimating() const override { return animating_; }
    const std::shared_ptr<ui::View>& backgroundSquare() const { return square_; }
    const std::shared_ptr<ui::ImageView>& wheel() const { return wheel_; }

protected:
    friend class ui::View;
    GXActivityIndicatorView() = default;

private:
    std::shared_ptr<ui::View> square_;
    std::shared_ptr<ui::ImageView> wheel_;
    bool animating_ = false;
};
