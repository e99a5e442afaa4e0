#pragma once

#include "app/organizer/coaching/CoachingCardView.h"

namespace ui {
class ImageView;
}

// The coaching card shown before the first work-in-progress share: its picture, the comment bubbles, the
// heading and description, and Continue, which closes the card and then runs the continuation.
class CoachingWIPView : public CoachingCardView {
public:
    static std::shared_ptr<CoachingWIPView> coachingWIPView();
    const char* className() const override { return "CoachingWIPView"; }

    // Continue: the root view closes the card, then the continuation runs. No flag is set here.
    void hideOverlayAndNeverShowAgain() { hideOverlay(true); }

    const std::shared_ptr<ui::ImageView>& pellocImageView() const { return pellocImageView_; }
    const std::shared_ptr<ui::ImageView>& commentsImageView() const { return commentsImageView_; }

protected:
    friend class ui::View;
    CoachingWIPView() = default;

private:
    void build();

    std::shared_ptr<ui::ImageView> pellocImageView_;
    std::shared_ptr<ui::ImageView> commentsImageView_;
};
