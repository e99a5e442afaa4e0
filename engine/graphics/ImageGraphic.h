#pragma once

#include "engine/graphics/Graphic.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"

namespace shapes {
struct ImageChanging;
}

namespace graphics {

// A placed picture: the transform maps its pixel space (0..width, 0..height) into the parent's coordinates.
class ImageGraphic : public Leaf {
public:
    class Memento;

    static std::shared_ptr<ImageGraphic> create(Collective* collective, std::uint64_t id = 0);
    ~ImageGraphic() override;

    const shapes::Image& image() const { return image_; }
    // Announces Changing, then follows the new image's provider instead of the old one's.
    void setImage(const shapes::Image& image);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);

    // Pixel space, before the transform; empty without an image.
    geom::Box<float> bounds() const;
    // The corners of bounds() as one closed polyline, mapped through the graphic's transform; no paint.
    static shapes::Figure outline(const ImageGraphic& graphic);
    void handleImageChanging(const shapes::ImageChanging& event);

    std::unique_ptr<Graphic::Memento> getState() const override;
    void visit(Visitor& visitor) override { visitor.visitGraphic(*this); }
    void visit(ConstVisitor& visitor) const override { visitor.visitGraphic(*this); }
    geom::Box<float> invalidationBounds() const override { return bounds(); }

protected:
    ImageGraphic(Collective* collective, std::uint64_t id) : Leaf(collective, id) {}

private:
    friend class Memento;

    void listen();
    void stopListening();

    shapes::Image image_;
    float opacity_ = 1;
};

class ImageGraphic::Memento : public Leaf::Memento {
public:
    explicit Memento(const ImageGraphic& graphic);
    // The graphic's provider subscription moves along with the image.
    void swapState(Graphic& graphic) override;

    const shapes::Image& image() const { return image_; }
    float opacity() const { return opacity_; }

private:
    shapes::Image image_;
    float opacity_;
};

} // namespace graphics
