/*
 * Setting a target moves three change listeners from the old selection to the new one, and a
 * reported change does no more than mark the view for display. Drawing later walks the selected
 * subtree depth first, and the visitor strokes each figure or image it meets under the
 * target-to-view transform.
 */
#include "engine/view/host/IOSSelectionView.h"

#include "engine/artwork/ArtworkSelection.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/view/host/OverlayPaths.h"
#include "platform/foundation/Log.h"

#include <exception>

void SelectionVisitor::visitGraphic(const graphics::FigureGraphic& figure)
{
    setPath(figure.figure().path());
}

void SelectionVisitor::visitGraphic(const graphics::ImageGraphic& image)
{
    setPath(graphics::ImageGraphic::outline(image).path());
}

void SelectionVisitor::setPath(const shapes::Path& path)
{
    // Starts empty, so curves left in the context are not stroked again with this graphic.
    context_.beginPath();
    for (const shapes::Curve& curve : path)
        host::addCurve(context_, curve);
    context_.setLineCap(cg::LineCap::Round);
    context_.setLineJoin(cg::LineJoin::Round);
    context_.setStrokeColor({0, 0.8, 1, 1});
    // The pen is scaled by the transform in force: at a target-to-view scale of 2 the line is 6
    // view units wide.
    context_.setLineWidth(3);
    context_.strokePath();
}

std::shared_ptr<IOSSelectionView> IOSSelectionView::create(const ui::Rect& frame)
{
    auto view = make<IOSSelectionView>();
    view->setFrame(frame);
    return view;
}

IOSSelectionView::~IOSSelectionView()
{
    // Takes the listeners off a selection that may outlive the view. If the selection is already
    // gone, the lock gives null and setTarget returns early.
    setTarget(nullptr);
}

void IOSSelectionView::listen(artwork::ArtworkSelection& selection, bool on)
{
    if (on) {
        selection.addEventListener(*this, &IOSSelectionView::addingFigureListener);
        selection.addEventListener(*this, &IOSSelectionView::removingFigureListener);
        selection.addEventListener(*this, &IOSSelectionView::changingFigureListener);
    } else {
        selection.removeEventListener(*this, &IOSSelectionView::addingFigureListener);
        selection.removeEventListener(*this, &IOSSelectionView::removingFigureListener);
        selection.removeEventListener(*this, &IOSSelectionView::changingFigureListener);
    }
}

void IOSSelectionView::setTarget(artwork::ArtworkSelection* selection)
{
    try {
        const std::shared_ptr<artwork::ArtworkSelection> current = artworkSelection_.lock();
        // Setting the same target again must not add the listeners twice. An expired selection
        // locks to null, so it compares equal to a null argument.
        if (selection == current.get())
            return;
        // Taken first, so that a selection nobody owns changes nothing.
        std::shared_ptr<artwork::ArtworkSelection> next = selection ? selection->shared_from_this() : nullptr;
        if (current)
            listen(*current, false);
        if (next)
            listen(*next, true);
        artworkSelection_ = next;
        setNeedsDisplay();
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Selection not followed: ") + e.what());
    }
}

void IOSSelectionView::setTargetToViewTransform(const cg::AffineTransform& transform)
{
    targetToViewTransform_ = transform;
    setNeedsDisplay();
}

void IOSSelectionView::addingFigureListener(const graphics::Adding&)
{
    setNeedsDisplay();
}

void IOSSelectionView::removingFigureListener(const graphics::Removing&)
{
    setNeedsDisplay();
}

void IOSSelectionView::changingFigureListener(const graphics::Changing&)
{
    setNeedsDisplay();
}

void IOSSelectionView::drawRect(const ui::Rect&)
{
    const std::shared_ptr<artwork::ArtworkSelection> selection = artworkSelection_.lock();
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    // A singular transform (the all-zero one before any is set) shows nothing.
    if (!selection || !context || host::isSingular(targetToViewTransform_))
        return;
    const auto& subtree = selection->selectedSubtree();
    const std::shared_ptr<graphics::Graphic> root = subtree.root().get();
    if (!root)
        return;
    // The save and restore pair keeps the transform and the pen settings from leaking into
    // whatever is drawn next in this context.
    context->saveGState();
    context->concatCTM(targetToViewTransform_);
    SelectionVisitor visitor(*context);
    // The enumerator does the walking and calls the visitor, whose group callbacks are empty, so
    // groups add no strokes of their own.
    graphics::ConstAllDFEnumerator enumerator(subtree.traversal(), visitor);
    root->visit(enumerator);
    context->restoreGState();
}
