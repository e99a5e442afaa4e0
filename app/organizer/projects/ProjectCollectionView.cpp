/*
 * Runs a horizontal strip of project cards in which the resting position decides the focused
 * project. A drag or an animated scroll turns on the model's scrolling state; when movement ends,
 * scrollAnimationEnded converts the offset to an index, focuses that project and turns the state
 * off. Programmatic scrolls go the other way, from index to offset, and both conversions share
 * cardStep. Additions and removals reported by the store follower become item changes in section
 * 0. The follower has to have its collection before any index is computed.
 */
#include "app/organizer/projects/ProjectCollectionView.h"

#include "app/core/base/RootViewHost.h"
#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/organizer/projects/ProjectCollectionViewCell.h"
#include "app/organizer/projects/ProjectCollectionViewGalleryCell.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "app/page/ProjectCommands.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "sharedui/content/browsers/OGQContentStripRules.h"

#include <chrono>
#include <cmath>

namespace {

const char* const kProjectCollectionAppModePath = "instance.appMode";
const char* const kAssetContextPath = "instance.assetContext";
const char* const kAddProjectAfterScroll = "addProjectAfterScroll";
constexpr auto kAddProjectDelay = std::chrono::milliseconds(250);

// Distance between the left edges of neighbouring cards. If a card were 400 wide with a spacing of
// 20, the step would be 420 and card 2 would start at 840.
double cardStep()
{
    return OrganizerConstants::projectCollectionProjectSectionItemSize().width +
           OrganizerConstants::projectCollectionCellSpacing();
}

// Chooses the section insets. It asks the model's root collection, not the follower, and a missing
// model or collection counts as no projects.
bool hasProjects()
{
    auto model = Model::instance();
    auto collection = model ? model->rootCollection() : nullptr;
    return collection && collection->assetCount() > 0;
}

// Gives null for a missing collection, for an index out of range and for an asset that is not a
// project, so callers can pass on an index they haven't checked.
std::shared_ptr<TWKProjectAsset> projectAt(const std::shared_ptr<TWKCollectionAsset>& collection, long index)
{
    if (!collection || index < 0 || index >= collection->assetCount())
        return nullptr;
    return std::dynamic_pointer_cast<TWKProjectAsset>(collection->assetAtIndex(index));
}

} // namespace

std::shared_ptr<ProjectCollectionView>
ProjectCollectionView::initWithFrame(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
{
    auto view = make<ProjectCollectionView>();
    // The layout has to be in place before setUpList, which may scroll to the focused card and
    // asks the layout for the resting offset. None of this could run in the constructor, because
    // setUpList uses shared_from_this.
    view->setUp();
    view->setFrame(frame);
    view->setCollectionViewLayout(std::move(layout), false);
    view->setUpList();
    return view;
}

void ProjectCollectionView::setUpList()
{
    const cg::Size card = OrganizerConstants::projectCollectionProjectSectionItemSize();
    const cg::Size gallery = OrganizerConstants::projectCollectionGallerySectionItemSize();
    registerClass(CellMaker([card] {
                      return ProjectCollectionViewCell::initWithFrame({0, 0, card.width, card.height});
                  }),
                  kCellIdentifier);
    registerClass(CellMaker([gallery] {
                      return ProjectCollectionViewGalleryCell::initWithFrame({0, 0, gallery.width, gallery.height});
                  }),
                  kGalleryCellIdentifier);
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setShowsHorizontalScrollIndicator(false);
    setAccessibilityLabel(std::string("ProjectCollectionView"));
    setDecelerationRate(ui::ScrollViewDecelerationRateFast);
    setClipsToBounds(false);
    auto self = std::static_pointer_cast<ProjectCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    addProjectAfterScroll_ = false;

    // Comes before the scroll because focusedIndex and projectCount both read the follower's
    // collection. Without a collection the strip stays hidden until assetContextChanged finds one.
    follower_.followCurrent();
    if (follower_.collection()) {
        scrollToProjectIndex(focusedIndex(), false);
    } else {
        setHidden(true);
    }

    auto pinch = ui::PinchGestureRecognizer::create();
    pinch->addTarget(this, "handlePinch:", [this](ui::GestureRecognizer& recognizer) {
        handlePinch(static_cast<ui::PinchGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(pinch);
    addObservers();
}

ProjectCollectionView::~ProjectCollectionView()
{
    // A delayed addProjectAfterScroll may still be queued for this view, so it is withdrawn.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void ProjectCollectionView::addObservers()
{
    // Observed on the Model class object, because both key paths begin with its instance key.
    auto model = ns::ClassObject::named("Model");
    observers_.push_back(model->addObserver(kProjectCollectionAppModePath,
                                            [this](const std::string&, ns::Object&) { appModeChanged(); }));
    observers_.push_back(
        model->addObserver(kAssetContextPath, [this](const std::string&, ns::Object&) { assetContextChanged(); }));
}

long ProjectCollectionView::projectCount() const
{
    return follower_.projectCount();
}

long ProjectCollectionView::focusedIndex() const
{
    auto model = Model::instance();
    auto project = model ? TWKProjectAssetBehind(model->project()) : nullptr;
    if (!project || !follower_.collection())
        return -1;
    const std::int64_t index = follower_.collection()->indexOfAsset(project);
    return index == TWKCollectionAsset::kNotFound ? -1 : long(index);
}

// The layout may move the plain index times step position, here with zero velocity, so the result
// can differ from it. Code that needs a card's resting place should call this and not multiply for
// itself.
ui::Point ProjectCollectionView::contentOffsetForItemIndex(long index)
{
    const ui::Point proposed{double(index) * cardStep(), 0};
    auto layout = collectionViewLayout();
    return layout ? layout->targetContentOffsetForProposedContentOffset(proposed, {0, 0}) : proposed;
}

std::uint64_t ProjectCollectionView::indexOfItemAtContentOffset(ui::Point offset) const
{
    // Handles the bounce past the left end; converting a negative double to an unsigned integer
    // would be undefined.
    if (offset.x < 0)
        return 0;
    // Rounds down: with a step of 420, offset 839 gives 1 and 840 gives 2. A resting offset maps
    // back to card i while it lies from i steps up to, but not including, i + 1 steps. There is no
    // upper limit, so the gallery card gives the project count or more and callers must check the
    // range.
    return std::uint64_t(std::floor(offset.x / cardStep()));
}

void ProjectCollectionView::scrollToProjectIndex(long index, bool animated)
{
    // The user's finger wins: a request made during a drag is dropped, not postponed.
    if (isDragging())
        return;
    // The gallery card follows the last project: with three projects at 0 to 2, -1 becomes 3.
    if (index == -1)
        index = projectCount();
    const ui::Point target = contentOffsetForItemIndex(index);
    // Leaves before the scrolling state is touched. With no distance to cover there may be no end
    // callback, and the state would stay on with touches disabled.
    if (target == contentOffset())
        return;
    auto model = Model::instance();
    if (animated) {
        // A new target during a scroll must not start the state a second time. Touches disabled
        // here come back in scrollViewDidEndScrollingAnimation.
        if (!(model && model->projectsScrolling())) {
            ProjectCommands::startScrolling();
            setUserInteractionEnabled(false);
        }
        setContentOffset(target, true);
        return;
    }
    // A jump brings no end-of-animation callback, so whatever an earlier animated scroll left on
    // or disabled is put right here. The focused project is not changed on this path.
    if (model && model->projectsScrolling())
        ProjectCommands::stopScrolling();
    setUserInteractionEnabled(true);
    setContentOffset(target, false);
}

void ProjectCollectionView::createProject()
{
    if (contentOffset().x > 0 && projectCount() > 0) {
        // Set before the scroll starts, so that the end callback finds it. At the first card, or
        // with no projects, there is nothing to scroll and the project is created at once.
        addProjectAfterScroll_ = true;
        scrollToProjectIndex(0, true);
        return;
    }
    ProjectCommands::create(AppDataConstants::pellocBookPrefix());
}

void ProjectCollectionView::addProjectAfterScroll()
{
    // Cleared first, so that the end of a later scroll doesn't create another project.
    addProjectAfterScroll_ = false;
    ProjectCommands::create(AppDataConstants::pellocBookPrefix());
}

void ProjectCollectionView::appModeChanged()
{
    auto model = Model::instance();
    // A missing model is treated as organizer mode, which leaves the strip scrollable.
    setScrollEnabled((model ? model->appMode() : AppMode::Organizer) == AppMode::Organizer);
}

void ProjectCollectionView::assetContextChanged()
{
    if (follower_.followCurrentInto(*this)) {
        // The resting places are those of the new store's cards.
        layoutIfNeeded();
        scrollToProjectIndex(focusedIndex(), false);
    }
    // Runs whether or not the follower reported a change, so visibility always matches the
    // presence of a collection.
    setHidden(!follower_.collection());
}

void ProjectCollectionView::projectAdded(long index)
{
    if (index >= 0)
        insertItemsAtIndexPaths({ns::IndexPath::indexPathForItem(index, 0)});
}

void ProjectCollectionView::projectRemoved(long index)
{
    if (index < 0)
        return;
    auto model = Model::instance();
    // Focus moves only if the focused project is the deleted one, and it moves before the card is
    // taken out of the list.
    if (auto focused = model ? model->project() : nullptr; focused && focused->isDeleted()) {
        const long count = projectCount();
        std::shared_ptr<TWKProjectAsset> next;
        // The count is already the reduced one. Removing card 2 of three leaves a count of 2, so
        // index equals count and card 1 is next; removing card 0 selects the new card 0. If none
        // is left, next stays null.
        if (count > 0)
            next = projectAt(follower_.collection(), index == count ? index - 1 : index);
        ProjectCommands::setProject(next);
    }
    deleteItemsAtIndexPaths({ns::IndexPath::indexPathForItem(index, 0)});
}

void ProjectCollectionView::handlePinch(ui::PinchGestureRecognizer& pinch)
{
    const auto state = pinch.state();
    // Other recognizer states are not passed on. The delegate is looked up for each update, and a
    // pinch without a root view or delegate is ignored.
    if (state != ui::GestureRecognizerState::Began && state != ui::GestureRecognizerState::Changed &&
        state != ui::GestureRecognizerState::Ended && state != ui::GestureRecognizerState::Cancelled)
        return;
    auto root = RootViewHost::current();
    if (auto delegate = root ? root->organizerViewDelegate() : nullptr)
        delegate->projectCollectionPinchGestureDidUpdate(pinch);
}

long ProjectCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    if (section == 0)
        return projectCount();
    // The gallery section has its one item even when there are no projects.
    return section == 1 ? 1 : 0;
}

std::shared_ptr<ui::CollectionViewCell>
ProjectCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    if (path.section == 1)
        return dequeueReusableCellWithReuseIdentifier(kGalleryCellIdentifier, path);
    auto cell = dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    // Set on every dequeue, even to null, because a recycled card may still hold the project it
    // showed before.
    if (auto card = std::dynamic_pointer_cast<ProjectCollectionViewCell>(cell))
        card->setProject(projectAt(follower_.collection(), path.item));
    return cell;
}

std::optional<ui::Size> ProjectCollectionView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                          ui::CollectionViewLayout&,
                                                                                          const ns::IndexPath& path)
{
    if (path.section == 0)
        return OrganizerConstants::projectCollectionProjectSectionItemSize();
    if (path.section == 1)
        return OrganizerConstants::projectCollectionGallerySectionItemSize();
    return ui::Size{0, 0};
}

std::optional<ui::EdgeInsets>
ProjectCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                  long section)
{
    const bool any = hasProjects();
    if (section == 0)
        return any ? OrganizerConstants::projectCollectionProjectSectionInset()
                   : OrganizerConstants::projectCollectionProjectSectionInsetNoProjects();
    if (section == 1)
        return any ? OrganizerConstants::projectCollectionGallerySectionInset()
                   : OrganizerConstants::projectCollectionGallerySectionInsetNoProjects();
    return ui::EdgeInsets{0, 0, 0, 0};
}

std::optional<double>
ProjectCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                               ui::CollectionViewLayout&, long)
{
    // Must stay the same spacing that cardStep adds. If the layout used 2 points more, card 5
    // would sit 10 points away from its computed offset.
    return OrganizerConstants::projectCollectionCellSpacing();
}

void ProjectCollectionView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    ProjectCommands::startScrolling();
    // A drag that catches a strip still decelerating keeps the earlier value, which is the target
    // of the previous flick. Quick flicks in a row are therefore measured from card to card and
    // not from wherever the finger landed.
    if (!isDecelerating())
        originalContentOffset_ = contentOffset();
}

void ProjectCollectionView::scrollViewWillEndDragging(ui::ScrollView&, ui::Point velocity,
                                                      ui::Point* targetContentOffset)
{
    if (!targetContentOffset)
        return;
    // A flick always moves at least one card in its direction.
    const ui::Point t = *targetContentOffset;
    // The step is worked out from the velocity, the proposed landing point, the current offset and
    // the offset where the drag began. If no step results, the proposed target stands.
    const auto step = OGQFlickStepIndex({velocity.x, t.x, contentOffset().x, originalContentOffset_.x},
                                        long(indexOfItemAtContentOffset(t)), projectCount());
    if (step)
        *targetContentOffset = contentOffsetForItemIndex(*step);
    // Stores the final target, changed or not, as the starting point for a drag that begins before
    // the strip has come to rest.
    originalContentOffset_ = *targetContentOffset;
}

void ProjectCollectionView::scrollViewDidEndDragging(ui::ScrollView&, bool decelerate)
{
    // Without deceleration no scrollViewDidEndDecelerating follows, so the drag is settled here;
    // otherwise settling waits for that callback.
    if (!decelerate)
        scrollAnimationEnded();
}

void ProjectCollectionView::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    scrollAnimationEnded();
}

void ProjectCollectionView::scrollViewDidEndScrollingAnimation(ui::ScrollView&)
{
    setUserInteractionEnabled(true);
    // Settles focus and ends the scrolling state before a pending creation is queued. That
    // creation runs 250 ms later, through a weak selector so that the request doesn't keep the
    // view alive.
    scrollAnimationEnded();
    if (addProjectAfterScroll_)
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(std::static_pointer_cast<ProjectCollectionView>(shared_from_this()),
                               kAddProjectAfterScroll, &ProjectCollectionView::addProjectAfterScroll),
            kAddProjectDelay);
}

void ProjectCollectionView::scrollAnimationEnded()
{
    auto model = Model::instance();
    // Several callbacks lead here, so one that arrives when no scroll is marked as running must
    // not change the focus.
    if (!model || !model->projectsScrolling())
        return;
    const long i = long(indexOfItemAtContentOffset(contentOffset()));
    auto focused = TWKProjectAssetBehind(model->project());
    const std::int64_t c = focused && follower_.collection() ? follower_.collection()->indexOfAsset(focused)
                                                             : TWKCollectionAsset::kNotFound;
    // Focus is set only when the card differs from the focused one. With three projects, resting
    // on the gallery gives i = 3, which is not below the count, so the focus becomes null.
    if (std::int64_t(i) != c)
        ProjectCommands::setProject(i < projectCount() ? projectAt(follower_.collection(), i) : nullptr);
    // Comes last, so the new project is already set when the scrolling state ends.
    ProjectCommands::stopScrolling();
}
