/*
 * Stores drawing calls as polymorphic records laid end to end in a growing block, then replays
 * them by walking from one record to the next. Each call builds a temporary record, which `append`
 * clones at the cursor; a record's own size gives the step to its successor. Positions are offsets
 * from the block's start, so they stay valid when `grow` moves the records, while pointers into
 * the block do not. The filters store no drawing: they forward calls at once, and the clipping one
 * tracks the matrix stack to decide which figures and images to drop.
 */
#include "engine/renderer/DisplayListContext.h"

#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/Simulation.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace renderer {
namespace {

// Rounds up to a multiple of 8, so that each record in the block starts 8-byte aligned: 13 becomes
// 20 & ~7 = 16, and 16 stays 16.
constexpr std::size_t alignUp(std::size_t n)
{
    return (n + 7) & ~std::size_t(7);
}

// One recorded call, placed in the stream's block.
class member {
public:
    virtual ~member() = default;
    virtual std::size_t aligned_size() const = 0;
    virtual member* clone(void* place) const = 0;
    virtual void apply(Context& target) const = 0;
};

// Supplies size and copying from the concrete type, so `Derived` must be the very class that
// inherits from it; otherwise the cast and the step to the next record would be wrong.
template <class Derived> class record : public member {
public:
    std::size_t aligned_size() const override { return alignUp(sizeof(Derived)); }
    member* clone(void* place) const override
    {
        return place ? new (place) Derived(static_cast<const Derived&>(*this)) : nullptr;
    }
};

class SetValue final : public record<SetValue> {
public:
    SetValue(Context::Key key, const Context::Value& value) : key_(key), value_(value) {}
    void apply(Context& target) const override { target.setValue(key_, value_); }

private:
    Context::Key key_;
    Context::Value value_;
};

class PushMatrix final : public record<PushMatrix> {
public:
    explicit PushMatrix(const geom::Affinity<float>& m) : m_(m) {}
    void apply(Context& target) const override { target.pushMatrix(m_); }

private:
    geom::Affinity<float> m_;
};

class PopMatrix final : public record<PopMatrix> {
public:
    void apply(Context& target) const override { target.popMatrix(); }
};

class BeginLayer final : public record<BeginLayer> {
public:
    explicit BeginLayer(float opacity) : opacity_(opacity) {}
    void apply(Context& target) const override { target.beginLayer(opacity_); }

private:
    float opacity_;
};

class EndLayer final : public record<EndLayer> {
public:
    void apply(Context& target) const override { target.endLayer(); }
};

class DrawSimulation final : public record<DrawSimulation> {
public:
    explicit DrawSimulation(const shapes::Simulation& simulation) : simulation_(simulation) {}
    void apply(Context& target) const override { target.draw(simulation_); }

private:
    shapes::Simulation simulation_;
};

// Holds the figure by value, since the caller's object may be gone by the time of replay.
class DrawFigure final : public record<DrawFigure> {
public:
    explicit DrawFigure(const shapes::Figure& figure) : figure_(figure) {}
    void apply(Context& target) const override { target.draw(figure_); }

private:
    shapes::Figure figure_;
};

class DrawImage final : public record<DrawImage> {
public:
    DrawImage(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity)
        : image_(image), transform_(transform), opacity_(opacity)
    {
    }
    void apply(Context& target) const override { target.draw(image_, transform_, opacity_); }

private:
    shapes::Image image_;
    geom::Affinity<float> transform_;
    float opacity_;
};

} // namespace

// The stream: records back to back in one malloc'ed block, with the offset of each record's start.
class DisplayListContext::Impl {
public:
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl()
    {
        for (char* p = begin_; p != cursor_;) {
            member* m = reinterpret_cast<member*>(p);
            // The size comes from a virtual call, so it must be read before the destructor ends
            // the record.
            p += m->aligned_size();
            m->~member();
        }
        std::free(begin_);
    }

    template <class R> void append(const R& temporary)
    {
        const std::size_t n = temporary.aligned_size();
        if (std::size_t(limit_ - cursor_) < n) {
            grow(n);
        }
        if (starts_.size() == starts_.capacity()) {
            starts_.reserve(
                std::max<std::size_t>(64, starts_.capacity() * 2)); // before the record, so a throw records nothing
        }
        // If the copy throws, neither the cursor nor `starts_` has changed, so the stream remains
        // as it was.
        temporary.clone(cursor_);
        // Capacity was reserved above, so this cannot throw once the record is built; the offset
        // is taken before the cursor moves, giving the record's start.
        starts_.push_back(length());
        cursor_ += n;
    }

    unsigned long length() const { return static_cast<unsigned long>(cursor_ - begin_); }

    // Offsets are appended in rising order, which the binary search relies on. With records of 16
    // and 24 bytes the starts are 0 and 16 and the length is 40: positions 0, 16 and 40 pass, 20
    // does not.
    bool isBoundary(unsigned long position) const
    {
        return position == length() || std::binary_search(starts_.begin(), starts_.end(), position);
    }

    void play(Context& target, unsigned long from, unsigned long to) const
    {
        const unsigned long length = this->length();
        from = std::min(from, length);
        to = std::min(to, length);
        // A reversed range or a position inside a record would walk past the end of the recording.
        if (from > to || !isBoundary(from) || !isBoundary(to)) {
            return;
        }
        const char* stop = begin_ + to;
        for (const char* p = begin_ + from; p != stop;) {
            const member* m = reinterpret_cast<const member*>(p);
            m->apply(target);
            p += m->aligned_size();
        }
    }

private:
    // Moves the recording to a larger block by copying all records first and destroying the old
    // ones only afterwards, so that a failed copy leaves the stream intact. Records are cloned
    // rather than copied as bytes because they are objects whose members need their own copy
    // constructors.
    void grow(std::size_t n)
    {
        const std::size_t capacity = std::size_t(limit_ - begin_);
        // Doubling keeps moves rare; `capacity + n` covers the first record and those larger than
        // the block. From 0 with n = 48 this gives 48, and from 96 with n = 200 it gives 296.
        const std::size_t newCapacity = std::max(capacity * 2, capacity + n);
        char* block = static_cast<char*>(std::malloc(newCapacity));
        if (!block) {
            throw std::bad_alloc();
        }
        char* out = block;
        try {
            for (char* p = begin_; p != cursor_;) {
                const member* m = reinterpret_cast<const member*>(p);
                m->clone(out);
                out += m->aligned_size();
                p += m->aligned_size();
            }
        } catch (...) {
            // `out` stops at the copy that failed, so exactly the finished copies are destroyed.
            for (char* q = block; q != out;) {
                member* m = reinterpret_cast<member*>(q);
                q += m->aligned_size();
                m->~member();
            }
            std::free(block);
            throw;
        }
        for (char* p = begin_; p != cursor_;) {
            member* m = reinterpret_cast<member*>(p);
            p += m->aligned_size();
            m->~member();
        }
        std::free(begin_);
        begin_ = block;
        cursor_ = out;
        limit_ = block + newCapacity;
    }

    char* begin_ = nullptr;
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    std::vector<unsigned long> starts_;
};

DisplayListContext::DisplayListContext() : impl_(std::make_shared<Impl>()) {}

DisplayListContext::DisplayListContext(const DisplayListContext& other) : Context(), impl_(other.impl_) {}

DisplayListContext::~DisplayListContext() = default;

void DisplayListContext::setValue(Key key, const Value& value)
{
    impl_->append(SetValue(key, value));
}

void DisplayListContext::pushMatrix(const geom::Affinity<float>& matrix)
{
    impl_->append(PushMatrix(matrix));
}

void DisplayListContext::popMatrix()
{
    impl_->append(PopMatrix());
}

void DisplayListContext::beginLayer(float opacity)
{
    impl_->append(BeginLayer(opacity));
}

void DisplayListContext::endLayer()
{
    impl_->append(EndLayer());
}

void DisplayListContext::draw(const shapes::Simulation& simulation)
{
    impl_->append(DrawSimulation(simulation));
}

void DisplayListContext::draw(const shapes::Figure& figure)
{
    impl_->append(DrawFigure(figure));
}

void DisplayListContext::draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity)
{
    impl_->append(DrawImage(image, transform, opacity));
}

unsigned long DisplayListContext::end() const
{
    return impl_->length();
}

void DisplayListContext::play(Context& target, unsigned long from) const
{
    impl_->play(target, from, impl_->length());
}

void DisplayListContext::play(Context& target, unsigned long from, unsigned long to) const
{
    impl_->play(target, from, to);
}

// Filters.

void FilterContext::draw(const shapes::Simulation& simulation)
{
    inner_->draw(simulation);
}

void FilterContext::draw(const shapes::Figure& figure)
{
    inner_->draw(figure);
}

void FilterContext::draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity)
{
    inner_->draw(image, transform, opacity);
}

ClippingBoxFilterContext::ClippingBoxFilterContext(Context& inner, const geom::Box<float>& clip)
    : FilterContext(inner), clip_(clip)
{
    // The identity at the bottom keeps `back()` valid when no matrix is pushed, and is never
    // popped.
    matrices_.push_back(geom::Affinity<float>::identity());
}

void ClippingBoxFilterContext::pushMatrix(const geom::Affinity<float>& matrix)
{
    // Each entry is the product of all matrices pushed so far, so a test needs just the top one.
    matrices_.push_back(matrices_.back() * matrix);
    inner().pushMatrix(matrix);
}

void ClippingBoxFilterContext::popMatrix()
{
    // A surplus pop leaves the identity in place here but is still forwarded.
    if (matrices_.size() > 1) {
        matrices_.pop_back();
    }
    inner().popMatrix();
}

// Two intervals overlap when the larger lower bound does not exceed the smaller upper one, tested
// per axis. For a clip of 0 to 10 in x, a box from 8 to 20 gives 8 <= 10 and passes; one from 11
// to 20 gives 11 <= 10 and fails.
bool ClippingBoxFilterContext::meets(const geom::Box<float>& t) const
{
    // Boxes that only touch count as meeting.
    return std::max(clip_.xmin, t.xmin) <= std::min(t.xmax, clip_.xmax) &&
           std::max(clip_.ymin, t.ymin) <= std::min(t.ymax, clip_.ymax);
}

void ClippingBoxFilterContext::draw(const shapes::Figure& figure)
{
    if (meets(matrices_.back().transform(figure.tightBounds()))) {
        inner().draw(figure);
    }
}

void ClippingBoxFilterContext::draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity)
{
    if (!image.provider()) {
        return;
    }
    const geom::Box<float> box{0, image.width(), 0, image.height()};
    // The image's box goes through its own transform first, then through the stacked matrices, to
    // reach the clip's space.
    if (meets((matrices_.back() * transform).transform(box))) {
        inner().draw(image, transform, opacity);
    }
}

} // namespace renderer
