#pragma once

#include "app/organizer/coaching/CoachingCardView.h"

namespace ui {
class ImageView;
}

// The coaching card shown before the first brush menu while the brush capture application is missing: brush
// art across the card, the store badge on its bottom edge, the heading and description, and Continue.
class CoachingBrushesView : public CoachingCardView {
public:
    static std::shared_ptr<CoachingBrushesView> coachingBrushesView();
    const char* className() const override { return "CoachingBrushesView"; }

    // The root view closes the card, then the continuation runs. No flag is set here.
    void hideOverlayAndNeverShowAgain(bool animated) { hideOverlay(animated); }
    // Continue.
    void hideOverlayAndNeverShowAgainAnimated() { hideOverlay(true); }
    // The store badge: the card goes at once (the caller's close runs), then the store page opens.
    void onAppStoreButton();
    // The brush capture application's store page, a setting; a missing setting is logged.
    static void openBrushCaptureStorePage();

    const std::shared_ptr<ui::ImageView>& artImageView() const { return artImageView_; }
    const std::shared_ptr<ui::Button>& appStoreButton() const { return appStoreButton_; }

protected:
    friend class ui::View;
    CoachingBrushesView() = default;

private:
    void build();

    std::shared_ptr<ui::ImageView> artImageView_;
    std::shared_ptr<ui::Button> appStoreButton_;
};
