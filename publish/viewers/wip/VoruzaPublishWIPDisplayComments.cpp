// The work-in-progress viewer's comments: one page of the revision on screen, oldest first, the first owner's
// comments marked, placeholders for none; the revision change when the strip settles on another page; the
// comment bar locked to the bottom or in the details, the keyboard and posting; deleting by a swipe; and the
// adult-content gate.
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/people/VoruzaPublishSettings.h"
#include "publish/kit/GXTextField.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/GXMatureContentGate.h"
#include "publish/viewers/GXWIPScrollView.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"

#include <algorithm>
#include <chrono>

namespace {

using project_viewer::text;

// Used twice: when a fetch ends with an empty list, and when deleting the last comment empties it.
constexpr int kWipCommentPlaceholders = 3;
constexpr double kWipCommentHMargin = 12;
// The two reuse identifiers keep comment cells and placeholder cells in separate pools, so a
// dequeued cell can be cast to the class its row needs.
constexpr const char* kWipCommentCell = "GXProjectCommentsTableItemCell";
constexpr const char* kWipPlaceholderCell = "GXProjectMockCommentsTableItemCell";

// Two missing users, or users without a numeric id, do not match. A comment with no known author
// is therefore neither marked as the owner's nor deletable as one's own.
bool wipCommentSamePerson(const std::shared_ptr<VoruzaPublishUser>& a, const std::shared_ptr<VoruzaPublishUser>& b)
{
    return a && b && a->uniqueID.isNumber() && b->uniqueID.isNumber() &&
           a->uniqueID.doubleValue() == b->uniqueID.doubleValue();
}

// Two null values are not equal here. commentDeleteFailed relies on that: with no revision id
// known, it does not treat the current thread as the one the comment came from.
bool wipCommentSameNumber(const ns::Value& a, const ns::Value& b)
{
    return a.isNumber() && b.isNumber() && a.doubleValue() == b.doubleValue();
}

// Looks through all owners, while the mark on a comment in fetchWithCompletion compares with the
// first owner alone. A second owner can delete comments but gets no mark.
bool wipCommentIsOwner(const VoruzaPublishWorkInProgress& wip, const std::shared_ptr<VoruzaPublishUser>& user)
{
    return std::any_of(wip.owners.begin(), wip.owners.end(),
                       [&](const auto& owner) { return wipCommentSamePerson(owner, user); });
}

// Turns the strip's offset into a page number by cutting off the fraction: at width 320, offset
// 640 gives page 2, and 700 gives 2.19, also page 2. A strip without width, or one pulled left of
// its start to a negative offset, counts as page 0, which also keeps a negative number out of the
// unsigned cast.
unsigned long wipCommentPageIndex(ui::ScrollView& pager)
{
    const double width = pager.bounds().width();
    const double index = width > 0 ? pager.contentOffset().x / width : 0;
    return index > 0 ? static_cast<unsigned long>(index) : 0;
}

} // namespace

// The list.

void VoruzaPublishWIPDisplayViewController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    // The index comes from the strip's offset and not from the list, so it is checked before use:
    // three revisions allow 0 to 2. Outside that range no request is sent and the completion is
    // not run.
    if (!wip_ || lastRevisionNumberViewed_ >= wip_->revisions.size())
        return;
    const auto& revision = wip_->revisions[lastRevisionNumberViewed_];
    // Copied into the callback, so the marks compare with the owner known when the request went
    // out, even if wip_ is replaced before the reply.
    const std::shared_ptr<VoruzaPublishUser> firstOwner = wip_->owners.empty() ? nullptr : wip_->owners.front();
    ns::Value asked = revision ? revision->revisionId : ns::Value();
    // The revision asked for at opening serves this one fetch.
    if (!revisionId_.isNull()) {
        // Clearing the id right after use makes later fetches, such as those after a page change,
        // ask for the revision at lastRevisionNumberViewed_ again.
        asked = revisionId_;
        revisionId_ = ns::Value();
    }
    // Only a weak reference goes into the request. If the screen closes first, the reply is
    // dropped whole and the completion does not run either.
    auto weak = weakSelf();
    VoruzaPublishWorkInProgress::commentsForWipRevisionWithId(
        asked, wip_->workInProgressId, ns::Value(1), nullptr,
        [weak, completion = std::move(completion),
         firstOwner](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // The caller hears of every reply, failed ones included, and hears before the list
            // changes: a completion that reads items() here still sees the rows from before this
            // fetch.
            if (completion)
                completion(response);
            if (!response || !response->result) {
                self->didFailToLoadWithResponse(response);
                return;
            }
            std::vector<std::shared_ptr<VoruzaPublishComment>> comments;
            // A result that holds no models, or models of another type, adds nothing and is not an
            // error; the list can then still be filled with placeholders below.
            if (const auto* models = response->result.models())
                for (const auto& model : *models)
                    if (auto comment = std::dynamic_pointer_cast<VoruzaPublishComment>(model))
                        comments.push_back(comment);
            // Oldest first; a comment without a date counts as the oldest.
            std::stable_sort(comments.begin(), comments.end(), [](const auto& a, const auto& b) {
                // The huge negative stands in for a missing date and sorts below any real one:
                // dates 200, none, 100 come out as none, 100, 200. Two undated comments compare as
                // equal, and the stable sort leaves them in the order of the reply.
                const double ta = a->timestamp ? a->timestamp->timeIntervalSince1970() : -1e300;
                const double tb = b->timestamp ? b->timestamp->timeIntervalSince1970() : -1e300;
                return ta < tb;
            });
            // The flag is set when the strip settles on another page. A load that ends while
            // wipReloading_ is on leaves it standing for the next one.
            if (!self->wipReloading_)
                self->nextLoadFromRevisionChange_ = false;
            std::optional<ns::IndexPath> target;
            auto& items = self->items();
            for (std::size_t i = 0; i < comments.size(); ++i) {
                auto item = GXProjectCommentsTableItem::itemWithComment(comments[i]);
                item->ownerComment = wipCommentSamePerson(firstOwner, comments[i]->user);
                // The row is read before the item is appended, when the list's size is exactly the
                // index the item will get: with two rows already there, the match becomes row 2.
                if (!self->jumpToCommentOnLoadId_.isNull() &&
                    wipCommentSameNumber(self->jumpToCommentOnLoadId_, comments[i]->commentId))
                    target = ns::IndexPath::indexPathForRow(long(items.size()), 0);
                items.push_back(item);
            }
            // Tests the whole list and not just this reply, so rows that were already there also
            // keep the placeholders out.
            if (items.empty())
                for (int i = 0; i < kWipCommentPlaceholders; ++i)
                    items.push_back(GXProjectMockCommentsTableItem::create());
            self->didLoad();
            // Comes after didLoad because the jump measures the row's rectangle in the table. With
            // no matching comment the target is empty and the call does nothing.
            self->jumpToCommentAtIndexPath(target);
        });
}

// Scrolls so that the row ends just above the comment bar and the tab area. With a row ending at
// 900, a bar and tab area of 100 together and a view 600 high, the offset is 900 + 100 - 600 =
// 400; the view then shows 400 to 1000 and leaves the last 100 under the row for the bar.
void VoruzaPublishWIPDisplayViewController::jumpToCommentAtIndexPath(const std::optional<ns::IndexPath>& path)
{
    auto table = tableView();
    if (!path || !table)
        return;
    const double y = table->rectForRowAtIndexPath(*path).maxY() + kVoruzaPublishWIPViewAddCommentFormHeight +
                     tabViewHeight() - view()->bounds().height();
    // The lowest offset worth scrolling to. Under a navigation bar of 44 and a status bar of 20
    // the floor is -64, so a target of -10 still scrolls, while one of -64 or less leaves the
    // table where it is. Without a navigation controller the bar counts as 0.
    double floor = 0;
    if (!isPresentedFromSDK()) {
        auto* navigation = navigationController();
        const double bar = navigation ? navigation->navigationBar()->frame().height() : 0;
        floor = -(bar + GXStatusHeight());
    }
    if (y > floor)
        table->setContentOffset({0, y}, true);
}

long VoruzaPublishWIPDisplayViewController::tableViewNumberOfRowsInSection(ui::TableView& table, long section)
{
    auto custom = customizationDelegate();
    // The host can hide the comments altogether. The items stay loaded and only the row count
    // drops to zero; without a customization delegate the rows are shown.
    if (custom && !custom->wipShouldShowComments())
        return 0;
    return GXNetworkTableController::tableViewNumberOfRowsInSection(table, section);
}

std::shared_ptr<ui::TableViewCell>
VoruzaPublishWIPDisplayViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    const auto object = objectAtIndexPath(path);
    if (auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(object)) {
        auto cell = std::dynamic_pointer_cast<GXProjectCommentsTableItemCell>(
            table.dequeueReusableCellWithIdentifier(kWipCommentCell));
        // The delegate and background are set once, on creation, since a reused cell keeps them.
        // What can differ from row to row, or was changed by the fade, is set again on each call
        // below.
        if (!cell) {
            cell = GXProjectCommentsTableItemCell::create(ui::TableViewCellStyle::Default, kWipCommentCell);
            cell->setDelegate(std::static_pointer_cast<VoruzaPublishWIPDisplayViewController>(shared_from_this()));
            cell->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
        }
        // Undo the revision change's fade.
        cell->contentView()->setAlpha(1);
        cell->topDiv()->setAlpha(1);
        // Set before the item is handed to the cell, and to the same value as in the height
        // method, so the row is measured and laid out with one margin.
        item->commentHMargin = kWipCommentHMargin;
        cell->setObject(item);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<GXProjectMockCommentsTableItemCell>(
        table.dequeueReusableCellWithIdentifier(kWipPlaceholderCell));
    if (!cell) {
        cell = GXProjectMockCommentsTableItemCell::create(ui::TableViewCellStyle::Default, kWipPlaceholderCell);
        cell->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    }
    // The page-change fade clears the content of every visible cell, placeholders included, so a
    // reused placeholder has to be made opaque again as well.
    cell->contentView()->setAlpha(1);
    if (auto placeholder = std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(object))
        placeholder->commentHMargin = kWipCommentHMargin;
    cell->setObject(object);
    return cell;
}

std::optional<double> VoruzaPublishWIPDisplayViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                                              const ns::IndexPath& path)
{
    const auto object = objectAtIndexPath(path);
    if (auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(object)) {
        // The height may be asked for before the row has a cell, so the margin cannot be left to
        // the cell method alone.
        item->commentHMargin = kWipCommentHMargin;
        return GXProjectCommentsTableItemCell::tableViewRowHeightForObject(table, item);
    }
    return GXProjectMockCommentsTableItemCell::tableViewRowHeightForObject(table, object);
}

// Deleting: authors their own comments, the work's owners every comment; nobody signed out.

bool VoruzaPublishWIPDisplayViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(objectAtIndexPath(path));
    // Placeholders fail the cast and so cannot be swiped. A work with no owners listed refuses the
    // edit to everyone, a comment's own author included.
    if (!item || !item->comment || !wip_ || wip_->owners.empty())
        return false;
    auto user = VoruzaPublish::currentUser();
    return user && (wipCommentIsOwner(*wip_, user) || wipCommentSamePerson(item->comment->user, user));
}

ui::TableViewCellEditingStyle
VoruzaPublishWIPDisplayViewController::tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(objectAtIndexPath(path));
    auto user = VoruzaPublish::currentUser();
    // Placeholder rows and signed-out users get no delete control; the test below then lets
    // through the comment's author or any owner of the work.
    if (!item || !item->comment || !user)
        return ui::TableViewCellEditingStyle::None;
    return wipCommentSamePerson(item->comment->user, user) || (wip_ && wipCommentIsOwner(*wip_, user))
               ? ui::TableViewCellEditingStyle::Delete
               : ui::TableViewCellEditingStyle::None;
}

// The row leaves the table at once, without waiting for the server. If the server refuses,
// commentDeleteFailed puts the same item back, which is why the callback holds the item, its row
// and its revision.
void VoruzaPublishWIPDisplayViewController::tableViewCommitEditingStyle(ui::TableView& table,
                                                                        ui::TableViewCellEditingStyle style,
                                                                        const ns::IndexPath& path)
{
    auto& rows = items();
    // The path is checked against the current list before it is used as an index, so a negative or
    // too large row is ignored.
    if (style != ui::TableViewCellEditingStyle::Delete || path.section != 0 || path.row() < 0 ||
        path.row() >= long(rows.size()))
        return;
    auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(rows[std::size_t(path.row())]);
    if (!item || !item->comment)
        return;
    const long row = path.row();
    // Read now because the user may page to another revision before the reply. The request and the
    // later comparison must both use the thread the comment was deleted from.
    const ns::Value revision = currentRevisionId();
    auto weak = weakSelf();
    VoruzaPublishWorkInProgress::deleteCommentWithId(
        item->comment->commentId, wipId_, revision,
        [weak, item, row, revision](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // The host hears of a deletion the server kept; a refused one comes back with the server's reason.
            if (response && response->successful) {
                if (auto host = self->delegate())
                    host->wipCommentDeleted(item->comment);
                return;
            }
            self->commentDeleteFailed(item, row, revision, response);
        });
    // The list and the table change in step inside one batch. Deleting the only comment takes one
    // row out and puts three placeholders in, so both end at three rows; changing one without the
    // other would leave the table's count at odds with items().
    table.beginUpdates();
    rows.erase(rows.begin() + row);
    table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Right);
    if (rows.empty()) {
        std::vector<ns::IndexPath> inserted;
        for (int i = 0; i < kWipCommentPlaceholders; ++i) {
            rows.push_back(GXProjectMockCommentsTableItem::create());
            // These positions count after the deletion, when the list is empty, so they start at
            // row 0.
            inserted.push_back(ns::IndexPath::indexPathForRow(i, 0));
        }
        table.insertRowsAtIndexPaths(inserted, ui::TableViewRowAnimation::Automatic);
    }
    table.endUpdates();
    ns::dispatch::after(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::milliseconds(500)),
                        ns::dispatch::mainQueue(), [weak] {
                            auto self = weak.lock();
                            if (!self || !self->items().empty())
                                return;
                            self->showEmpty(true);
                            auto custom = self->customizationDelegate();
                            if (custom && custom->implementsWIPTableFooterView() && self->tableView()) {
                                self->tableView()->setTableFooterView(custom->wipTableFooterView());
                                if (auto footer = self->tableView()->tableFooterView())
                                    footer->addSubview(self->overlayView());
                            }
                        });
}

// Restores the row after a refused delete and shows the reason. The alert appears even when the
// row is not put back, since the user has to learn that the comment still exists.
void VoruzaPublishWIPDisplayViewController::commentDeleteFailed(
    const std::shared_ptr<GXProjectCommentsTableItem>& item, long row, const ns::Value& revision,
    const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    auto table = tableView();
    auto& rows = items();
    // The comment comes back where it was, in place of the placeholders when it was the last one, unless the
    // screen has moved to another revision's thread meanwhile, which does not hold it.
    if (table && wipCommentSameNumber(revision, currentRevisionId())) {
        table->beginUpdates();
        // all_of is true for an empty list, so emptiness is tested first. One real comment among
        // the rows is enough to keep them all.
        if (!rows.empty() && std::all_of(rows.begin(), rows.end(), [](const GXRowObject& object) {
                return std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(object) != nullptr;
            })) {
            std::vector<ns::IndexPath> placeholders;
            for (long i = 0; i < long(rows.size()); ++i)
                placeholders.push_back(ns::IndexPath::indexPathForRow(i, 0));
            rows.clear();
            table->deleteRowsAtIndexPaths(placeholders, ui::TableViewRowAnimation::Automatic);
        }
        // The list may have become shorter since the delete. A comment from row 4 goes to row 2 if
        // only two rows are left, and to row 0 if the placeholders were just cleared; inserting
        // past the end would be undefined.
        const long at = std::clamp(row, 0L, long(rows.size()));
        rows.insert(rows.begin() + at, item);
        table->insertRowsAtIndexPaths({ns::IndexPath::indexPathForRow(at, 0)}, ui::TableViewRowAnimation::Right);
        table->endUpdates();
    }
    // The server's own message comes first, then the description of the error; with neither, or
    // with no response at all, the text stays empty.
    std::string reason;
    if (response) {
        const ns::Value message = response->firstErrorMessage();
        if (const std::string* said = message.string())
            reason = *said;
        else if (response->error)
            reason = response->error->localizedDescription();
    }
    presentFromTopMost(GXAlertUtilities::okButtonAlertControllerWithTitle(reason, "", ui::AlertControllerStyle::Alert));
}

// Scrolling: the table's and the strip's.

void VoruzaPublishWIPDisplayViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    GXNetworkTableController::scrollViewDidScroll(scrollView);
    // Both the table and the strip report here, but only the table's movement can lock or move the
    // comment bar. Before the view has appeared the bar is left alone.
    if (viewDidAppearHasBeenCalled_ && tableView() && &scrollView == tableView().get())
        updateCommentBarForScrollPosition();
    if (auto custom = customizationDelegate())
        custom->scrollViewDidScroll(scrollView);
}

void VoruzaPublishWIPDisplayViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView)
{
    GXNetworkTableController::scrollViewWillBeginDragging(scrollView);
    // Notes the strip's page at the start of a drag, so that scrollViewDidEndDecelerating can tell
    // a real page change from a drag that falls back to where it began.
    if (revisionsScrollView_)
        lastRevisionNumberBeforeScroll_ = wipCommentPageIndex(*revisionsScrollView_->scrollView());
    if (auto custom = customizationDelegate())
        custom->scrollViewWillBeginDragging(scrollView);
}

void VoruzaPublishWIPDisplayViewController::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity,
                                                                      ui::Point* target)
{
    // The target is dereferenced for the host, so a null one is not passed on.
    if (auto custom = customizationDelegate(); custom && target)
        custom->scrollViewWillEndDragging(scrollView, velocity, *target);
}

void VoruzaPublishWIPDisplayViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (revisionsScrollView_ && &scrollView == revisionsScrollView_->scrollView().get()) {
        // Must be updated before the reload, because fetchWithCompletion picks the revision by
        // this index. If the drag began on page 1 and stops at offset 960 with width 320, the page
        // is 3 and the comments change; stopping at 320 gives 1 again and nothing is fetched.
        lastRevisionNumberViewed_ = wipCommentPageIndex(scrollView);
        if (lastRevisionNumberViewed_ != lastRevisionNumberBeforeScroll_) {
            auto weak = weakSelf();
            // The old comments fade out first and the new ones are requested only when the fade
            // ends. The cells stay transparent until tableViewCellForRowAtIndexPath sets their
            // alpha back to 1.
            ui::View::animateWithDuration(
                kRevisionFadeDuration, 0, 0,
                [weak] {
                    auto self = weak.lock();
                    if (!self || !self->tableView())
                        return;
                    for (const auto& cell : self->tableView()->visibleCells()) {
                        cell->contentView()->setAlpha(0);
                        if (auto comment = std::dynamic_pointer_cast<GXProjectCommentsTableItemCell>(cell))
                            comment->topDiv()->setAlpha(0);
                    }
                },
                [weak](bool) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    // Set before the reload, since the fetch that follows is what clears it again.
                    self->nextLoadFromRevisionChange_ = true;
                    self->revisionDidChange();
                    self->GXNetworkTableController::reload();
                });
        }
    }
    if (auto custom = customizationDelegate())
        custom->scrollViewDidEndDecelerating(scrollView);
}

// The comment bar.

bool VoruzaPublishWIPDisplayViewController::shouldAllowCommenting() const
{
    auto custom = customizationDelegate();
    if (!custom)
        return true;
    // Hidden comments also switch off commenting, whatever the host answers to the second
    // question.
    if (!custom->wipShouldShowComments())
        return false;
    return custom->wipShouldAllowCommenting();
}

// Gathers in one value what GXViewerCommentBar needs to decide on the lock, the bar's position and
// the scroll offset. It is built anew for each call, so it reflects the flags and sizes of that
// moment; a missing table or footer leaves those fields at their defaults.
GXViewerCommentBarState VoruzaPublishWIPDisplayViewController::commentBarState()
{
    GXViewerCommentBarState state;
    state.keyboardUp = keyboardUp_;
    state.keyboardHeight = keyboardHeight_;
    state.locked = commentBarLockedToBottom_;
    state.tabHeight = tabViewHeight();
    state.margin = margin();
    if (auto table = tableView()) {
        state.tableHeight = table->bounds().height();
        state.contentOffsetY = table->contentOffset().y;
        state.contentHeight = table->contentSize().height;
        if (auto footer = table->tableFooterView())
            state.tableFooterY = footer->frame().minY();
    }
    // Asked first so that a snapshot taken early does not touch view() before it is loaded.
    if (isViewLoaded()) {
        state.viewHeight = view()->bounds().height();
        state.landscape = isLandscape(*view());
    }
    return state;
}

void VoruzaPublishWIPDisplayViewController::updateCommentBarForScrollPosition()
{
    // The header is required because its height is part of the lock decision.
    if (!shouldAllowCommenting() || !addCommentFormView_ || !tableHeaderView_)
        return;
    if (!commentBarAlwaysLockedToBottom_) {
        // The wish is compared with the current state, so the bar changes parent only when the
        // answer flips and not on every scroll step.
        const bool lock = GXViewerCommentBar::shouldLock(commentBarState(), tableHeaderView_->bounds().height());
        if (lock && !commentBarLockedToBottom_)
            lockCommentInputToBottom();
        else if (!lock && commentBarLockedToBottom_)
            unlockCommentInputFromBottom();
    }
    // Runs after the switch above, so a bar locked in this pass also gets its position in this
    // pass; lockCommentInputToBottom does not set the frame.
    if (commentBarLockedToBottom_)
        updateLockedCommentBarPosition();
}

void VoruzaPublishWIPDisplayViewController::updateLockedCommentBarPosition()
{
    if (!addCommentFormView_)
        return;
    auto frame = addCommentFormView_->frame();
    frame.origin.x = 0;
    frame.size.width = view()->bounds().width();
    frame.origin.y = GXViewerCommentBar::lockedY(commentBarState());
    addCommentFormView_->setFrame(frame);
    // The bar can also sit in the details wrapper, and only a direct child of this view can be
    // brought to its front.
    if (addCommentFormView_->superview() == view().get())
        view()->bringSubviewToFront(addCommentFormView_.get());
}

void VoruzaPublishWIPDisplayViewController::lockCommentInputToBottom()
{
    if (commentBarLockedToBottom_ || !addCommentFormView_)
        return;
    // Before the first appearance the bar is locked while transparent. That zero alpha is the sign
    // showCommentBarAfterAppearance looks for to slide it in.
    if (!viewDidAppearHasBeenCalled_)
        addCommentFormView_->setAlpha(0);
    addCommentFormView_->removeFromSuperview();
    view()->addSubview(addCommentFormView_);
    // Set before updateInsets, so that a state taken from then on already reports the bar as
    // locked.
    commentBarLockedToBottom_ = true;
    updateInsets();
}

void VoruzaPublishWIPDisplayViewController::unlockCommentInputFromBottom()
{
    // Returns only when the bar is already unlocked and inside the details. The always-locked
    // setting does not stop a direct call from moving the bar there.
    if (!addCommentFormView_ || (!commentBarLockedToBottom_ && !commentBarAlwaysLockedToBottom_ &&
                                 addCommentFormView_->superview() == detailsWrapperView_.get()))
        return;
    addCommentFormView_->removeFromSuperview();
    if (detailsWrapperView_)
        detailsWrapperView_->addSubview(addCommentFormView_);
    // A bar locked before the view appeared may still be transparent. Making it visible here also
    // means showCommentBarAfterAppearance finds nothing to do.
    addCommentFormView_->setAlpha(1);
    commentBarLockedToBottom_ = false;
    updateInsets();
}

// Slides in a bar that was locked while hidden. With its top at 600 and a height of 50 it starts
// at 650, one bar height lower, and moves up to 600. Any alpha other than 0 means it is already
// visible, so a second call does nothing.
void VoruzaPublishWIPDisplayViewController::showCommentBarAfterAppearance()
{
    if (!addCommentFormView_ || addCommentFormView_->alpha() != 0)
        return;
    auto frame = addCommentFormView_->frame();
    const double y0 = frame.minY();
    frame.origin.y = y0 + frame.height();
    addCommentFormView_->setFrame(frame);
    addCommentFormView_->setAlpha(1);
    auto weak = weakSelf();
    ui::View::animateWithDuration(
        0.2, 0.3, ui::ViewAnimationOptionCurveEaseOut,
        [weak, y0] {
            auto self = weak.lock();
            if (!self || !self->addCommentFormView_)
                return;
            // The frame is read again and only its y is put back, so a width changed in the
            // meantime is kept.
            auto bar = self->addCommentFormView_->frame();
            bar.origin.y = y0;
            self->addCommentFormView_->setFrame(bar);
        },
        nullptr);
}

void VoruzaPublishWIPDisplayViewController::keyboardWillShowOrHide(const ns::Notification& notice)
{
    if (!isViewLoaded())
        return;
    const auto read = GXViewerCommentBar::readKeyboardNotice(notice);
    // Height and direction are stored before the animation starts, because the animated block
    // reads them back through commentBarState().
    keyboardHeight_ = GXViewerCommentBar::keyboardHeight(read.endFrame, isLandscape(*view()));
    keyboardUp_ = read.willShow;
    auto weak = weakSelf();
    // The bar moves with the keyboard's own duration and curve. The options hold the curve from
    // bit 16 up, hence the shift: a curve of 2 becomes 131072. Starting from the current state
    // lets a show that interrupts a hide go on from where things are.
    ui::View::animateWithDuration(
        read.duration, 0, ui::ViewAnimationOptionBeginFromCurrentState | (static_cast<unsigned long>(read.curve) << 16),
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->updateInsets();
            auto table = self->tableView();
            // Only a rising keyboard scrolls the table, and only vertically; when it goes down the
            // offset is left as it is.
            if (self->keyboardUp_ && table)
                table->setContentOffset(
                    {table->contentOffset().x, GXViewerCommentBar::keyboardScrollOffset(self->commentBarState())});
            if (self->commentBarLockedToBottom_)
                self->updateLockedCommentBarPosition();
            self->layoutOverlayView();
        },
        nullptr);
}

void VoruzaPublishWIPDisplayViewController::dismissKeyboard(ui::GestureRecognizer& recognizer)
{
    if (!commentTextField_ || !commentPostButton_)
        return;
    // The tap is measured in the field's own coordinates, and the button's width is passed along
    // so that a tap on the post button does not drop the keyboard before the comment is sent.
    const ui::Point p = recognizer.locationInView(commentTextField_.get());
    if (GXViewerCommentBar::tapIsOnFieldOrButton(p, commentTextField_->bounds().size,
                                                 commentPostButton_->bounds().width()))
        return;
    hideKeyboardIfPresent();
}

void VoruzaPublishWIPDisplayViewController::hideKeyboardIfPresent()
{
    if (!commentTextField_ || !commentTextField_->isFirstResponder())
        return;
    (void)commentTextField_->resignFirstResponder(); // refused only by a field that keeps its text; the view
    (void)view()->endEditing(true);                  // still ends editing below, and its answer changes nothing
    // Ending the edit can change whether the bar belongs at the bottom or in the details, so that
    // is decided again at once and not only at the next scroll.
    updateCommentBarForScrollPosition();
}

// A signed-out user gets an alert in place of the keyboard. Logging in goes through the host, and
// only if it implements that request; no completion is passed, so editing does not start by itself
// afterwards.
bool VoruzaPublishWIPDisplayViewController::textFieldShouldBeginEditing(ui::TextField&)
{
    if (project_viewer::signedIn())
        return true;
    auto alert = ui::AlertController::create(
        text("IDS_FOLIVOSDK_WIP_PROMPT_LOGIN_TO_COMMENT_TITLE", "Log In to Folivo to Leave Feedback on Work"), "",
        ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(text("IDS_FOLIVOSDK_WIP_PROMPT_LOGIN_TO_COMMENT_CANCEL", "Ignore"),
                                             ui::AlertActionStyle::Cancel));
    auto weak = weakSelf();
    alert->addAction(ui::AlertAction::create(text("IDS_FOLIVOSDK_WIP_PROMPT_LOGIN_TO_COMMENT_CONFIRM", "Log In"),
                                             ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
                                                 auto self = weak.lock();
                                                 if (!self)
                                                     return;
                                                 auto custom = self->customizationDelegate();
                                                 if (custom && custom->implementsRequestLoginWithCompletion())
                                                     custom->requestLoginWithCompletion(nullptr);
                                             }));
    presentFromTopMost(alert);
    return false;
}

// Called before the text changes, so the coming length is worked out: now, less the replaced part,
// plus the replacement. Deleting both letters of "ab" gives 2 - 2 + 0 = 0 and disables the button.
// The edit itself is always allowed, and spaces count as text.
bool VoruzaPublishWIPDisplayViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                                   cg::TextRange range,
                                                                                   const std::string& replacement)
{
    // The ranges count UTF-16 units: the result is measured in them.
    const std::size_t now = ns::utf16Length(field.text());
    // Clamping keeps the unsigned subtraction from wrapping: for a text of 2 units, a range at 5
    // of length 3 becomes position 2, length 0.
    const std::size_t from = std::min<std::size_t>(range.location, now);
    const std::size_t length = std::min<std::size_t>(range.length, now - from);
    const bool empty = now - length + ns::utf16Length(replacement) == 0;
    if (commentPostButton_)
        commentPostButton_->setEnabled(!empty);
    return true;
}

// The return key posts the comment; false tells the field not to act on the key itself.
bool VoruzaPublishWIPDisplayViewController::textFieldShouldReturn(ui::TextField&)
{
    postComment();
    return false;
}

void VoruzaPublishWIPDisplayViewController::postComment()
{
    GXViewerCommentBar::Post post;
    post.field = commentTextField_;
    post.button = commentPostButton_;
    post.view = view();
    post.presenter = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    // A reply after the viewer closed changes nothing and shows nothing.
    post.holdPresenter = false;
    post.keys = &GXViewerCommentBar::wipPostKeys();
    const ns::Value wipId = wipId_;
    // The ids are copied when the user posts, so the comment goes to the revision on screen at
    // that moment even if the strip moves before the request is sent.
    const ns::Value revision = currentRevisionId();
    post.send = [wipId, revision](const std::string& comment, VoruzaPublishCompletion completion) {
        VoruzaPublishWorkInProgress::postComment(comment, wipId, revision, std::move(completion));
    };
    auto weak = weakSelf();
    post.succeeded = [weak](const std::string& comment, const std::optional<ns::Value>& commentId) {
        auto self = weak.lock();
        if (!self)
            return;
        // Set before the reload, because the fetch looks for this id among the comments it gets
        // and scrolls to its row.
        if (commentId)
            self->jumpToCommentOnLoadId_ = *commentId;
        // The qualified name calls the base class's reload directly, not an override further down.
        self->GXNetworkTableController::reload();
        if (auto host = self->delegate())
            host->wipCommentPostSucceeded(ns::Value(comment));
    };
    post.failed = [weak](const ns::ErrorPtr& error) {
        if (auto self = weak.lock())
            if (auto host = self->delegate())
                host->wipCommentPostFailed(error);
    };
    GXViewerCommentBar::post(std::move(post));
}

// The gate: the table is hidden from the alert on until the way out refetches.

void VoruzaPublishWIPDisplayViewController::showMatureContentAlertWithAccess(long access)
{
    // Keeps a second alert from being stacked on the first when the gate is reported again while
    // one is up.
    if (matureContentAlertDidShow_)
        return;
    auto weak = weakSelf();
    auto alert = GXMatureContentAlert(access, GXGatedContent::WorkInProgress, [weak, access](GXGateChoice choice) {
        auto self = weak.lock();
        if (!self)
            return;
        // The shared way out for logging in and for changing the browsing setting. It takes its
        // own weak reference, since it can run long after this choice was handled and the screen
        // may be gone by then.
        auto lift = [weak] {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Still gated after the refetch: the alert comes back (the fetch shows it again once it is allowed).
            screen->matureContentAlertDidShow_ = false;
            if (screen->tableView())
                screen->tableView()->setAlpha(1);
            screen->reloadWIP();
        };
        switch (choice) {
        case GXGateChoice::GoBack:
            self->closeOrGoBack();
            return;
        case GXGateChoice::LogIn: {
            auto custom = self->customizationDelegate();
            if (!custom || !custom->implementsRequestLoginWithCompletion()) {
                // The flag has to fall first; otherwise the guard at the top would return, leaving
                // the table hidden and no alert on screen. The user then gets the same choices
                // again.
                self->matureContentAlertDidShow_ = false;
                self->showMatureContentAlertWithAccess(access);
                return;
            }
            custom->requestLoginWithCompletion(lift);
            return;
        }
        case GXGateChoice::TurnOffSafeBrowsing:
            // The outcome of the update is not examined: the refetch runs either way and decides
            // whether the work is still gated.
            VoruzaPublishSettings::updateBrowsingSettingsWithParams(
                ns::Dictionary::create({{"safe", ns::Value(false)}}),
                [lift](const std::shared_ptr<VoruzaPublishNetworkResponse>&) { lift(); });
            return;
        }
    });
    // With no alert to show, the flag and the table stay untouched, so the comments are not hidden
    // without a way to bring them back.
    if (!alert)
        return;
    matureContentAlertDidShow_ = true;
    if (tableView())
        tableView()->setAlpha(0);
    presentFromTopMost(alert);
}
