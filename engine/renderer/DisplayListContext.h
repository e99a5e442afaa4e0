#pragma once

#include "engine/renderer/Context.h"

#include "engine/geom/Box.h"

#include <memory>
#include <vector>

namespace renderer {

// Records drawing calls into one contiguous stream and replays ranges of it into another context.
// Copies share the stream. Positions returned by `end` are byte offsets that survive the stream's growth.
class DisplayListContext : public Context {
public:
    class Impl;

    DisplayListContext();
    DisplayListContext(const DisplayListContext& other);
    DisplayListContext& operator=(const DisplayListContext&) = delete;
    ~DisplayListContext() override;

    void setValue(Key key, const Value& value) override;
    void pushMatrix(const geom::Affinity<float>& matrix) override;
    void popMatrix() override;
    void beginLayer(float opacity) override;
    void endLayer() override;
    void draw(const shapes::Simulation& simulation) override;
    void draw(const shapes::Figure& figure) override;
    void draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity) override;

    unsigned long end() const;
    // Positions past the end are the end. A range that is reversed, or a position that is not the start
    // of a record, plays nothing.
    void play(Context& target, unsigned long from) const;
    void play(Context& target, unsigned long from, unsigned long to) const;

private:
    std::shared_ptr<Impl> impl_;
};

// Passes every call to an inner context; derived filters override single operations.
class FilterContext : public Context {
public:
    explicit FilterContext(Context& inner) : inner_(&inner) {}

    void setValue(Key key, const Value& value) override { inner_->setValue(key, value); }
    void pushMatrix(const geom::Affinity<float>& matrix) override { inner_->pushMatrix(matrix); }
    void popMatrix() override { inner_->popMatrix(); }
    void beginLayer(float opacity) override { inner_->beginLayer(opacity); }
    void endLayer() override { inner_->endLayer(); }
    void draw(const shapes::Simulation& simulation) override;
    void draw(const shapes::Figure& figure) override;
    void draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity) override;
    void fillRect(float x, float y, float w, float h, const geom::Vector<4, float>& color) override
    {
        inner_->fillRect(x, y, w, h, color);
    }
    void strokeRect(float x, float y, float w, float h, float width, const geom::Vector<4, float>& color) override
    {
        inner_->strokeRect(x, y, w, h, width, color);
    }

protected:
    Context& inner() const { return *inner_; }

private:
    Context* inner_;
};

// Drops figures and images that lie wholly outside a box given in the inner context's space.
class ClippingBoxFilterContext : public FilterContext {
public:
    ClippingBoxFilterContext(Context& inner, const geom::Box<float>& clip);

    void pushMatrix(const geom::Affinity<float>& matrix) override;
    void popMatrix() override;
    void draw(const shapes::Figure& figure) override;
    void draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity) override;
    using FilterContext::draw;

private:
    bool meets(const geom::Box<float>& box) const;

    geom::Box<float> clip_;
    std::vector<geom::Affinity<float>> matrices_;
};

} // namespace renderer
