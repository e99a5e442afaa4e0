/*
 * Keeps a placed picture tied to its image's provider and passes the provider's change events on
 * as touches of the graphic. Both setImage and a memento's swapState unsubscribe from the old
 * provider before image_ changes and subscribe to the new one after it, so the subscription
 * matches the image held.
 */
#include "engine/graphics/ImageGraphic.h"

#include "engine/shapes/ImageProvider.h"

#include <utility>

namespace graphics {

std::shared_ptr<ImageGraphic> ImageGraphic::create(Collective* collective, std::uint64_t id)
{
    return std::shared_ptr<ImageGraphic>(new ImageGraphic(collective, id));
}

ImageGraphic::~ImageGraphic()
{
    stopListening();
}

void ImageGraphic::listen()
{
    if (auto* provider = image_.provider()) {
        provider->addEventListener(*this, &ImageGraphic::handleImageChanging);
    }
}

void ImageGraphic::stopListening()
{
    if (auto* provider = image_.provider()) {
        provider->removeEventListener(*this, &ImageGraphic::handleImageChanging);
    }
}

void ImageGraphic::setImage(const shapes::Image& image)
{
    aboutToTouch();
    // Needs image_ to still hold the old provider; after the assignment the old one could no
    // longer be reached to remove the listener.
    stopListening();
    image_ = image;
    listen();
}

void ImageGraphic::setOpacity(float opacity)
{
    // An equal value returns before the touch, so setting it again announces nothing.
    if (opacity == opacity_) {
        return;
    }
    aboutToTouch();
    opacity_ = opacity;
}

geom::Box<float> ImageGraphic::bounds() const
{
    if (!image_.provider()) {
        return geom::Box<float>::empty();
    }
    return {0, image_.width(), 0, image_.height()};
}

shapes::Figure ImageGraphic::outline(const ImageGraphic& graphic)
{
    shapes::Figure figure;
    if (!graphic.image_.provider()) {
        return figure;
    }
    const geom::Box<float> b = graphic.bounds();
    shapes::Path& path = figure.mutablePath();
    path.moveTo({b.xmin, b.ymin}, 1);
    path.lineTo({b.xmax, b.ymin});
    path.lineTo({b.xmax, b.ymax});
    path.lineTo({b.xmin, b.ymax});
    // Repeating the first corner closes the line: a 4 by 3 image runs (0,0), (4,0), (4,3), (0,3),
    // (0,0) before the transform.
    path.lineTo({b.xmin, b.ymin});
    path.transform(graphic.transform());
    return figure;
}

void ImageGraphic::handleImageChanging(const shapes::ImageChanging& event)
{
    aboutToTouch(event.box, false);
}

std::unique_ptr<Graphic::Memento> ImageGraphic::getState() const
{
    return std::make_unique<ImageGraphic::Memento>(*this);
}

ImageGraphic::Memento::Memento(const ImageGraphic& graphic)
    : Leaf::Memento(graphic), image_(graphic.image_), opacity_(graphic.opacity_)
{
}

void ImageGraphic::Memento::swapState(Graphic& graphic)
{
    auto& image = static_cast<ImageGraphic&>(graphic);
    Leaf::Memento::swapState(image);
    image.stopListening();
    std::swap(image_, image.image_);
    image.listen();
    std::swap(opacity_, image.opacity_);
}

} // namespace graphics
