/*
 * Hosts the project grid inside one page cell and turns taps on it into delegate calls. The
 * factory builds the grid and its tap recognizer once, and setProjectCollectionData then feeds the
 * grid. A tap is resolved from point to index path to visible card before the delegate hears of
 * it.
 */
#include "sharedui/content/browsers/OGQContentGridProjectsCell.h"

#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "sharedui/content/browsers/OGQContentProjectGridCollectionLayout.h"
#include "sharedui/content/browsers/OGQContentProjectGridCollectionView.h"
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"

std::shared_ptr<OGQContentGridProjectsCell> OGQContentGridProjectsCell::initWithFrame(const ui::Rect& frame)
{
    // build comes last: it adds the grid to the content view and calls shared_from_this, which
    // needs the object to be owned already.
    auto cell = make<OGQContentGridProjectsCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    return cell;
}

void OGQContentGridProjectsCell::build(const ui::Rect& frame)
{
    // The origin is zero because the grid lies in the content view's coordinates; the cell's own
    // position must not be added again.
    projectGrid_ = OGQContentProjectGridCollectionView::initWithFrame({0, 0, frame.width(), frame.height()},
                                                                      OGQContentProjectGridCollectionLayout::init());
    projectGrid_->setScrollsToTop(true);
    // Only the height follows the cell; the width stays as built.
    projectGrid_->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    contentView()->addSubview(projectGrid_);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(std::static_pointer_cast<OGQContentGridProjectsCell>(shared_from_this()),
                   &OGQContentGridProjectsCell::handleTap);
    projectGrid_->addGestureRecognizer(tap);
}

void OGQContentGridProjectsCell::setProjectCollectionData(std::shared_ptr<OGQContentProjectCollectionData> projects)
{
    // Copied here and moved on the next line; in the other order the cell would store a null
    // pointer.
    projects_ = projects;
    projectGrid_->setProjectCollectionData(std::move(projects));
}

void OGQContentGridProjectsCell::handleTap(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizerState::Ended)
        return;
    // The grid's own coordinates take its scroll offset in.
    const auto path = projectGrid_->indexPathForItemAtPoint(recognizer.locationInView(projectGrid_.get()));
    if (!path)
        return;
    // Yields null when the card has no visible cell or is of another class, and the tap is then
    // dropped.
    auto cell =
        std::dynamic_pointer_cast<OGQContentProjectGridCollectionCell>(projectGrid_->cellForItemAtIndexPath(*path));
    auto listener = delegate();
    if (cell && listener)
        listener->gridCellTapped(*cell, *path);
}
