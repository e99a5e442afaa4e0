#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/ui/controls/Control.h"
#include "publish/kit/images/GXImageView.h"

#include <memory>

namespace ui {
class ImageView;
}
class GXRibbonView;

// The ribbon's width, which the header's row of ribbons counts in.
inline constexpr double kGXRibbonWidth = 23;

class GXRibbonViewDelegate {
public:
    virtual ~GXRibbonViewDelegate() = default;
    // The gallery's key as the feature entry holds it (null without one).
    virtual void didTapRibbonView(GXRibbonView& ribbon, const ns::Value& galleryKey) = 0;
};

// One featured-gallery ribbon: the entry's narrow picture on the ribbon's bottom edge, 23 x 37 at rest, dropping
// to 42 high under a dimming overlay while touched; a tap reports the gallery's key.
class GXRibbonView : public ui::Control, public GXImageViewDelegate {
public:
    static constexpr double kRestHeight = 37;

    static std::shared_ptr<GXRibbonView> create(const ui::Rect& frame = {});
    // As create(), with the layer clipping to the bounds.
    static std::shared_ptr<GXRibbonView> createClipped();
    static std::shared_ptr<GXRibbonView> createWithFeatureDict(const ns::Value& feature);
    const char* className() const override { return "GXRibbonView"; }
    static double maxHeight() { return 42; }

    const ns::Value& featureDict() const { return feature_; }
    // Loads "site.ribbon.image_2x" on a screen of scale 2, else "site.ribbon.image"; a missing one clears it.
    void setFeatureDict(ns::Value feature);
    std::shared_ptr<GXRibbonViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXRibbonViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // 23 x 37 whatever it is given, so sizeToFit keeps the origin.
    ui::Size sizeThatFits(ui::Size) const override { return {kGXRibbonWidth, kRestHeight}; }
    void setFrame(const ui::Rect& frame) override;
    void cancelCurrentImageLoad();
    const std::shared_ptr<GXImageView>& ribbonImageView() const { return image_; }
    const std::shared_ptr<ui::ImageView>& dimView() const { return dim_; }

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    // Redrawn 23 points wide, its height in proportion, at the screen's scale.
    void imageView(GXImageView& view, const cg::Image& image) override;
    void openGallery();

protected:
    friend class ui::View;
    GXRibbonView() = default;

private:
    void setUp();
    void positionAndSizeImage();
    void animateToHeight(double height);

    ns::Value feature_;
    std::weak_ptr<GXRibbonViewDelegate> delegate_;
    std::shared_ptr<GXImageView> image_;
    std::shared_ptr<ui::ImageView> dim_;
};
