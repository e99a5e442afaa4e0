/*
 * Turns the planar arrangement held in a shared Impl into cubic outlines and hands them to
 * visitors. The two visit methods walk the compound faces or branches, and a CurveExtractor
 * gathers the arrangement's integer move, line and curve callbacks into curves. Copies of an
 * Arrangement share one Impl; each registers itself there as a listener, so that events dispatched
 * by the Impl are passed on to that copy's own listeners.
 */
#include "engine/shapes/Arrangement.h"

#include "engine/shapes/ArrangementImpl.h"

#include <functional>

namespace shapes {

namespace {

// Builds cubic curves from the arrangement's integer outlines, in hundredths of an artwork unit.
class CurveExtractor {
public:
    explicit CurveExtractor(std::function<void(const Curve&)> emit) : emit_(std::move(emit)) {}

    static geom::Vector<2, float> at(const int* p) { return {float(p[0] / 100.0), float(p[1] / 100.0)}; }
    // A new contour first emits the one before it, so each contour becomes its own curve. The last
    // contour has no moveTo after it, which is why the caller must call finish() once extraction
    // is done.
    static void moveTo(void* self, const int* p)
    {
        auto& e = *static_cast<CurveExtractor*>(self);
        e.finish();
        e.curve_.points.push_back(at(p));
    }
    // Pads the line to a cubic segment so that the curve keeps 3n + 1 points: from (1, 2) to (4,
    // 2) it adds (1, 2), (4, 2), (4, 2). A moveTo must come first, as back() needs a point.
    static void lineTo(void* self, const int* p)
    {
        auto& points = static_cast<CurveExtractor*>(self)->curve_.points;
        const auto last = points.back();
        points.push_back(last);
        points.push_back(at(p));
        points.push_back(at(p));
    }
    static void curveTo(void* self, const int* p)
    {
        auto& points = static_cast<CurveExtractor*>(self)->curve_.points;
        for (int k = 0; k < 3; ++k) {
            points.push_back(at(p + 2 * k));
        }
    }
    void finish()
    {
        if (!curve_.points.empty()) {
            emit_(curve_);
            curve_.points.clear();
        }
    }

private:
    std::function<void(const Curve&)> emit_;
    Curve curve_{3, {}};
};

} // namespace

std::uint32_t Arrangement::Face::color() const
{
    const rarrangement::face& first = *face_.faces.front();
    return first.boundaries.front()->rep.color();
}

// For example, 0x336699ff gives 0.2, 0.4, 0.6 and 1.
geom::Vector<4, float> Arrangement::Color::get(std::uint32_t word)
{
    return {float((word >> 24) & 0xff) / 255, float((word >> 16) & 0xff) / 255, float((word >> 8) & 0xff) / 255,
            float(word & 0xff) / 255};
}

Arrangement::Arrangement() : impl_(std::make_shared<Impl>())
{
    listen(true);
}

// The base is built afresh, so the listeners of other are not taken over.
Arrangement::Arrangement(const Arrangement& other)
    : base::MultiEventDispatcher<ArrangementTouched>(), impl_(other.impl_)
{
    listen(true);
}

Arrangement& Arrangement::operator=(const Arrangement& other)
{
    if (impl_ != other.impl_) {
        // listen works on the current impl_, so the old one is left before the pointer changes and
        // the new one joined after.
        listen(false);
        impl_ = other.impl_;
        listen(true);
    }
    return *this;
}

Arrangement::~Arrangement()
{
    try {
        listen(false);
    } catch (...) {
        // A destructor must not throw; the listener goes with the arrangement either way.
    }
}

void Arrangement::listen(bool on)
{
    if (on) {
        impl_->addEventListener(*this, &Arrangement::handleTouched);
    } else {
        impl_->removeEventListener(*this, &Arrangement::handleTouched);
    }
}

void Arrangement::visitFaces(FaceVisitor& visitor) const
{
    visitor.beginFaces();
    const auto& a = impl_->arrangement;
    for (const auto& compound : a.compound_faces) {
        // One unbounded face among its faces is enough to drop the whole compound.
        bool unbounded = false;
        for (const auto& f : compound.faces) {
            unbounded = unbounded || f == a.unbounded_face;
        }
        if (unbounded || compound.empty()) {
            continue;
        }
        const Face face(compound);
        visitor.beginFace(face);
        CurveExtractor extractor([&](const Curve& c) { visitor.visitCurve(c); });
        a.extract_compound_face(compound, &extractor, CurveExtractor::moveTo, CurveExtractor::lineTo,
                                CurveExtractor::curveTo);
        extractor.finish();
        visitor.endFace();
    }
    visitor.endFaces();
}

void Arrangement::visitBranches(BranchVisitor& visitor) const
{
    const BranchPredicate::All all;
    visitor.beginBranches();
    const auto& a = impl_->arrangement;
    for (const auto& compound : a.compound_branches) {
        if (compound.branches.empty() || compound.branches.front()->gap_or_erased()) {
            continue;
        }
        const Branch branch(compound);
        if (!all(branch)) {
            continue;
        }
        CurveExtractor extractor([&](const Curve& c) { visitor.visitBranch(branch, c); });
        a.extract_compound_branch(compound, true, &extractor, CurveExtractor::moveTo, CurveExtractor::lineTo,
                                  CurveExtractor::curveTo);
        extractor.finish();
    }
    visitor.endBranches();
}

} // namespace shapes
