#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/View.h"

#include <memory>

// The card the brush menu's add button shows while the brush capture application is missing: brush art, a
// heading, a description and the store badge.
class BrushCallToActionView : public ui::View {
public:
    static constexpr double kWidth = 600;
    static constexpr double kHeight = 680;
    static std::shared_ptr<BrushCallToActionView> brushCallToActionView();
    const char* className() const override { return "BrushCallToActionView"; }

    void onAppStoreButton();
    void closeOverlay();

    const std::shared_ptr<ui::ImageView>& artImageView() const { return artImageView_; }
    const std::shared_ptr<ui::Button>& appStoreButton() const { return appStoreButton_; }
    const std::shared_ptr<ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }

protected:
    friend class ui::View;
    BrushCallToActionView() = default;

private:
    void build();

    std::shared_ptr<ui::ImageView> artImageView_;
    std::shared_ptr<ui::Button> appStoreButton_;
    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
};
