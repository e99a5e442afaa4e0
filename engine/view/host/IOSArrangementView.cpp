/*
 * Paints the owned arrangement in two passes, branches and then faces, each made by a visitor that
 * the arrangement feeds with curves. A new transform, a new arrangement or a touch of the owned
 * one only marks the view for display. The painting happens later, when drawRect() hands the
 * current context to drawArrangement(). There the redrawn rectangle is taken back through the
 * inverse transform, so both visitors test their bounds in the arrangement's own coordinates.
 */
#include "engine/view/host/IOSArrangementView.h"

#include "engine/geom/Affinity.h"
#include "engine/shapes/TightBounds.h"
#include "engine/view/host/OverlayPaths.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <exception>

// On each axis the larger minimum must not pass the smaller maximum. Spans 0 to 2 and 2 to 5 give
// 2 <= 2 and meet; 0 to 2 and 3 to 5 give 3 <= 2 and do not.
bool host::boxesIntersect(const geom::Box<float>& a, const geom::Box<float>& b)
{
    return std::max(a.xmin, b.xmin) <= std::min(a.xmax, b.xmax) && std::max(a.ymin, b.ymin) <= std::min(a.ymax, b.ymax);
}

void BranchRenderVisitor::visitBranch(const shapes::Arrangement::Branch&, const shapes::Curve& curve)
{
    context_.beginPath();
    host::addCurve(context_, curve);
    geom::Box<float> bounds = geom::Box<float>::empty();
    shapes::LooseBounds::add(curve, bounds);
    if (!host::boxesIntersect(bounds, clip_)) {
        // The curve is already in the path by now, so a skipped branch has to drop it.
        context_.beginPath();
        return;
    }
    context_.setLineCap(cg::LineCap::Round);
    context_.setLineJoin(cg::LineJoin::Round);
    context_.setStrokeColor({0, 0, 0, 1});
    context_.setLineWidth(1);
    context_.strokePath();
}

void FaceRenderVisitor::beginFace(const shapes::Arrangement::Face& face)
{
    beginFace(face.color());
}

// Path and bounds start afresh here, so one face's curves never count towards the next face's clip
// test or fill.
void FaceRenderVisitor::beginFace(std::uint32_t color)
{
    context_.beginPath();
    bounds_ = geom::Box<float>::empty();
    color_ = color;
}

// Curves only gather here; endFace() fills them together as one path, once the bounds of the whole
// face are known.
void FaceRenderVisitor::visitCurve(const shapes::Curve& curve)
{
    host::addCurve(context_, curve);
    shapes::LooseBounds::add(curve, bounds_);
}

void FaceRenderVisitor::endFace()
{
    if (!host::boxesIntersect(bounds_, clip_)) {
        context_.beginPath();
        return;
    }
    const geom::Vector<4, float> c = shapes::Arrangement::Color::get(color_);
    context_.setFillColor({c[0], c[1], c[2], c[3]});
    context_.fillPath();
}

std::shared_ptr<IOSArrangementView> IOSArrangementView::create(const ui::Rect& frame)
{
    auto view = make<IOSArrangementView>();
    view->setFrame(frame);
    try {
        view->arrangement_ = std::make_unique<shapes::Arrangement>();
        view->arrangement_->addEventListener(*view, &IOSArrangementView::arrangementTouched);
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Arrangement view not made: ") + e.what());
        return nullptr;
    }
    return view;
}

IOSArrangementView::~IOSArrangementView()
{
    // An exception leaving a destructor would end the process, so it is logged instead. The
    // pointer is null when create() failed to make the arrangement.
    try {
        if (arrangement_)
            arrangement_->removeEventListener(*this, &IOSArrangementView::arrangementTouched);
        arrangement_.reset();
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Arrangement listener not removed: ") + e.what());
    }
}

void IOSArrangementView::updateArrangement(const shapes::Arrangement* arrangement)
{
    try {
        // Assigning into the existing object, not replacing it, keeps references handed out by
        // arrangement() valid.
        if (arrangement)
            *arrangement_ = *arrangement;
        else
            *arrangement_ = shapes::Arrangement();
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Arrangement not copied: ") + e.what());
    }
    setNeedsDisplay();
}

void IOSArrangementView::arrangementTouched(const shapes::ArrangementTouched&)
{
    setNeedsDisplay();
}

void IOSArrangementView::setTargetToViewTransform(const cg::AffineTransform& transform)
{
    targetToViewTransform_ = transform;
    setNeedsDisplay();
}

void IOSArrangementView::drawRect(const ui::Rect& rect)
{
    if (cg::BitmapContext* context = ui::graphicsGetCurrentContext())
        drawArrangement(*context, rect);
}

void IOSArrangementView::drawArrangement(cg::BitmapContext& context, const ui::Rect& rect) const
{
    const cg::AffineTransform& t = targetToViewTransform_;
    // The all-zero transform before any is set has no inverse: nothing to draw.
    if (host::isSingular(t))
        return;
    // The affinity takes its terms row by row, x first, hence c before b.
    const geom::Affinity<float> toView{float(t.a), float(t.c), float(t.b), float(t.d), float(t.tx), float(t.ty)};
    const geom::Box<float> area{float(rect.origin.x), float(rect.origin.x + rect.size.width), float(rect.origin.y),
                                float(rect.origin.y + rect.size.height)};
    // With a scale of 2 and an x offset of 10, a redrawn span of 0 to 100 becomes -5 to 45.
    const geom::Box<float> clip = toView.inverse().transform(area);
    if (clip.isEmpty())
        return;
    context.saveGState();
    try {
        context.concatCTM(t);
        BranchRenderVisitor branches(context, clip);
        arrangement_->visitBranches(branches);
        FaceRenderVisitor faces(context, clip);
        arrangement_->visitFaces(faces);
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Arrangement not drawn: ") + e.what());
    }
    // Reached after a caught exception too, so the saved state is matched and the transform does
    // not leak into later drawing.
    context.restoreGState();
}
