/*
 * Declares the full-screen look at a single layer. The presenter creates it, sets the layer's
 * picture and the background, and then presents it; the pictures are copied into the views when
 * the screen is about to appear.
 */
#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>

namespace ui {
class GestureRecognizer;
class ImageView;
} // namespace ui
class VoruzaCommonToolBarViewController;

// One layer large over a darkened picture of the screen it came from; a tap anywhere closes it.
class VoruzaStoragePSDLayerPreviewViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "VoruzaStoragePSDLayerPreviewViewControllerId";

    // The constructor is protected, so instances come from here and are owned by a shared pointer,
    // which viewDidLoad needs for shared_from_this.
    static std::shared_ptr<VoruzaStoragePSDLayerPreviewViewController> create();
    const char* className() const override { return "VoruzaStoragePSDLayerPreviewViewController"; }

    // Null until loadView has run, as is the background's view.
    const std::shared_ptr<ui::ImageView>& layerImageView() const { return layerImageView_; }
    const std::shared_ptr<ui::ImageView>& layerBackgroundImageView() const { return backgroundImageView_; }
    // A null image shows nothing.
    const cg::Image& layerImage() const { return layerImage_; }
    // Stores the image without touching the view, so it can be called before the view is loaded.
    void setLayerImage(cg::Image image) { layerImage_ = std::move(image); }
    const cg::Image& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(cg::Image image) { backgroundImage_ = std::move(image); }
    std::shared_ptr<VoruzaCommonToolBarViewController> navBarController() const { return navBar_.lock(); }
    void setNavBarController(std::weak_ptr<VoruzaCommonToolBarViewController> bar) { navBar_ = std::move(bar); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleTap(ui::GestureRecognizer& recognizer);

protected:
    friend class ui::ViewController;
    VoruzaStoragePSDLayerPreviewViewController() = default;

private:
    std::shared_ptr<ui::ImageView> layerImageView_;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    cg::Image layerImage_;
    cg::Image backgroundImage_;
    // Weak, so the preview does not keep the bar alive; navBarController() gives null once the bar
    // is gone.
    std::weak_ptr<VoruzaCommonToolBarViewController> navBar_;
};
