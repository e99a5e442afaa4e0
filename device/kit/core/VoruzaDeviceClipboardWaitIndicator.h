#pragma once

#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

namespace ui {
class ActivityIndicatorView;
}

// A spinner in a small rounded box, shown over a screen while a long operation runs.
class VoruzaDeviceClipboardWaitIndicator : public ui::View {
public:
    // Size 0: the large white spinner; any other size the small one.
    static std::shared_ptr<VoruzaDeviceClipboardWaitIndicator> initWithFrame(const ui::Rect& frame,
                                                                             std::int64_t andSize);
    const char* className() const override { return "VoruzaDeviceClipboardWaitIndicator"; }

    // Spins on a dark box that fades in over 0.25 s; nothing when already spinning.
    void startAnimatingWithBackground();
    void stopAnimating();
    bool isAnimating() const;
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return indicator_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDeviceClipboardWaitIndicator() = default;

private:
    std::int64_t size_ = 0;
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};
