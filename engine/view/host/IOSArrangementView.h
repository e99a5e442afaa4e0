#pragma once

#include "engine/geom/Box.h"
#include "engine/shapes/Arrangement.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>

// Strokes the branches that meet the clip box, thin and black.
class BranchRenderVisitor : public shapes::Arrangement::BranchVisitor {
public:
    BranchRenderVisitor(cg::BitmapContext& context, const geom::Box<float>& clip) : context_(context), clip_(clip) {}
    void beginBranches() override {}
    void visitBranch(const shapes::Arrangement::Branch& branch, const shapes::Curve& curve) override;
    void endBranches() override {}

private:
    cg::BitmapContext& context_;
    geom::Box<float> clip_;
};

// Fills the faces that meet the clip box with their colours.
class FaceRenderVisitor : public shapes::Arrangement::FaceVisitor {
public:
    FaceRenderVisitor(cg::BitmapContext& context, const geom::Box<float>& clip) : context_(context), clip_(clip) {}
    void beginFaces() override {}
    void beginFace(const shapes::Arrangement::Face& face) override;
    // Without a face under way, the colour stays transparent black.
    void beginFace(std::uint32_t color);
    void visitCurve(const shapes::Curve& curve) override;
    void endFace() override;
    void endFaces() override {}

private:
    cg::BitmapContext& context_;
    geom::Box<float> clip_;
    geom::Box<float> bounds_ = geom::Box<float>::empty();
    std::uint32_t color_ = 0;
};

// An overlay drawing a planar arrangement it owns: faces over branches, only within the area redrawn.
// Nothing is visible until a transform is set. Main thread only.
class IOSArrangementView : public ui::View {
public:
    // Nothing when the arrangement cannot be made.
    static std::shared_ptr<IOSArrangementView> create(const ui::Rect& frame = {});
    ~IOSArrangementView() override;
    const char* className() const override { return "IOSArrangementView"; }

    // Copies the arrangement into the owned one (nothing empties it); a failed copy keeps the previous one.
    void updateArrangement(const shapes::Arrangement* arrangement);
    const shapes::Arrangement& arrangement() const { return *arrangement_; }
    void arrangementTouched(const shapes::ArrangementTouched& event);
    cg::AffineTransform targetToViewTransform() const { return targetToViewTransform_; }
    void setTargetToViewTransform(const cg::AffineTransform& transform);

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;
    // What drawRect() draws, into any context, for the rectangle in view coordinates.
    void drawArrangement(cg::BitmapContext& context, const ui::Rect& rect) const;

    // Public for make(); views come from create().
    IOSArrangementView() = default;

private:
    std::unique_ptr<shapes::Arrangement> arrangement_;
    cg::AffineTransform targetToViewTransform_{0, 0, 0, 0, 0, 0};
};

namespace host {
// Boxes meet when they share a point; touching edges count.
bool boxesIntersect(const geom::Box<float>& a, const geom::Box<float>& b);
} // namespace host
