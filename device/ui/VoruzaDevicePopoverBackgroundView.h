#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"

#include <memory>
#include <optional>

// A popover background whose body and arrow are images in a tint colour (clear unless set), so the content
// floats without chrome. Its settings are shared by the class; a tint change reaches backgrounds made after
// rebuildArrowImages.
class VoruzaDeviceTransparentPopoverBackgroundView : public ui::PopoverBackgroundView {
public:
    static std::shared_ptr<VoruzaDeviceTransparentPopoverBackgroundView> initWithFrame(const ui::Rect& frame);
    // The class as a popover controller takes it, with the metrics as they are now.
    static ui::PopoverBackgroundViewClass viewClass();
    const char* className() const override { return "VoruzaDeviceTransparentPopoverBackgroundView"; }

    static double arrowBase();
    static double arrowHeight();
    static ui::EdgeInsets contentViewInsets();
    static void setArrowBase(double base);
    static void setArrowHeight(double height);
    static void setContentInset(double inset);
    // Stored only: the images are not rebuilt.
    static void setTintColor(std::optional<ui::Color> color);
    static void setShadowEnabled(bool enabled);
    static void setBackgroundImage(cg::Image body, cg::Image up, cg::Image right, cg::Image down, cg::Image left);
    static void rebuildArrowImages();
    static void buildArrowImagesWithTintColor(const ui::Color& color);
    // The class's five images: body, up, right, down, left.
    static cg::Image bodyImage();
    static cg::Image arrowImage(ui::PopoverArrowDirection direction);

    const std::shared_ptr<ui::ImageView>& popoverBackgroundImageView() const { return body_; }
    const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrow_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDeviceTransparentPopoverBackgroundView() = default;

private:
    std::shared_ptr<ui::ImageView> body_;
    std::shared_ptr<ui::ImageView> arrow_;
};

// An opaque, light popover background: a rounded body, a round-tipped arrow and a faint dimming around it.
class VoruzaDevicePopoverBackgroundView : public ui::PopoverBackgroundView {
public:
    static constexpr double kArrowHeight = 12;
    static constexpr double kArrowBase = 20;

    static std::shared_ptr<VoruzaDevicePopoverBackgroundView> initWithFrame(const ui::Rect& frame);
    static ui::PopoverBackgroundViewClass viewClass();
    static ui::Color backgroundColor() { return {241 / 255.0, 241 / 255.0, 241 / 255.0, 1}; }
    const char* className() const override { return "VoruzaDevicePopoverBackgroundView"; }

    const std::shared_ptr<ui::View>& background() const { return background_; }
    const std::shared_ptr<ui::View>& body() const { return body_; }
    const std::shared_ptr<ui::View>& arrow() const { return arrow_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePopoverBackgroundView() = default;

private:
    std::shared_ptr<ui::View> background_;
    std::shared_ptr<ui::View> body_;
    std::shared_ptr<ui::View> arrow_;
};
