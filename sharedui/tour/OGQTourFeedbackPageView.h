#pragma once

#include "sharedui/tour/OGQTourPageView.h"

#include <memory>
#include <optional>
#include <string>

namespace ca {
class DisplayLink;
}
namespace ui {
class AttachmentBehavior;
class DynamicAnimator;
class ImageView;
} // namespace ui

// The tour page that shows publishing: a background, a published work's picture and three network badges,
// each picture held by a spring to an anchor that the page moves as it scrolls in. A display link ends the
// springs' last small swings exactly on their anchors and sleeps while they rest; it holds the view, so the
// owner must call prepForDealloc before letting the view go.
class OGQTourFeedbackPageView : public OGQTourPageView {
public:
    static std::shared_ptr<OGQTourFeedbackPageView>
    initWithFrame(const ui::Rect& frame, const std::optional<std::string>& cellImageName,
                  const std::optional<std::string>& cellShortPhoneImageName,
                  const std::optional<std::string>& cellLargePhoneImageName,
                  const std::optional<std::string>& cellNormalPhoneImageName);
    ~OGQTourFeedbackPageView() override;
    const char* className() const override { return "OGQTourFeedbackPageView"; }
    // Starts reading on worker threads what the page shows on this device, with the pad's gallery cell, ahead of
    // its making.
    static void prefetchImages(const std::optional<std::string>& cellImageName);

    // Ends the display link, which lets the view go.
    void prepForDealloc();
    void displayLinkTick();

    // Alphas are given to the pictures as they are, unclamped.
    double backgroundAlpha() const { return backgroundAlpha_; }
    void setBackgroundAlpha(double alpha);
    double folivoAlpha() const { return folivoAlpha_; }
    void setFolivoAlpha(double alpha);
    double facebookAlpha() const { return facebookAlpha_; }
    void setFacebookAlpha(double alpha);
    double twitterAlpha() const { return twitterAlpha_; }
    void setTwitterAlpha(double alpha);
    // Offsets of the springs' anchors from their resting places; halved on a phone.
    double galleryCellYOffset() const { return galleryCellYOffset_; }
    void setGalleryCellYOffset(double y);
    double folivoYOffset() const { return folivoYOffset_; }
    void setFolivoYOffset(double y);
    double facebookYOffset() const { return facebookYOffset_; }
    void setFacebookYOffset(double y);
    double twitterYOffset() const { return twitterYOffset_; }
    void setTwitterYOffset(double y);

    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<ui::ImageView>& galleryCellImageView() const { return galleryCellImageView_; }
    const std::shared_ptr<ui::ImageView>& folivoImageView() const { return folivoImageView_; }
    const std::shared_ptr<ui::ImageView>& facebookImageView() const { return facebookImageView_; }
    const std::shared_ptr<ui::ImageView>& twitterImageView() const { return twitterImageView_; }
    const ui::DynamicAnimator& dynamicAnimator() const { return *dynamicAnimator_; }
    const std::shared_ptr<ca::DisplayLink>& displayLink() const { return displayLink_; }
    double backgroundHeight() const { return backgroundHeight_; }
    double galleryCellY() const { return galleryCellY_; }

protected:
    friend class ui::View;
    OGQTourFeedbackPageView() = default;

private:
    void createContentView(const ui::Rect& frame);
    void createBackgroundImageView();
    void createGalleryCellImageView();
    void createFolivoImageView();
    void createFacebookImageView();
    void createTwitterImageView();
    void createDynamicAnimator();
    void createDisplayLink();
    // Wakes the display link while a moved anchor sets the springs going.
    void resumeSettling();
    std::shared_ptr<ui::ImageView> createIcon(const std::string& padName, const std::string& phoneName, double x,
                                              double yOffset);
    double phoneHalved(double y) const;

    bool isPad_ = false;
    bool isShortPhone_ = false;
    bool isLargePhone_ = false;
    double socialIconSpacing_ = 0;
    double socialIconOffsetPhone_ = 46;
    double centerX_ = 0;
    double backgroundHeight_ = 0;
    double galleryCellY_ = 0;
    std::optional<std::string> cellImageName_, cellShortPhoneImageName_, cellLargePhoneImageName_,
        cellNormalPhoneImageName_;

    double backgroundAlpha_ = 1, folivoAlpha_ = 1, facebookAlpha_ = 1, twitterAlpha_ = 1;
    double galleryCellYOffset_ = 0, folivoYOffset_ = 0, facebookYOffset_ = 0, twitterYOffset_ = 0;

    std::shared_ptr<ui::ImageView> backgroundImageView_, galleryCellImageView_, folivoImageView_, facebookImageView_,
        twitterImageView_;
    std::unique_ptr<ui::DynamicAnimator> dynamicAnimator_;
    std::shared_ptr<ui::AttachmentBehavior> galleryCellAttachment_, folivoAttachment_, facebookAttachment_,
        twitterAttachment_;
    std::shared_ptr<ca::DisplayLink> displayLink_;
};
