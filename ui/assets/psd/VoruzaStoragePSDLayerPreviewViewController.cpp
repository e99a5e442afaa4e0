/*
 * Shows one layer's picture over a background picture and closes at a tap. The caller sets both
 * images before presenting; they are kept as plain members and reach the image views in
 * viewWillAppear, when loadView has made those views.
 */
#include "ui/assets/psd/VoruzaStoragePSDLayerPreviewViewController.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

namespace {

// The layer keeps a margin from the panel's edges.
constexpr double kLayerPreviewMargin = 40;

} // namespace

std::shared_ptr<VoruzaStoragePSDLayerPreviewViewController> VoruzaStoragePSDLayerPreviewViewController::create()
{
    return make<VoruzaStoragePSDLayerPreviewViewController>();
}

void VoruzaStoragePSDLayerPreviewViewController::loadView()
{
    auto root = ui::View::create({0, 0, 600, 680});
    root->setBackgroundColor(ui::Color{0, 0, 0, 1});
    backgroundImageView_ = ui::ImageView::create();
    backgroundImageView_->setFrame(root->bounds());
    backgroundImageView_->setContentMode(ui::ViewContentMode::ScaleToFill);
    backgroundImageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Added before the layer's view, so it lies behind it.
    root->addSubview(backgroundImageView_);
    layerImageView_ = ui::ImageView::create();
    // The margin is taken off on both sides: 600 by 680 leaves 520 by 600. The flexible width and
    // height then keep the 40 points when the root is resized.
    layerImageView_->setFrame({kLayerPreviewMargin, kLayerPreviewMargin,
                               root->bounds().width() - 2 * kLayerPreviewMargin,
                               root->bounds().height() - 2 * kLayerPreviewMargin});
    layerImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    layerImageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(layerImageView_);
    setView(root);
}

void VoruzaStoragePSDLayerPreviewViewController::viewDidLoad()
{
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(std::static_pointer_cast<VoruzaStoragePSDLayerPreviewViewController>(shared_from_this()),
                   &VoruzaStoragePSDLayerPreviewViewController::handleTap);
    // The recognizer sits on the root view, so a tap on the margin closes the screen just as one
    // on the picture does.
    view()->addGestureRecognizer(tap);
}

void VoruzaStoragePSDLayerPreviewViewController::viewWillAppear(bool)
{
    // Images set after this point stay unseen until the next appearance.
    backgroundImageView_->setImage(backgroundImage_);
    layerImageView_->setImage(layerImage_);
}

void VoruzaStoragePSDLayerPreviewViewController::handleTap(ui::GestureRecognizer&)
{
    dismissViewControllerAnimated(true);
}
