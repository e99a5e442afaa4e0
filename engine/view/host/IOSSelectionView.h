#pragma once

#include "engine/graphics/visits/Traversal.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/kernel/View.h"

#include <memory>

namespace artwork {
class ArtworkSelection;
}
namespace graphics {
struct Adding;
struct Removing;
struct Changing;
} // namespace graphics
namespace shapes {
class Path;
}

// Strokes every selected figure and image outline in light blue, 3 target units wide. Main thread only.
class SelectionVisitor : public graphics::ConstDFVisitor {
public:
    explicit SelectionVisitor(cg::BitmapContext& context) : context_(context) {}
    void beginGraphic(const graphics::Group&) override {}
    void endGraphic(const graphics::Group&) override {}
    void visitGraphic(const graphics::FigureGraphic& figure) override;
    void visitGraphic(const graphics::ImageGraphic& image) override;
    void setPath(const shapes::Path& path);

private:
    cg::BitmapContext& context_;
};

// An overlay outlining an artwork selection; it redraws whenever the selection reports a change. The
// selection is held weakly. Nothing is visible until a transform is set.
class IOSSelectionView : public ui::View {
public:
    static std::shared_ptr<IOSSelectionView> create(const ui::Rect& frame = {});
    ~IOSSelectionView() override;
    const char* className() const override { return "IOSSelectionView"; }

    // The selection must be owned by a shared pointer; one that is not leaves the view as it was.
    void setTarget(artwork::ArtworkSelection* selection);
    std::shared_ptr<artwork::ArtworkSelection> target() const { return artworkSelection_.lock(); }
    cg::AffineTransform targetToViewTransform() const { return targetToViewTransform_; }
    void setTargetToViewTransform(const cg::AffineTransform& transform);

    void addingFigureListener(const graphics::Adding& event);
    void removingFigureListener(const graphics::Removing& event);
    void changingFigureListener(const graphics::Changing& event);

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

    // Public for make(); views come from create().
    IOSSelectionView() = default;

private:
    void listen(artwork::ArtworkSelection& selection, bool on);

    std::weak_ptr<artwork::ArtworkSelection> artworkSelection_;
    cg::AffineTransform targetToViewTransform_{0, 0, 0, 0, 0, 0};
};
