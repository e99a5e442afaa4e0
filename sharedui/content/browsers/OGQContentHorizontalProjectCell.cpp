/*
 * Shows one project's pages and carries their requests, such as adding a page, on to the strip
 * together with the cell itself. The strip decides which cell is focused; the cell asks it again
 * whenever layout attributes are applied or the strip calls for an update, and stores the answer.
 * Editing runs on notifications: the began notice fades the cover in on the focused cell, and the
 * ended notice, which a tap on the cover also posts, fades it out.
 */
#include "sharedui/content/browsers/OGQContentHorizontalProjectCell.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/pages/OGQContentPageCollectionLayout.h"

namespace {
constexpr double kCoverFadeSeconds = 0.25;
} // namespace

std::shared_ptr<OGQContentHorizontalProjectCell> OGQContentHorizontalProjectCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQContentHorizontalProjectCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    return cell;
}

// Runs once from initWithFrame, after the cell has a shared owner, since shared_from_this needs
// one. The cover and the page collection made here are used without null checks by the other
// methods.
void OGQContentHorizontalProjectCell::build(const ui::Rect& frame)
{
    const ui::Rect whole{0, 0, frame.width(), frame.height()};
    cover_ = ui::View::create(whole);
    cover_->setBackgroundColor(OGQViewConstants::translucentBackgroundColor());
    cover_->setAlpha(OGQViewConstants::translucentBackgroundAlpha());
    cover_->setHidden(true);
    cover_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Shared by the tap handler and both observers. The cell owns all three, so a strong capture
    // would form a cycle.
    std::weak_ptr<OGQContentHorizontalProjectCell> weak =
        std::static_pointer_cast<OGQContentHorizontalProjectCell>(shared_from_this());
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "handleCoverTap:", [weak](ui::GestureRecognizer&) {
        // The tap does not fade the cover itself. It posts the ended notice, and this cell answers
        // it in editingEnded like any other listener.
        if (auto cell = weak.lock())
            ns::NotificationCenter::defaultCenter().postNotificationName(kOGQProjectEditingEndedNotification,
                                                                         cell.get());
    });
    cover_->addGestureRecognizer(tap);
    // Added before the page collection so that the cover lies beneath the pages.
    contentView()->addSubview(cover_);

    pageCollection_ = OGQContentPageCollectionView::initWithFrame(whole, OGQContentPageCollectionLayout::init());
    pageCollection_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    pageCollection_->setContentPageCollectionViewDelegate(
        std::static_pointer_cast<OGQContentPageCollectionViewDelegate>(
            std::static_pointer_cast<OGQContentHorizontalProjectCell>(shared_from_this())));
    contentView()->addSubview(pageCollection_);

    auto& centre = ns::NotificationCenter::defaultCenter();
    // Observed with no sender given, so a notice posted by another object also reaches this cell;
    // editingBegan then sorts out whether it applies.
    observers_.push_back(
        centre.addObserver(kOGQProjectEditingBeganNotification, nullptr, [weak](const ns::Notification&) {
            if (auto cell = weak.lock())
                cell->editingBegan();
        }));
    observers_.push_back(
        centre.addObserver(kOGQProjectEditingEndedNotification, nullptr, [weak](const ns::Notification&) {
            if (auto cell = weak.lock())
                cell->editingEnded();
        }));
}

void OGQContentHorizontalProjectCell::applyLayoutAttributes(const ui::CollectionViewLayoutAttributes& attributes)
{
    ui::CollectionViewCell::applyLayoutAttributes(attributes);
    updateViewInteraction();
}

// Needs the strip's focus and scrolling state to be current, so the strip sets both before
// calling. Without a strip the cell counts as inactive.
void OGQContentHorizontalProjectCell::updateViewInteraction()
{
    auto strip = delegate();
    activeProject_ = strip && strip->isFocusedCell(*this);
    // The strip is dereferenced only when activeProject_ is true, which already proves that it is
    // not null.
    setUserInteractionEnabled(activeProject_ && !strip->areProjectsScrolling());
    // Unlike touches, page scrolling depends on focus alone and stays enabled on the focused cell
    // while the strip moves.
    pageCollection_->setScrollEnabled(activeProject_);
}

void OGQContentHorizontalProjectCell::setProjectData(std::shared_ptr<OGQContentProjectData> project)
{
    projectData_ = project;
    pageCollection_->setProjectData(std::move(project));
}

void OGQContentHorizontalProjectCell::setAccentColor(std::optional<ui::Color> color)
{
    accentColor_ = color;
    pageCollection_->setAccentColor(std::move(color));
}

void OGQContentHorizontalProjectCell::insertPageCellAtIndexPath(const ns::IndexPath& path)
{
    pageCollection_->insertItemsAtIndexPaths({path});
}

void OGQContentHorizontalProjectCell::deletePageCellAtIndexPath(const ns::IndexPath& path)
{
    pageCollection_->deleteItemsAtIndexPaths({path});
}

void OGQContentHorizontalProjectCell::editingBegan()
{
    // A repeated notice finds the cover showing and changes nothing, and a cell out of focus stays
    // uncovered.
    if (!cover_->isHidden() || !activeProject_)
        return;
    // Made transparent before it is unhidden, or the cover would appear at the alpha it last had
    // instead of fading in.
    cover_->setAlpha(0);
    cover_->setHidden(false);
    auto cover = cover_;
    ui::View::animateWithDuration(
        kCoverFadeSeconds, 0, 0, [cover] { cover->setAlpha(OGQViewConstants::translucentBackgroundAlpha()); }, nullptr);
}

void OGQContentHorizontalProjectCell::editingEnded()
{
    // Focus is not asked for here, so a cover that is showing goes even if its project has lost
    // the focus since.
    if (cover_->isHidden())
        return;
    auto cover = cover_;
    // Finished or cut short, the cover goes. The fade, in the cover's own layer, holds this end: weakly, or a strip
    // closed mid-fade never frees the cover.
    std::weak_ptr<ui::View> faded = cover;
    ui::View::animateWithDuration(
        kCoverFadeSeconds, 0, 0, [cover] { cover->setAlpha(0); },
        [faded](bool) {
            if (auto view = faded.lock())
                view->setHidden(true);
        });
}

// The cell does not know its own position. It passes itself, and the strip looks up the index
// path; with the strip gone the request is dropped. The next two methods work the same way.
void OGQContentHorizontalProjectCell::addPage()
{
    if (auto strip = delegate())
        strip->addPageInCell(*this);
}

void OGQContentHorizontalProjectCell::removeProject()
{
    if (auto strip = delegate())
        strip->removeProjectInCell(*this);
}

void OGQContentHorizontalProjectCell::renameProject(const std::string& name)
{
    if (auto strip = delegate())
        strip->renameProjectInCell(*this, name);
}
