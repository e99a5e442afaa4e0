#include "platform/ui/ImageView.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::create(const cg::Image& image)
{
    auto view = make<ImageView>();
    view->setUserInteractionEnabled(false);
    view->setImage(image);
    if (image) {
        Size s = image.size();
        view->setFrame({0, 0, s.width, s.height});
    }
    return view;
}

void ImageView::setImage(cg::Image image)
{
    image_ = std::move(image);
    update();
}

void ImageView::setHighlightedImage(cg::Image image)
{
    highlightedImage_ = std::move(image);
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

void ImageView::update()
{
    layer()->setContents(highlighted_ && highlightedImage_ ? highlightedImage_ : image_);
}

Size ImageView::sizeThatFits(Size size) const
{
    return image_ ? image_.size() : size;
}

} // namespace ui
