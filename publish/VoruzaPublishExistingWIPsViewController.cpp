/*
 * Shows a paged table of the user's works in progress and reports either a chosen one or a newly
 * typed title to a weakly held delegate. fetchWithCompletion asks for one page and appends a row
 * object for each work to the list's items, and the table callbacks turn those rows into cells. A
 * cell draws title and thumbnail from its item, while the controller adds the chosen colour and
 * checkmark through configure, which depends on chosenWIPId_. Both ways out, a tapped row and a
 * confirmed title, call the delegate first and then goBack. The title prompt is an alert whose
 * text field has this controller as its delegate, so typing is filtered before it reaches the
 * field.
 */
#include "publish/VoruzaPublishExistingWIPsViewController.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishWIPViewController.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/images/GXImageView.h"

namespace {

// Lookup and creation in tableViewCellForRowAtIndexPath share this identifier; if the two
// differed, no made cell would be found for reuse.
constexpr const char kCellIdentifier[] = "VoruzaPublishExistingWIPTableViewCell";

std::string pickerText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

// Gives the text as it would stand after an edit, without touching the field. For "Cat", a range
// covering the last letter and the replacement "r", the result is "Car". A range that ends past
// the text is not applied and the current text comes back, so replaceCharactersInRange is not
// called with a range too long for the string.
std::string afterChange(const std::string& current, cg::TextRange range, const std::string& replacement)
{
    cg::MutableAttributedString s{cg::AttributedString(current)};
    if (range.end() > s.length())
        return current;
    s.replaceCharactersInRange(range, replacement);
    return s.string();
}

// An empty view 13 points high, used as spacing both above the rows (table header) and below them
// (footerView).
std::shared_ptr<ui::View> strip(double width)
{
    return ui::View::create({0, 0, width, 13});
}

} // namespace

// The cell.

std::shared_ptr<VoruzaPublishExistingWIPTableViewCell>
VoruzaPublishExistingWIPTableViewCell::create(const std::string& reuseIdentifier)
{
    auto cell = make<VoruzaPublishExistingWIPTableViewCell>();
    cell->setUpKitCell(ui::TableViewCellStyle::Default, reuseIdentifier);
    return cell;
}

// Both layoutSubviews and itemDidChange go through this accessor, so it does not matter which of
// them runs first on a new cell.
const std::shared_ptr<GXImageView>& VoruzaPublishExistingWIPTableViewCell::wipImageView()
{
    if (!wipImageView_) {
        wipImageView_ = GXImageView::create();
        wipImageView_->setLoadingColor(ui::Color{240 / 255.0, 240 / 255.0, 240 / 255.0, 1});
        contentView()->addSubview(wipImageView_);
    }
    return wipImageView_;
}

void VoruzaPublishExistingWIPTableViewCell::layoutSubviews()
{
    GXTableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    const double h = content.height(), w = content.width();
    auto& thumbnail = wipImageView();
    // The thumbnail is a square, 4 points in from top and bottom. With a content height of 44 it
    // is 36 by 36 and ends at x 44; the title then starts at 52 and, in a width of 320, is 260
    // wide, which leaves 8 points free on the right.
    thumbnail->setFrame({8, 4, h - 8, h - 8});
    const double right = thumbnail->frame().maxX();
    textLabel()->setFrame({right + 8, 4, w - right - 16, h - 8});
}

void VoruzaPublishExistingWIPTableViewCell::itemDidChange()
{
    // Cells are reused, so title and thumbnail are both set on every change, even when there is
    // nothing to show. An item that is not a work row, or a work without a title, gives an empty
    // title instead of the previous row's.
    auto row = std::dynamic_pointer_cast<VoruzaPublishExistingWIPRow>(item());
    auto wip = row ? row->wip : nullptr;
    textLabel()->setText(wip ? wip->title.value_or(std::string()) : std::string());
    auto latest = wip ? wip->latestRevision() : nullptr;
    // A work without revisions has no thumbnail: the view is cleared.
    wipImageView()->setUrlPath(latest ? latest->thumbnailPathConstrainedToSize({36, 36}) : std::nullopt);
}

// The picker.

std::shared_ptr<VoruzaPublishExistingWIPsViewController> VoruzaPublishExistingWIPsViewController::create()
{
    return make<VoruzaPublishExistingWIPsViewController>();
}

// The set of forbidden characters is built once here because it is consulted for each edit of the
// title field.
VoruzaPublishExistingWIPsViewController::VoruzaPublishExistingWIPsViewController()
    : invalidTitleCharacterSet_(
          ns::CharacterSet::characterSetWithCharactersInString(kVoruzaPublishWIPInvalidTitleCharacters))
{
    setTitle(pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_TITLE", "Select"));
    setInfiniteScrollEnabled(true);
}

void VoruzaPublishExistingWIPsViewController::loadView()
{
    GXNetworkTableController::loadView();
    setTabViewHeight(0);
}

void VoruzaPublishExistingWIPsViewController::viewDidLoad()
{
    GXNetworkTableController::viewDidLoad();
    view()->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    auto& table = tableView();
    table->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(FolivoColor::sdkHairlineColor());
    table->setTintColor(ui::Color{32 / 255.0, 152 / 255.0, 245 / 255.0, 1});
    // The button's action holds the screen weakly. The screen owns its navigation item and so the
    // button; a strong pointer in the action would close a cycle and keep the screen alive.
    std::weak_ptr<VoruzaPublishExistingWIPsViewController> weak =
        std::static_pointer_cast<VoruzaPublishExistingWIPsViewController>(shared_from_this());
    auto add = ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::Add,
                                                                ns::Selector(this, "goAdd", [weak] {
                                                                    if (auto self = weak.lock())
                                                                        self->goAdd();
                                                                }));
    add->setAccessibilityLabel(
        pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_ADD_TITLE_BUTTON_ACCESSIBILITY_LABEL", "Add Title"));
    navigationItem()->setRightBarButtonItem(add);
    table->setTableHeaderView(strip(table->bounds().width()));
    setShouldReplaceFooterView(true);
}

std::shared_ptr<ui::View> VoruzaPublishExistingWIPsViewController::footerView()
{
    return strip(tableView() ? tableView()->bounds().width() : 0);
}

// Loads the page that page() names at the time of the call. The answer may come after the screen
// is gone, so the callback holds it weakly.
void VoruzaPublishExistingWIPsViewController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    auto profile = auth ? auth->userProfile() : nullptr;
    std::weak_ptr<VoruzaPublishExistingWIPsViewController> weak =
        std::static_pointer_cast<VoruzaPublishExistingWIPsViewController>(shared_from_this());
    VoruzaPublishUser::wipsForUserWithIdentifier(
        ns::Value(profile ? profile->voruzaID : std::string()),
        ns::Dictionary::create({{"sort", ns::Value(std::string("published_date"))},
                                {"page", ns::Value(std::int64_t(page()))},
                                {"per_page", ns::Value(std::int64_t(kPageSize))}}),
        [weak, completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // The caller's completion runs first and in every case: on failure, and also when the
            // screen no longer exists. At this point the new rows are not yet in items().
            if (completion)
                completion(response);
            auto self = weak.lock();
            if (!self)
                return;
            // A failed response and a successful one that carries no list of models are handled
            // alike, as a failed load. An empty list is not a failure: it adds no rows and ends
            // the paging.
            const auto* list = response && response->isSuccessful() ? response->result.models() : nullptr;
            if (!list) {
                self->didFailToLoadWithResponse(response);
                return;
            }
            // A page that is not full must be the last. With 30 works the pages hold 12, 12 and 6,
            // and the third stops the paging. With 24 the second page is full, so only a third,
            // empty one shows the end. The count is taken from the response, before models of
            // another type are skipped below.
            if (list->size() < kPageSize)
                self->setHitLastPage(true);
            auto& items = self->items();
            for (const auto& model : *list)
                if (auto wip = std::dynamic_pointer_cast<VoruzaPublishWorkInProgress>(model))
                    items.push_back(std::make_shared<VoruzaPublishExistingWIPRow>(wip));
            self->didLoad();
        });
}

// Sets the colour and checkmark both ways, so it can also clear the mark from a cell that was
// chosen before. An id counts as chosen only when both sides are numbers with the same integer
// value; with no choice made yet, chosenWIPId_ is null and no row is marked.
void VoruzaPublishExistingWIPsViewController::configure(VoruzaPublishExistingWIPTableViewCell& cell,
                                                        const VoruzaPublishWorkInProgress& wip) const
{
    const bool chosen = !chosenWIPId_.isNull() && wip.workInProgressId.isNumber() && chosenWIPId_.isNumber() &&
                        wip.workInProgressId.integerValue() == chosenWIPId_.integerValue();
    cell.textLabel()->setTextColor(chosen ? FolivoColor::sdkTintColor() : FolivoColor::sdkTextColor());
    cell.setAccessoryType(chosen ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
}

std::shared_ptr<ui::TableViewCell>
VoruzaPublishExistingWIPsViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<VoruzaPublishExistingWIPTableViewCell>(
        table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // Font and background are the same for all rows, so they are set once, when the cell is made.
    // What differs by row is set below on each call, since a reused cell still carries its former
    // row's look.
    if (!cell) {
        cell = VoruzaPublishExistingWIPTableViewCell::create(kCellIdentifier);
        cell->textLabel()->setFont(cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17)));
        cell->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
        cell->imageView()->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    }
    const GXRowObject object = objectAtIndexPath(path);
    if (auto row = std::dynamic_pointer_cast<VoruzaPublishExistingWIPRow>(object); row && row->wip)
        configure(*cell, *row->wip);
    cell->setObject(object);
    return cell;
}

std::optional<double>
VoruzaPublishExistingWIPsViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                          const ns::IndexPath& path)
{
    return VoruzaPublishExistingWIPTableViewCell::tableViewRowHeightForObject(table, objectAtIndexPath(path));
}

void VoruzaPublishExistingWIPsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                               const ns::IndexPath& path)
{
    // The index is checked before it is used on items(); a path outside the list does nothing, and
    // neither does a row without a work.
    if (path.row() < 0 || std::size_t(path.row()) >= items().size())
        return;
    auto row = std::dynamic_pointer_cast<VoruzaPublishExistingWIPRow>(items()[std::size_t(path.row())]);
    auto wip = row ? row->wip : nullptr;
    if (!wip)
        return;
    chosenWIPId_ = wip->workInProgressId;
    // The mark moves without a table reload: the visible cells are restyled against the new
    // chosenWIPId_, which therefore has to be set first. Rows off screen get their style when
    // tableViewCellForRowAtIndexPath next prepares them.
    for (const auto& visible : table.visibleCells())
        if (auto cell = std::dynamic_pointer_cast<VoruzaPublishExistingWIPTableViewCell>(visible))
            if (auto shown = std::dynamic_pointer_cast<VoruzaPublishExistingWIPRow>(cell->item()); shown && shown->wip)
                configure(*cell, *shown->wip);
    // The delegate may already be gone; the screen then still goes back.
    if (auto chooser = delegate())
        chooser->wipChosen(wip);
    goBack();
}

void VoruzaPublishExistingWIPsViewController::goAdd()
{
    auto alert = ui::AlertController::create(
        pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_ADD_TITLE_PROMPT_TITLE", "Add Title"),
        pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_ADD_TITLE_PROMPT_MESSAGE",
                   "Enter a title for your work in progress"),
        ui::AlertControllerStyle::Alert);
    std::weak_ptr<VoruzaPublishExistingWIPsViewController> weak =
        std::static_pointer_cast<VoruzaPublishExistingWIPsViewController>(shared_from_this());
    alert->addTextFieldWithConfigurationHandler([weak](ui::TextField& field) {
        if (auto self = weak.lock()) {
            // Routes the field's edits to textFieldShouldChangeCharactersInRange. The field is
            // kept in titleField_ as well, because confirmTitle reads the text from it once OK is
            // tapped.
            field.setDelegate(self);
            self->titleField_ = std::static_pointer_cast<ui::TextField>(field.shared_from_this());
        }
    });
    alert->addAction(
        ui::AlertAction::create(pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_ADD_TITLE_PROMPT_CANCEL", "Cancel"),
                                ui::AlertActionStyle::Cancel));
    alert->addAction(
        ui::AlertAction::create(pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_ADD_TITLE_PROMPT_CONFIRM", "OK"),
                                ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
                                    if (auto self = weak.lock())
                                        self->confirmTitle();
                                }));
    presentViewController(alert, true);
}

// Ends the prompt opened by goAdd. Only an empty text, or no field at all, leads to the error; the
// screen then stays open and the prompt is not shown again by itself, so the user returns to it
// with the plus button.
void VoruzaPublishExistingWIPsViewController::confirmTitle()
{
    const std::string title = titleField_ ? titleField_->text() : std::string();
    if (!title.empty()) {
        // Handed over as typed: the editor trims it when it publishes.
        if (auto chooser = delegate())
            chooser->wipWithTitle(title);
        goBack();
        return;
    }
    const std::string ok = pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_ADD_TITLE_PROMPT_CONFIRM", "OK");
    auto error = ui::AlertController::create(
        pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_TITLE_VALIDATE_FAILED_PROMPT_TITLE", "Error"),
        pickerText("IDS_FOLIVOSDK_PUBLISH_WIP_EXISTING_WIPS_TITLE_VALIDATE_FAILED_PROMPT_MESSAGE",
                   "You must enter a title."),
        ui::AlertControllerStyle::Alert);
    error->addAction(ui::AlertAction::create(ok, ui::AlertActionStyle::Default));
    presentViewController(error, true);
}

bool VoruzaPublishExistingWIPsViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                                     cg::TextRange range,
                                                                                     const std::string& replacement)
{
    // The length is that of the whole text after the edit, in UTF-16 units, and exactly the
    // maximum is still allowed; an emoji outside the basic plane counts as two. The forbidden
    // characters are looked for only in the replacement, so a deletion, whose replacement is
    // empty, is never refused because of them.
    return ns::utf16Length(afterChange(field.text(), range, replacement)) <= kVoruzaPublishWIPTitleMaxCharacters &&
           !invalidTitleCharacterSet_.intersectsString(replacement);
}
