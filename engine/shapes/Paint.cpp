/*
 * Keeps a paint's fill and stroke inline and lists the present ones through pointers to those
 * members, so a paint's list must point into the paint itself. Copying therefore walks the other
 * paint's layers with a visitor that calls setFill and setStroke on the target. These setters keep
 * the fill first and the stroke last, and hasFill and hasStroke rely on that order by testing one
 * end of the list.
 */
#include "engine/shapes/Paint.h"

#include <stdexcept>

namespace shapes {

// Copies each layer of a paint, in order, into another paint.
class CopyPaintLayersVisitor : public PaintLayer::ConstVisitor {
public:
    explicit CopyPaintLayersVisitor(Paint& target) : target_(target) {}
    void visitPaintLayer(const FillLayer& layer) const override { target_.setFill(layer); }
    void visitPaintLayer(const StrokeLayer& layer) const override { target_.setStroke(layer); }

private:
    Paint& target_;
};

// Takes the first layer's blend mode and counts the layers that share it.
class CommonBlendingPaintLayersVisitor : public PaintLayer::ConstVisitor {
public:
    void visitPaintLayer(const FillLayer& layer) const override { take(layer); }
    void visitPaintLayer(const StrokeLayer& layer) const override { take(layer); }

    mutable const BlendModeDefinition* mode = nullptr;
    mutable std::size_t count = 0;

private:
    void take(const PaintLayer& layer) const
    {
        // The first layer also matches itself, so a normal fill under an erasing stroke ends with
        // a count of 1 for 2 layers.
        if (!mode) {
            mode = layer.blendMode();
        }
        if (layer.blendMode() == mode) {
            ++count;
        }
    }
};

Paint::Paint(const Paint& other)
{
    other.visit(CopyPaintLayersVisitor(*this));
}

Paint& Paint::operator=(const Paint& other)
{
    // Without this test, self-assignment would reset the count, then visit no layers and leave the
    // paint empty.
    if (this != &other) {
        clear();
        other.visit(CopyPaintLayersVisitor(*this));
    }
    return *this;
}

void Paint::assign(const FillLayer& fill)
{
    // Clearing only resets the count, so this paint's own fill can be passed in and is still
    // intact here.
    clear();
    setFill(fill);
}

void Paint::assign(const StrokeLayer& stroke)
{
    clear();
    setStroke(stroke);
}

void Paint::setFill(const FillLayer& fill)
{
    if (!hasFill()) {
        // Makes room at index 0 by moving a stroke there to index 1.
        for (std::size_t i = count_; i > 0; --i) {
            layers_[i] = layers_[i - 1];
        }
        layers_[0] = &fill_;
        ++count_;
    }
    fill_.setBlendMode(fill.blendMode());
    fill_.setColor(fill.color());
}

void Paint::setStroke(const StrokeLayer& stroke)
{
    if (!hasStroke()) {
        layers_[count_++] = &stroke_;
    }
    stroke_ = stroke;
}

bool Paint::hasFill() const
{
    return count_ > 0 && layers_[0] == &fill_;
}

bool Paint::hasStroke() const
{
    return count_ > 0 && layers_[count_ - 1] == &stroke_;
}

const FillLayer& Paint::fillLayer() const
{
    if (!hasFill()) {
        throw std::logic_error("Paint::fillLayer");
    }
    return fill_;
}

const StrokeLayer& Paint::strokeLayer() const
{
    if (!hasStroke()) {
        throw std::logic_error("Paint::strokeLayer");
    }
    return stroke_;
}

float Paint::offset() const
{
    return hasStroke() ? stroke_.offset() : 0;
}

void Paint::visit(const PaintLayer::ConstVisitor& visitor) const
{
    for (std::size_t i = 0; i < count_; ++i) {
        static_cast<const PaintLayer*>(layers_[i])->visit(visitor);
    }
}

std::pair<bool, const BlendModeDefinition*> Paint::commonBlending() const
{
    CommonBlendingPaintLayersVisitor common;
    visit(common);
    // An empty paint would pass the second test as 0 == 0, hence the first.
    if (common.count > 0 && common.count == count_) {
        return {true, common.mode};
    }
    return {false, nullptr};
}

} // namespace shapes
