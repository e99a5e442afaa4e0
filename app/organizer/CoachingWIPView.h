#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The coaching card shown before the first work-in-progress share: its picture, the comment bubbles, the
// heading and description, and Continue, which closes the card and then runs the continuation.
class CoachingWIPView : public ui::View {
public:
    static std::shared_ptr<CoachingWIPView> coachingWIPView();
    const char* className() const override { return "CoachingWIPView"; }

    void setOnContinue(std::function<void()> onContinue) { onContinue_ = std::move(onContinue); }
    // Continue: the root view closes the card, then the continuation runs. No flag is set here.
    void hideOverlayAndNeverShowAgain();

    const std::shared_ptr<ui::ImageView>& pellocImageView() const { return pellocImageView_; }
    const std::shared_ptr<ui::ImageView>& commentsImageView() const { return commentsImageView_; }
    const std::shared_ptr<ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::View>& divider() const { return divider_; }
    const std::shared_ptr<ui::Button>& continueButton() const { return continueButton_; }

protected:
    friend class ui::View;
    CoachingWIPView() = default;

private:
    void build();

    std::shared_ptr<ui::ImageView> pellocImageView_;
    std::shared_ptr<ui::ImageView> commentsImageView_;
    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::Button> continueButton_;
    std::function<void()> onContinue_;
};
