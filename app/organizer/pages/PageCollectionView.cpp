/*
 * Binds a list to one project and keeps it in step with the model, whose app mode decides what a
 * tap or a touch on a thumb does. setProject swaps the project together with its observers; after
 * that, added and removed pages arrive as notifications and become item insertions and deletions.
 * Edits go out through PageCommands and mode changes through AppModeCommands, and the list learns
 * of the results through its observers. During a drag two remembered paths remap the displayed
 * items, while the project keeps its order until the drop.
 */
#include "app/organizer/pages/PageCollectionView.h"

#include "app/core/base/RootViewHost.h"
#include "app/drawing/commands/AppModeCommands.h"
#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/organizer/pages/PageCollectionViewCell.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "app/pagecommands/PageCommands.h"
#include "kit/Localization.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>

namespace {

// modelChanged tells the first two paths apart by name; the two comment sets share its last
// branch.
const char* const kPageCollectionViewModelPaths[] = {
    "instance.appMode", "instance.project", "instance.wipsWithUnreadComments", "instance.wipsWithNoUnreadComments"};
const char* const kProjectMerged = "projectMergedCount";
// How far around the thumb a touch still starts a drag.
constexpr double kThumbTouchMargin = 12;

// Without a model the list behaves as in the Organizer mode.
AppMode pageCollectionViewAppMode()
{
    auto model = Model::instance();
    return model ? model->appMode() : AppMode::Organizer;
}

// Gives -1 when the notification carries no user info, which the observers below take as nothing
// to do.
long indexIn(const ns::Notification& notice)
{
    return notice.userInfo ? long(notice.userInfo->objectForKey(kTWKDocumentIndexKey).unsignedValue()) : -1;
}

} // namespace

// The set-up runs here and not in the constructor because setUpList calls shared_from_this(),
// which needs the view to be owned by a shared_ptr first.
std::shared_ptr<PageCollectionView> PageCollectionView::initWithFrame(const ui::Rect& frame,
                                                                      std::shared_ptr<ui::CollectionViewLayout> layout)
{
    auto view = make<PageCollectionView>();
    view->setUp();
    view->setFrame(frame);
    view->setCollectionViewLayout(std::move(layout), false);
    view->setUpList();
    return view;
}

void PageCollectionView::setUpList()
{
    // The cell and header makers must be registered before the data source methods dequeue by
    // these identifiers.
    registerClass(CellMaker([] { return PageCollectionViewCell::create(); }), kCellIdentifier);
    registerClassForSupplementaryViewOfKind(
        [] {
            return PageCollectionViewHeader::initWithFrame({0, 0, 666, 80});
        },
        ui::CollectionElementKindSectionHeader, kHeaderIdentifier);
    addPageAfterScroll_ = false;
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setShowsVerticalScrollIndicator(false);
    auto self = std::static_pointer_cast<PageCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    // The cast goes in two steps to reach the CollectionViewDelegate base that belongs to
    // CollectionViewDelegateFlowLayout.
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    setAllowsMultipleSelection(false);
    setClipsToBounds(false);
}

PageCollectionView::~PageCollectionView()
{
    // The observer closures hold a bare this, so they must not outlive the view.
    removeObservers();
}

// Needs a project, since it observes project_ without a check; setProject calls it just for a
// non-null one.
void PageCollectionView::addObservers()
{
    // The paths start at the class object and pass through its "instance" key, so they are not
    // tied to one particular model object.
    auto model = ns::ClassObject::named("Model");
    for (const char* path : kPageCollectionViewModelPaths)
        observers_.push_back(
            model->addObserver(path, [this](const std::string& keyPath, ns::Object&) { modelChanged(keyPath); }));
    observers_.push_back(
        project_->addObserver(kProjectMerged, [this](const std::string&, ns::Object&) { reloadProject(); }));
    // Pages added and removed reach the list as item insertions and deletions.
    const auto follow = [this](const char* name,
                               void (ui::CollectionView::*change)(const std::vector<ns::IndexPath>&)) {
        // Naming the project as the sender keeps pages of other projects from changing this list.
        observers_.push_back(TWKAsset::notificationCenter().addObserver(
            name, project_.get(), [this, change](const ns::Notification& notice) {
                // An insertion or deletion without a usable index is skipped. The list has a
                // single section, hence section 0.
                if (const long index = indexIn(notice); index >= 0)
                    (this->*change)({ns::IndexPath::indexPathForItem(index, 0)});
            }));
    };
    follow(kTWKDocumentAddedNotification, &ui::CollectionView::insertItemsAtIndexPaths);
    follow(kTWKDocumentRemovedNotification, &ui::CollectionView::deleteItemsAtIndexPaths);
}

void PageCollectionView::removeObservers()
{
    // Drops the model's and the project's connections together, so addObservers has to register
    // both kinds again.
    observers_.clear();
}

void PageCollectionView::setProject(const std::shared_ptr<TWKProjectAsset>& project)
{
    // The old project's observers go before project_ changes, so none of them can act on the new
    // one.
    if (project_)
        removeObservers();
    project_ = project;
    // The list takes its item count from the new project before it starts to follow insertions and
    // deletions, which are relative to that count. A null project leaves it empty and without
    // observers.
    reloadData();
    if (project_)
        addObservers();
    setContentOffset({0, 0}, false);
}

std::shared_ptr<ui::View> PageCollectionView::hitTest(ui::Point point, ui::Event* event)
{
    auto hit = ui::CollectionView::hitTest(point, event);
    // Cells and the header still receive their touches; a hit on the list itself becomes null.
    return hit.get() == this ? nullptr : hit;
}

// The list is focused when the model's current project, seen through its handle, is the very asset
// shown here. Without a project or a model it is not.
bool PageCollectionView::isFocused() const
{
    auto model = Model::instance();
    return project_ && model && TWKProjectAssetBehind(model->project()) == project_;
}

void PageCollectionView::modelChanged(const std::string& keyPath)
{
    if (keyPath == "instance.appMode") {
        appModeChanged();
    } else if (keyPath == "instance.project") {
        // Runs for unfocused lists too, because the list that has just lost the focus must hide
        // its thumbs and badges.
        updateCellSubviews();
    } else if (isFocused()) {
        // Cells show comment badges for the focused project alone, so other lists can ignore
        // changes to the comment sets.
        updateCellSubviews();
    }
}

void PageCollectionView::appModeChanged()
{
    const AppMode m = pageCollectionViewAppMode();
    const bool focused = isFocused();
    // Several pages can be selected just in the focused list and in the two editing modes. Single
    // selection on the next line does not depend on focus, because a tap on another project's page
    // in the Organizer mode is what selects that project.
    setAllowsMultipleSelection((m == AppMode::Project || m == AppMode::PagesSelected) && focused);
    setAllowsSelection(m == AppMode::Organizer || m == AppMode::Project || m == AppMode::PagesSelected);
    // A selection does not outlast the return to the Organizer mode.
    if (m == AppMode::Organizer)
        clearSelectedPagesInCollection();
    if (focused && (m == AppMode::Organizer || m == AppMode::Project || m == AppMode::PagesSelected))
        updateCellSubviews();
}

long PageCollectionView::numberOfSelectedPages()
{
    return long(indexPathsForSelectedItems().size());
}

std::vector<std::string> PageCollectionView::selectedPageGuidsInCollection()
{
    auto paths = indexPathsForSelectedItems();
    // Sorting upwards and then inserting each guid at the front turns the order round: selected
    // items 4, 1 and 2 sort to 1, 2, 4 and give the guids of 4, 2, 1. Items without a page are
    // left out.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> guids;
    for (const auto& path : paths)
        if (auto page = project_ ? project_->documentAtIndex(path.item) : nullptr)
            guids.insert(guids.begin(), page->guid());
    return guids;
}

void PageCollectionView::clearSelectedPagesInCollection()
{
    for (const auto& path : indexPathsForSelectedItems())
        deselectItemAtIndexPath(path, false);
}

void PageCollectionView::duplicateSelectedPagesInCollection()
{
    const auto guids = selectedPageGuidsInCollection();
    if (guids.empty())
        return;
    // The completion may run after the list is gone, so it holds the list weakly and does nothing
    // if the lock fails.
    std::weak_ptr<PageCollectionView> weak = std::static_pointer_cast<PageCollectionView>(shared_from_this());
    // The command runs inside the batch, so insertions it sets off through the added notification
    // are applied as one update. The closure borrows guids by reference and relies on being run
    // before this method returns.
    performBatchUpdates([&guids] { PageCommands::duplicatePagesWithGuids(guids); },
                        [weak](bool) {
                            if (auto self = weak.lock())
                                self->clearSelectedPagesInCollection();
                        });
}

void PageCollectionView::deleteSelectedPagesInCollection()
{
    const auto guids = selectedPageGuidsInCollection();
    if (guids.empty())
        return;
    // As with duplicating, deletions that the command sets off are gathered into one update.
    performBatchUpdates([&guids] { PageCommands::removePagesWithGuids(guids); });
}

void PageCollectionView::addNewPageToCollection()
{
    // Matches the height of the header registered in setUpList.
    const double headerHeight = 80;
    // Probes the point just below where the header would end on the screen. At offset 0 that is
    // (0, 80), where the first page begins, so the top counts as reached and the page is created
    // at once. An empty list finds no item and does the same. If the probe meets item 3, the list
    // scrolls up first and scrollViewDidEndScrollingAnimation creates the page.
    const auto path = indexPathForItemAtPoint({0, contentOffset().y + headerHeight});
    if (!path || path->item == 0) {
        PageCommands::createPage(AppDataConstants::documentPrefix());
        return;
    }
    // Up first, so the new page is seen arriving at the top.
    addPageAfterScroll_ = true;
    setContentOffset({0, 0}, true);
}

void PageCollectionView::scrollViewDidEndScrollingAnimation(ui::ScrollView&)
{
    // Other animated scrolls end here as well; the flag marks the one started by
    // addNewPageToCollection.
    if (!addPageAfterScroll_)
        return;
    // Cleared before the command, so one request makes one page.
    addPageAfterScroll_ = false;
    PageCommands::createPage(AppDataConstants::documentPrefix());
}

void PageCollectionView::updateCellSubviews()
{
    // Cells off the screen need no refresh here, as setPage updates them when they are next
    // filled.
    for (const auto& cell : visibleCells())
        if (auto page = std::dynamic_pointer_cast<PageCollectionViewCell>(cell))
            page->updateViewVisibility();
}

// Maps a displayed position to the page's index in the project, whose order does not change during
// a drag. Without both a start and a target, or when they are equal, positions and indices agree.
long PageCollectionView::pageIndexForItem(long a) const
{
    if (!moveFromPath_ || !moveToPath_)
        return a;
    const long f = moveFromPath_->item;
    const long t = moveToPath_->item;
    // Dragging down moves the pages in between up by one: from 1 to 3, items 0 to 4 show pages 0,
    // 2, 3, 1, 4.
    if (f < t) {
        if (a == t)
            return f;
        if (f <= a && a < t)
            return a + 1;
    } else if (f > t) {
        // Dragging up moves them down by one: from 3 to 1, items 0 to 4 show pages 0, 3, 1, 2, 4.
        if (a == t)
            return f;
        if (t < a && a <= f)
            return a - 1;
    }
    return a;
}

long PageCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return project_ ? long(project_->documentCount()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
PageCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    auto cell =
        std::static_pointer_cast<PageCollectionViewCell>(dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path));
    // Going through pageIndexForItem keeps a cell that is filled during a drag in line with the
    // order on the screen.
    cell->setPage(project_ ? project_->documentAtIndex(pageIndexForItem(path.item)) : nullptr);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
PageCollectionView::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                                    const ns::IndexPath& path)
{
    if (kind != ui::CollectionElementKindSectionHeader)
        return nullptr;
    auto header = std::static_pointer_cast<PageCollectionViewHeader>(
        dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, path));
    header->setProject(project_);
    // The header sends its page actions back to this list through the PageCollectionViewDelegate
    // interface.
    header->setPageCollectionViewDelegate(std::static_pointer_cast<PageCollectionViewDelegate>(
        std::static_pointer_cast<PageCollectionView>(shared_from_this())));
    return header;
}

std::optional<ui::Size> PageCollectionView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                       ui::CollectionViewLayout&,
                                                                                       const ns::IndexPath& path)
{
    // The size belongs to the position and not to the page, so a page dragged to the front takes
    // the large place.
    return path.item == 0 ? AppDataConstants::heroImageSize() : AppDataConstants::smallImageSize();
}

void PageCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    const AppMode m = pageCollectionViewAppMode();
    const bool focused = isFocused();
    // In the editing modes the tap stays as a selection, and the mode follows it to PagesSelected.
    if ((m == AppMode::Project || m == AppMode::PagesSelected) && focused) {
        AppModeCommands::setAppMode(AppMode::PagesSelected);
        return;
    }
    // Outside the Organizer mode a tap that did not count as an edit is undone, which includes
    // taps in an unfocused list.
    if (m != AppMode::Organizer) {
        deselectItemAtIndexPath(path, false);
        return;
    }
    auto model = Model::instance();
    // While the projects scroll, a tap opens nothing but is still deselected below.
    if (!(model && model->projectsScrolling())) {
        auto root = RootViewHost::current();
        auto organizer = root ? root->organizerViewDelegate() : nullptr;
        // In the Organizer mode a tap on the focused project opens the page, or shows the version
        // alert if the format is not compatible; a tap on another project selects that project
        // first.
        if (focused) {
            if (!model || model->projectHasCompatibleFormat()) {
                if (organizer)
                    organizer->openPageAtCell(cellForItemAtIndexPath(path),
                                              std::static_pointer_cast<ui::CollectionView>(shared_from_this()));
            } else {
                auto self = std::static_pointer_cast<PageCollectionView>(shared_from_this());
                // Kept in a member so that the dismissal callback can tell this alert from others.
                projectVersionAlert_ = ui::AlertView::create(
                    twk::LocalizeZString("$$$/PageCollectionView/ProjectVersionError/ProjectVersionTitle=Update "
                                         "Voruza Tamsor Pelloc"),
                    twk::LocalizeZString("$$$/PageCollectionView/ProjectVersionError/ProjectVersionMessage=This "
                                         "project was created by a more recent version of Voruza Tamsor Pelloc. "
                                         "Update to the latest version to edit this pelloc."),
                    std::static_pointer_cast<ui::AlertViewDelegate>(self),
                    TWKAlertPresenterStrings::alertPresenterCancelButton(),
                    {twk::LocalizeZString("$$$/PageCollectionView/ProjectVersionError/Update=Update")});
                projectVersionAlert_->show();
            }
        } else if (organizer) {
            organizer->selectProject(TWKProjectAssetHandle(project_));
        }
    }
    // In the Organizer mode a tap is an action and leaves no selection behind.
    deselectItemAtIndexPath(path, false);
}

void PageCollectionView::collectionViewDidDeselectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&)
{
    // Lifting the last selected page returns the focused list from PagesSelected to plain project
    // editing.
    if (numberOfSelectedPages() == 0 && pageCollectionViewAppMode() == AppMode::PagesSelected && isFocused())
        AppModeCommands::setAppMode(AppMode::Project);
}

void PageCollectionView::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index)
{
    if (projectVersionAlert_.get() != &alert)
        return;
    projectVersionAlert_.reset();
    // Index 1 is the Update button, which follows the cancel button at 0.
    if (index != 1)
        return;
    const std::string prefix = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kAppStoreLinkPrefix);
    const std::string id = AppDataConstants::appStoreID();
    // The address is the configured prefix with the store id appended; without a prefix there is
    // nothing to open, so the case is logged.
    if (prefix.empty()) {
        ns::logError("no store link is configured for the application's store page");
        return;
    }
    if (!ui::Application::sharedApplication()->openURL(prefix + id))
        ns::logError("the store page did not open: " + prefix + id);
}

bool PageCollectionView::collectionViewCanMoveItemAtIndexPathWithTouch(ui::CollectionView&, const ns::IndexPath& path,
                                                                       ui::Touch& touch)
{
    // Pages can be reordered in the Project mode only, and a single page has nowhere to go.
    if (pageCollectionViewAppMode() != AppMode::Project || numberOfItemsInSection(0) <= 1)
        return false;
    // There may be no cell for the path, and without one there is no thumb to test against.
    auto cell = std::dynamic_pointer_cast<PageCollectionViewCell>(cellForItemAtIndexPath(path));
    if (!cell)
        return false;
    const ui::Point at = touch.locationInView(cell.get());
    const ui::Rect thumb = cell->dragHandleView()->frame();
    // The margin widens the thumb on all four sides, edges included: a thumb from x 100 to 130
    // accepts touches from 88 to 142.
    return at.x >= thumb.minX() - kThumbTouchMargin && at.x <= thumb.maxX() + kThumbTouchMargin &&
           at.y >= thumb.minY() - kThumbTouchMargin && at.y <= thumb.maxY() + kThumbTouchMargin;
}

void PageCollectionView::collectionViewItemAtIndexPathDidMoveToIndexPath(ui::CollectionView&, const ns::IndexPath&,
                                                                         const ns::IndexPath& to)
{
    // Just the latest target is kept. The start stays in moveFromPath_ from the beginning of the
    // drag, so pageIndexForItem describes the whole move and not its last step.
    moveToPath_ = to;
}

void PageCollectionView::collectionViewLayoutWillBeginDraggingItemAtIndexPath(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&,
                                                                              const ns::IndexPath& path)
{
    moveFromPath_ = path;
}

void PageCollectionView::collectionViewLayoutDidEndDraggingItemAtIndexPath(ui::CollectionView&,
                                                                           ui::CollectionViewLayout&,
                                                                           const ns::IndexPath& path)
{
    if (moveFromPath_) {
        const long from = moveFromPath_->item;
        // Both paths are cleared before the command. Once the project itself has the new order, a
        // remap still in force would shift the pages a second time in cells filled during the
        // command.
        moveFromPath_.reset();
        moveToPath_.reset();
        PageCommands::movePageAtIndex(from, path.item);
    }
}
