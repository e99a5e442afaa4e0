#include "publish/viewers/header/GXRibbonView.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/viewers/header/GXHeaderSupport.h"

namespace {

constexpr double ribbonPressSeconds = 0.15;

} // namespace

std::shared_ptr<GXRibbonView> GXRibbonView::create(const ui::Rect& frame)
{
    auto ribbon = make<GXRibbonView>();
    ribbon->ui::View::setFrame(frame);
    ribbon->setUp();
    return ribbon;
}

std::shared_ptr<GXRibbonView> GXRibbonView::createClipped()
{
    auto ribbon = create();
    ribbon->setClipsToBounds(true);
    return ribbon;
}

std::shared_ptr<GXRibbonView> GXRibbonView::createWithFeatureDict(const ns::Value& feature)
{
    auto ribbon = createClipped();
    ribbon->setFeatureDict(feature);
    return ribbon;
}

void GXRibbonView::setUp()
{
    auto self = std::static_pointer_cast<GXRibbonView>(shared_from_this());
    image_ = GXImageView::create({0, 0, kGXRibbonWidth, kRestHeight});
    image_->setDelegate(std::static_pointer_cast<GXImageViewDelegate>(self));
    image_->setUserInteractionEnabled(false); // touches go to the ribbon
    addSubview(image_);
    dim_ = ui::ImageView::create(header_support::kitImage("ribbon_hit"));
    dim_->setFrame({0, 0, kGXRibbonWidth, kRestHeight});
    dim_->setAlpha(0.5);
    dim_->setUserInteractionEnabled(false);
    addAction(ui::ControlEventTouchUpInside, self, &GXRibbonView::openGallery);
}

void GXRibbonView::setFeatureDict(ns::Value feature)
{
    feature_ = std::move(feature);
    const char* key = ui::Screen::mainScreen()->scale() == 2 ? "site.ribbon.image_2x" : "site.ribbon.image";
    image_->setUrlPath(VoruzaPublishStringKeyPathNilIfNull(feature_, key));
}

void GXRibbonView::setFrame(const ui::Rect& frame)
{
    ui::Control::setFrame(frame);
    if (image_)
        positionAndSizeImage();
}

void GXRibbonView::cancelCurrentImageLoad()
{
    image_->cancelCurrentImageLoad();
}

void GXRibbonView::positionAndSizeImage()
{
    const cg::Image& image = image_->image();
    const ui::Size size = image ? image.size() : image_->bounds().size;
    const ui::Rect placed{0, bounds().height() - size.height, size.width, size.height};
    image_->setFrame(placed);
    dim_->setFrame(placed);
}

void GXRibbonView::imageView(GXImageView&, const cg::Image& image)
{
    if (!image || image.size().width <= 0)
        return;
    const ui::Size size{kGXRibbonWidth, image.size().height * kGXRibbonWidth / image.size().width};
    ui::graphicsBeginImageContextWithOptions(size, false, 0);
    if (auto* context = ui::graphicsGetCurrentContext())
        context->drawImage(image, {0, 0, size.width, size.height});
    cg::Image redrawn = ui::graphicsGetImageFromCurrentImageContext();
    ui::graphicsEndImageContext();
    image_->setImage(redrawn);
    positionAndSizeImage();
}

void GXRibbonView::animateToHeight(double height)
{
    std::weak_ptr<GXRibbonView> weak = std::static_pointer_cast<GXRibbonView>(shared_from_this());
    ui::View::animateWithDuration(
        ribbonPressSeconds, 0, ui::ViewAnimationOptionBeginFromCurrentState,
        [weak, height] {
            if (auto self = weak.lock()) {
                ui::Rect frame = self->frame();
                frame.size.height = height;
                self->setFrame(frame);
            }
        },
        nullptr);
}

void GXRibbonView::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Control::touchesBegan(touches, event);
    insertSubviewAbove(dim_, image_.get());
    animateToHeight(maxHeight());
}

void GXRibbonView::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Control::touchesEnded(touches, event);
    dim_->removeFromSuperview();
    animateToHeight(kRestHeight);
}

void GXRibbonView::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Control::touchesCancelled(touches, event);
    dim_->removeFromSuperview();
    animateToHeight(kRestHeight);
}

void GXRibbonView::openGallery()
{
    if (auto d = delegate())
        d->didTapRibbonView(*this, VoruzaPublishValueForKeyPath(feature_, "site.key"));
}
