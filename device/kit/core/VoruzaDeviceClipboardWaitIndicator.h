#pragma once

#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>

namespace ui {
class ActivityIndicatorView;
}

// A spinner in a small rounded box, shown over a card or a screen while a long operation runs. Hidden while
// stopped; starting it shows it and fades it in, stopping hides it at once.
class VoruzaDeviceClipboardWaitIndicator : public ui::View {
public:
    // Size 0: the large white spinner; any other size the small one.
    static std::shared_ptr<VoruzaDeviceClipboardWaitIndicator> initWithFrame(const ui::Rect& frame,
                                                                             std::int64_t andSize);
    const char* className() const override { return "VoruzaDeviceClipboardWaitIndicator"; }

    // Spins on a clear box.
    void startAnimating();
    // Spins on a dark box.
    void startAnimatingWithBackground();
    // Fades the box in over 0.25 s on `color`; nothing at all (the colour neither) when already spinning.
    void startActivityIndicatorAnimation(const ui::Color& color);
    void stopAnimating();
    bool isAnimating() const;
    const std::shared_ptr<ui::ActivityIndicatorView>& waitIndicator() const { return indicator_; }
    std::int64_t indicatorSize() const { return size_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDeviceClipboardWaitIndicator() = default;

private:
    std::int64_t size_ = 0;
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};
