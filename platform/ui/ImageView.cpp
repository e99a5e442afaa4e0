/*
 * Keeps a normal and a highlighted image and shows one of them through the view's layer. Each
 * setter, and a change of tint, ends in update(), which picks the image and replaces the layer's
 * contents, tinted in template mode.
 */
#include "platform/ui/ImageView.h"

#include <cmath>

namespace ui {

std::shared_ptr<ImageView> ImageView::create(const cg::Image& image)
{
    auto view = make<ImageView>();
    view->setUserInteractionEnabled(false);
    view->setImage(image);
    if (image) {
        Size s = image.size();
        // Only creation sizes the view to its image; setImage leaves the frame alone.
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

cg::Image tintedTemplateImage(const cg::Image& image, const Color& color)
{
    if (!image) {
        return {};
    }
    const cg::Image source = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    cg::Image out = cg::Image::create(source.width(), source.height(), cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* dst = out.mutableData();
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* row = source.row(y);
        std::uint8_t* drow = dst + std::size_t(y) * out.bytesPerRow();
        for (int x = 0; x < source.width(); ++x) {
            // The source's colours are ignored. Colour is multiplied by alpha because the output
            // is premultiplied: source alpha 128 with a red of 1 and a colour alpha of 0.5 gives
            // 64 for both red and alpha.
            const double a = row[4 * x + 3] / 255.0 * color.alpha;
            drow[4 * x] = std::uint8_t(std::lround(color.red * a * 255));
            drow[4 * x + 1] = std::uint8_t(std::lround(color.green * a * 255));
            drow[4 * x + 2] = std::uint8_t(std::lround(color.blue * a * 255));
            drow[4 * x + 3] = std::uint8_t(std::lround(a * 255));
        }
    }
    return out.withScale(image.scale(), image.orientation());
}

void ImageView::setRenderingMode(ImageRenderingMode mode)
{
    renderingMode_ = mode;
    update();
}

void ImageView::update()
{
    const cg::Image& shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    // The tinted copy goes only to the layer, so the stored images stay untouched for the next
    // tint or mode.
    layer()->setContents(renderingMode_ == ImageRenderingMode::AlwaysTemplate ? tintedTemplateImage(shown, tintColor())
                                                                              : shown);
}

Size ImageView::sizeThatFits(Size size) const
{
    return image_ ? image_.size() : size;
}

} // namespace ui
