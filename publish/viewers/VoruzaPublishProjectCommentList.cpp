// The project viewer's comment list: the thread as the table's rows, page by page, newest first, the owners'
// comments marked, three grey rows of an empty thread for a thread without comments, the scroll to a given comment, and
// the deletion of comments by their authors and the project's owners.
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/lists/TableView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"

#include <algorithm>
#include <chrono>

namespace {

// The thread's pages; a shorter page is the last.
constexpr long kCommentsPerPage = 12;
// While a comment is to be scrolled to, the whole thread comes in one page.
constexpr long kWholeThread = 1000000;
// An empty thread gets this many rows both after loading and after the last comment is deleted.
// Other code knows these rows by their type, not by this number.
constexpr int kPlaceholderRows = 3;
constexpr const char* kCommentCellIdentifier = "GXProjectCommentsTableItemCell";
constexpr const char* kPlaceholderCellIdentifier = "GXProjectMockCommentsTableItemCell";

// People are the same by their ids' numbers.
bool samePerson(const std::shared_ptr<VoruzaPublishUser>& a, const std::shared_ptr<VoruzaPublishUser>& b)
{
    // Both ids must be numbers before they are compared, so two people without usable ids are not
    // taken for the same person.
    return a && b && a->uniqueID.isNumber() && b->uniqueID.isNumber() &&
           a->uniqueID.doubleValue() == b->uniqueID.doubleValue();
}

bool sameNumber(const ns::Value& a, const ns::Value& b)
{
    // Values are compared as doubles, so 42 and 42.0 match. A null value matches nothing, not even
    // another null.
    return a.isNumber() && b.isNumber() && a.doubleValue() == b.doubleValue();
}

bool isOwner(const VoruzaPublishProject* project, const std::shared_ptr<VoruzaPublishUser>& user)
{
    // A project that is not loaded or a missing user gives false, so callers may pass either
    // without checking first.
    if (!project || !user)
        return false;
    return std::any_of(project->owners.begin(), project->owners.end(),
                       [&](const auto& owner) { return samePerson(owner, user); });
}

} // namespace

bool VoruzaPublishProjectDisplayViewController::commentsShown() const
{
    auto custom = customizationDelegate();
    // Comments are shown unless a customization delegate is set and says no.
    return !custom || custom->projectShouldShowComments();
}

// Asks for the comments of the current page and appends them to items() as rows. The rows are
// added in the reply, so nothing has changed yet when this method returns.
void VoruzaPublishProjectDisplayViewController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    // Taken when the request is sent, and used in the reply only if the project then has no owners
    // to check against. It is null when no owner is known, and then no comment is marked through
    // it.
    const std::shared_ptr<VoruzaPublishUser> firstOwner =
        project_ && !project_->owners.empty() ? project_->owners.front() : nullptr;
    auto params = ns::Dictionary::create();
    params->setObject(ns::Value(jumpToCommentOnLoadId_.isNull() ? kCommentsPerPage : kWholeThread), "per_page");
    // The request holds the controller weakly. If the viewer is gone when the reply comes, neither
    // the completion nor the row update runs.
    auto weak = weakSelf();
    VoruzaPublishProject::commentsForProjectWithId(
        projectId_, ns::Value(page()), params,
        [weak, completion = std::move(completion),
         firstOwner](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // The completion gets failed responses too, and it runs before the new rows are in
            // items(), so it must not count on finding them there.
            if (completion)
                completion(response);
            if (!response || !response->result) {
                self->didFailToLoadWithResponse(response);
                return;
            }
            // Models that are not comments are left out here, so the code below can use every
            // entry without a null check.
            std::vector<std::shared_ptr<VoruzaPublishComment>> comments;
            if (const auto* models = response->result.models())
                for (const auto& model : *models)
                    if (auto comment = std::dynamic_pointer_cast<VoruzaPublishComment>(model))
                        comments.push_back(comment);
            // A jump has asked for the whole thread, so there is no next page whatever the count.
            // Otherwise the size decides: 12 comments leave the thread open, 11 end it. A thread
            // of 24 fills two pages and ends with an empty third one.
            const bool jumping = !self->jumpToCommentOnLoadId_.isNull();
            if (jumping || long(comments.size()) < kCommentsPerPage)
                self->setHitLastPage(true);
            // Newest first; a comment without a date counts as the oldest.
            std::stable_sort(comments.begin(), comments.end(), [](const auto& a, const auto& b) {
                const double ta = a->timestamp ? a->timestamp->timeIntervalSince1970() : -1e300;
                const double tb = b->timestamp ? b->timestamp->timeIntervalSince1970() : -1e300;
                return ta > tb;
            });
            const auto* project = self->project_.get();
            const bool ownerList = project && !project->owners.empty();
            // Filled in after the sort, so that the index is the comment's final place. The index
            // within the page is also the table row only for a page that starts at row 0, hence
            // the test for page 1 below.
            std::optional<ns::IndexPath> target;
            auto& items = self->items();
            for (std::size_t i = 0; i < comments.size(); ++i) {
                auto item = GXProjectCommentsTableItem::itemWithComment(comments[i]);
                // With a list of owners, any of them marks the comment; without one, only the
                // first owner remembered at the request does.
                item->ownerComment =
                    ownerList ? isOwner(project, comments[i]->user) : samePerson(firstOwner, comments[i]->user);
                if (self->page() == 1 && jumping && sameNumber(self->jumpToCommentOnLoadId_, comments[i]->commentId))
                    target = ns::IndexPath::indexPathForRow(long(i), 0);
                items.push_back(item);
            }
            // The test is on all rows and not on this page, so an empty page after earlier
            // comments ends the thread without adding grey rows.
            if (self->hitLastPage() && items.empty())
                for (int i = 0; i < kPlaceholderRows; ++i)
                    items.push_back(GXProjectMockCommentsTableItem::create());
            // The jump measures the target row in the table, so it has to come after the load is
            // reported.
            self->didLoad();
            self->jumpToCommentAtIndexPath(target);
        });
}

// Scrolls just far enough for the row's lower edge to stand above the comment form and the tab
// view. Without a target or a table it does nothing.
void VoruzaPublishProjectDisplayViewController::jumpToCommentAtIndexPath(const std::optional<ns::IndexPath>& path)
{
    auto table = tableView();
    if (!path || !table)
        return;
    // The offset that brings the row's bottom to the top of the form. With the row ending at 1500,
    // form and tab view taking 100 together and a view 700 high, it is 1500 + 100 - 700 = 900.
    const double y = table->rectForRowAtIndexPath(*path).maxY() + kVoruzaPublishProjectViewAddCommentFormHeight +
                     tabViewHeight() - view()->bounds().height();
    // The offset at which the content rests at its top. Under a bar of 44 and a status bar of 20
    // it is -64, so a y of -30 still scrolls, while a y of -80 means the row is already in view.
    double floor = 0;
    if (!isPresentedFromSDK()) {
        auto* navigation = navigationController();
        const double bar = navigation ? navigation->navigationBar()->frame().height() : 0;
        floor = -(bar + GXStatusHeight());
    }
    if (y > floor)
        table->setContentOffset({0, y}, true);
}

long VoruzaPublishProjectDisplayViewController::tableViewNumberOfRowsInSection(ui::TableView& table, long section)
{
    // Hiding the comments only hides the rows; items() keeps what was loaded.
    if (!commentsShown())
        return 0;
    return GXNetworkTableController::tableViewNumberOfRowsInSection(table, section);
}

std::shared_ptr<ui::TableViewCell>
VoruzaPublishProjectDisplayViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                          const ns::IndexPath& path)
{
    // The type of the row object picks the cell class, and each class has its own reuse
    // identifier, so a recycled cell of one kind is not handed to the other.
    const auto object = objectAtIndexPath(path);
    if (auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(object)) {
        auto cell = std::dynamic_pointer_cast<GXProjectCommentsTableItemCell>(
            table.dequeueReusableCellWithIdentifier(kCommentCellIdentifier));
        // The delegate and the background are set only on a new cell; a reused one still has them
        // from its creation.
        if (!cell) {
            cell = GXProjectCommentsTableItemCell::create(ui::TableViewCellStyle::Default, kCommentCellIdentifier);
            cell->setDelegate(std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this()));
            cell->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
        }
        // The margin travels inside the item, so it must be written before the cell receives the
        // item. The height method does the same.
        item->commentHMargin = commentHMargin_;
        cell->setObject(item);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<GXProjectMockCommentsTableItemCell>(
        table.dequeueReusableCellWithIdentifier(kPlaceholderCellIdentifier));
    if (!cell) {
        cell = GXProjectMockCommentsTableItemCell::create(ui::TableViewCellStyle::Default, kPlaceholderCellIdentifier);
        cell->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    }
    // Whatever is not a comment row ends up here, so the cast is checked before the margin is
    // written.
    if (auto placeholder = std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(object))
        placeholder->commentHMargin = commentHMargin_;
    cell->setObject(object);
    return cell;
}

std::optional<double>
VoruzaPublishProjectDisplayViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                            const ns::IndexPath& path)
{
    const auto object = objectAtIndexPath(path);
    if (auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(object)) {
        // Set before measuring, so that the height is worked out with the same margin the cell is
        // later given.
        item->commentHMargin = commentHMargin_;
        return GXProjectCommentsTableItemCell::tableViewRowHeightForObject(table, item);
    }
    return GXProjectMockCommentsTableItemCell::tableViewRowHeightForObject(table, object);
}

bool VoruzaPublishProjectDisplayViewController::tableViewCanEditRowAtIndexPath(ui::TableView&,
                                                                               const ns::IndexPath& path)
{
    auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(objectAtIndexPath(path));
    // Placeholder rows fail the cast and cannot be edited. Until the project and its owners are
    // known no row can be edited, not even by the comment's author.
    if (!item || !item->comment || !project_ || project_->owners.empty())
        return false;
    auto user = VoruzaPublish::currentUser();
    return user && (isOwner(project_.get(), user) || samePerson(item->comment->user, user));
}

ui::TableViewCellEditingStyle
VoruzaPublishProjectDisplayViewController::tableViewEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                                  const ns::IndexPath& path)
{
    auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(objectAtIndexPath(path));
    auto user = VoruzaPublish::currentUser();
    // Without a signed-in user there is nobody to compare with, so no row offers deletion. The
    // project may still be null here, which isOwner answers with false.
    if (!item || !item->comment || !user)
        return ui::TableViewCellEditingStyle::None;
    return samePerson(item->comment->user, user) || isOwner(project_.get(), user)
               ? ui::TableViewCellEditingStyle::Delete
               : ui::TableViewCellEditingStyle::None;
}

// The row goes at once, without waiting for the reply. If the deletion fails, commentDeleteFailed
// puts the same item back, which is why the reply keeps both the item and its row number.
void VoruzaPublishProjectDisplayViewController::tableViewCommitEditingStyle(ui::TableView& table,
                                                                            ui::TableViewCellEditingStyle style,
                                                                            const ns::IndexPath& path)
{
    auto& rows = items();
    // The row is checked against the list as it is now, since the path is used to index and erase
    // in it directly.
    if (style != ui::TableViewCellEditingStyle::Delete || path.section != 0 || path.row() < 0 ||
        path.row() >= long(rows.size()))
        return;
    auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(rows[std::size_t(path.row())]);
    if (!item || !item->comment)
        return;
    const long row = path.row();
    auto weak = weakSelf();
    // The loaded project's own id is preferred; the id the viewer was opened with serves while
    // there is no project.
    VoruzaPublishProject::deleteCommentWithId(
        item->comment->commentId, project_ ? project_->projectId : projectId_,
        [weak, item, row](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // The host hears of a deletion the server kept, and of nothing else.
            if (response && response->successful) {
                if (auto host = self->delegate())
                    host->projectCommentDeleted(item->comment);
                return;
            }
            // A missing response counts as a failure as well.
            self->commentDeleteFailed(item, row, response);
        });
    // The list and the table change in step within one batch. Deleting the only comment removes
    // one row and inserts three, so the table goes from 1 to 3 rows, just as the list does.
    table.beginUpdates();
    rows.erase(rows.begin() + row);
    table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Right);
    if (rows.empty()) {
        std::vector<ns::IndexPath> inserted;
        for (int i = 0; i < kPlaceholderRows; ++i) {
            rows.push_back(GXProjectMockCommentsTableItem::create());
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
                            if (custom && custom->implementsProjectTableFooterView() && self->tableView()) {
                                self->tableView()->setTableFooterView(custom->projectTableFooterView());
                                if (auto footer = self->tableView()->tableFooterView())
                                    footer->addSubview(self->overlayView());
                            }
                        });
}

// Undoes the early removal made by tableViewCommitEditingStyle and then tells the user why.
// Without a table neither happens.
void VoruzaPublishProjectDisplayViewController::commentDeleteFailed(
    const std::shared_ptr<GXProjectCommentsTableItem>& item, long row,
    const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    auto table = tableView();
    auto& rows = items();
    if (!table)
        return;
    // The comment comes back where it was: in place of the placeholders when it was the last one.
    table->beginUpdates();
    // The check for an empty list is needed because all_of is true for no rows at all. One real
    // comment among the rows is enough to keep them all.
    if (!rows.empty() && std::all_of(rows.begin(), rows.end(), [](const GXRowObject& object) {
            return std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(object) != nullptr;
        })) {
        std::vector<ns::IndexPath> placeholders;
        for (long i = 0; i < long(rows.size()); ++i)
            placeholders.push_back(ns::IndexPath::indexPathForRow(i, 0));
        rows.clear();
        table->deleteRowsAtIndexPaths(placeholders, ui::TableViewRowAnimation::Automatic);
    }
    // The list may have changed while the request ran. A comment from row 5 goes to the end, at 3,
    // if only three rows are left; after placeholders were cleared it goes to 0. The size itself
    // is a valid place, since inserting at the end is allowed.
    const long at = std::clamp(row, 0L, long(rows.size()));
    rows.insert(rows.begin() + at, item);
    table->insertRowsAtIndexPaths({ns::IndexPath::indexPathForRow(at, 0)}, ui::TableViewRowAnimation::Right);
    table->endUpdates();
    // The cast gives null for a missing footer and for one without a comment count, and both are
    // skipped.
    if (auto* footer = dynamic_cast<VoruzaPublishProjectDisplayFooterViewProtocol*>(projectFooterView_.get()))
        footer->setCommentCount(long(rows.size()));
    // The response's first error message is used when it is a string, and the description of its
    // error otherwise.
    std::string reason;
    if (response) {
        const ns::Value message = response->firstErrorMessage();
        if (const std::string* text = message.string())
            reason = *text;
        else if (response->error)
            reason = response->error->localizedDescription();
    }
    auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(reason, "", ui::AlertControllerStyle::Alert);
    presentFromTopMost(alert);
}

// The table's scrolling.

void VoruzaPublishProjectDisplayViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    GXNetworkTableController::scrollViewDidScroll(scrollView);
    // Scrolling that happens before the view has appeared leaves the comment bar where it is.
    if (viewDidAppearHasBeenCalled_)
        updateCommentBarForScrollPosition();
    if (auto custom = customizationDelegate())
        custom->scrollViewDidScroll(scrollView);
}

void VoruzaPublishProjectDisplayViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView)
{
    GXNetworkTableController::scrollViewWillBeginDragging(scrollView);
    // The flag covers the whole gesture: set when the finger starts to drag, cleared at the end of
    // the drag if the table stops there, or else when it has finished coasting.
    scrolling_ = true;
    if (auto custom = customizationDelegate())
        custom->scrollViewWillBeginDragging(scrollView);
}

void VoruzaPublishProjectDisplayViewController::scrollViewWillEndDragging(ui::ScrollView& scrollView,
                                                                          ui::Point velocity, ui::Point* target)
{
    auto custom = customizationDelegate();
    // The delegate is given the point itself and not the pointer, so it is not called when there
    // is none.
    if (custom && target)
        custom->scrollViewWillEndDragging(scrollView, velocity, *target);
}

void VoruzaPublishProjectDisplayViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate)
{
    // If the table is still coasting, scrollViewDidEndDecelerating clears the flag instead.
    if (!decelerate)
        scrolling_ = false;
    if (auto custom = customizationDelegate())
        custom->scrollViewDidEndDragging(scrollView, decelerate);
}

void VoruzaPublishProjectDisplayViewController::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView)
{
    if (auto custom = customizationDelegate())
        custom->scrollViewWillBeginDecelerating(scrollView);
}

void VoruzaPublishProjectDisplayViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    scrolling_ = false;
    if (auto custom = customizationDelegate())
        custom->scrollViewDidEndDecelerating(scrollView);
}

void VoruzaPublishProjectDisplayViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    // Reached after animated moves such as the jump to a comment. The scrolling flag is left
    // alone, since a drag sets it and an animation does not.
    if (auto custom = customizationDelegate())
        custom->scrollViewDidEndScrollingAnimation(scrollView);
}

// The comment rows' taps.

void VoruzaPublishProjectDisplayViewController::openWebURL(const std::string& url)
{
    // A text that does not parse as a URL is dropped. Otherwise the overload that takes a parsed
    // URL does the opening.
    if (auto address = ns::URL::URLWithString(url))
        openWebURL(*address);
}

void VoruzaPublishProjectDisplayViewController::didTapAvatarView(GXAvatarView& avatar)
{
    auto profile = avatar.profile();
    // A tap on an avatar without a profile or a profile address does nothing.
    if (!profile || !profile->url)
        return;
    if (auto host = delegate())
        host->openAppURL(std::nullopt, *profile->url);
}
