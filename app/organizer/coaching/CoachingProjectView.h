#pragma once

#include "app/organizer/coaching/CoachingCardView.h"

namespace ui {
class ImageView;
}

// The coaching card shown before a project is first published: the grid of projects with the three network
// badges across its bottom edge, the heading and description, and Continue.
class CoachingProjectView : public CoachingCardView {
public:
    static std::shared_ptr<CoachingProjectView> coachingProjectView();
    const char* className() const override { return "CoachingProjectView"; }

    // Continue: the root view closes the card, then the continuation runs. No flag is set here.
    void hideOverlayAndNeverShowAgain() { hideOverlay(true); }

    const std::shared_ptr<ui::ImageView>& gridImageView() const { return gridImageView_; }
    const std::shared_ptr<ui::ImageView>& folivoImageView() const { return folivoImageView_; }
    const std::shared_ptr<ui::ImageView>& twitterImageView() const { return twitterImageView_; }
    const std::shared_ptr<ui::ImageView>& facebookImageView() const { return facebookImageView_; }

protected:
    friend class ui::View;
    CoachingProjectView() = default;

private:
    void build();

    std::shared_ptr<ui::ImageView> gridImageView_;
    std::shared_ptr<ui::ImageView> folivoImageView_;
    std::shared_ptr<ui::ImageView> twitterImageView_;
    std::shared_ptr<ui::ImageView> facebookImageView_;
};
