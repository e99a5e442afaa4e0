/*
 * Runs two pick-one lists, one for a project's licence and one for a publication's visibility, on
 * shared helpers that style the table and build the cells. Each screen fills in a default choice
 * and its rows in load(), a tap records the choice, redraws and goes back, and viewWillDisappear
 * hands the choice to a weakly held delegate. The licence screen keeps the chosen code and derives
 * the marks from it; the visibility screen keeps the chosen row object, and the marks live in the
 * rows.
 */
#include "publish/project/VoruzaPublishLicenseViewController.h"

#include "platform/foundation/text/LocaleText.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"

namespace {

constexpr const char kLicencePickerCellIdentifier[] = "GXTableViewCell";
constexpr ui::Color kLicencePickerGrey{202 / 255.0, 202 / 255.0, 202 / 255.0, 1};

std::string licencePickerText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

cg::Font licencePickerFont()
{
    return cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17));
}

// The rows of one section of a sectioned kit list; none past its sections.
std::vector<std::shared_ptr<GXSearchParameterTableItem>> licencePickerRows(const std::vector<GXRowObject>& items,
                                                                           std::size_t section)
{
    std::vector<std::shared_ptr<GXSearchParameterTableItem>> out;
    if (section >= items.size())
        return out;
    // An entry that is not a section gives no rows, and rows of another type are left out, so
    // positions match the table only while a section holds nothing else.
    if (auto rows = std::dynamic_pointer_cast<GXTableSection>(items[section]))
        for (const auto& row : rows->rows)
            if (auto item = std::dynamic_pointer_cast<GXSearchParameterTableItem>(row))
                out.push_back(item);
    return out;
}

// A reused kit cell of the default style showing the row, tinted and checked when the row is selected.
std::shared_ptr<ui::TableViewCell> licencePickerCell(ui::TableView& table,
                                                     const std::shared_ptr<GXSearchParameterTableItem>& row,
                                                     ui::Color background, bool shrinks)
{
    auto cell = std::dynamic_pointer_cast<GXTableViewCell>(
        table.dequeueReusableCellWithIdentifier(kLicencePickerCellIdentifier));
    if (!cell) {
        // What stays the same for a list's rows is set once here and survives reuse; the text,
        // colour and check mark below are set each time because a reused cell still carries those
        // of its last row.
        cell = GXTableViewCell::create(ui::TableViewCellStyle::Default, kLicencePickerCellIdentifier);
        cell->setBackgroundColor(background);
        cell->textLabel()->setFont(licencePickerFont());
        if (shrinks)
            cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    }
    cell->setObject(row);
    const bool selected = row && row->selected;
    cell->textLabel()->setText(row ? row->valueString : std::string());
    cell->textLabel()->setTextColor(selected ? FolivoColor::sdkTintColor() : FolivoColor::sdkTextColor());
    cell->setAccessoryType(selected ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
    return cell;
}

void licencePickerSetUpTable(ui::View& view, ui::TableView& table, ui::Color separator)
{
    view.setBackgroundColor(FolivoColor::sdkBackgroundColor());
    table.setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
    table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table.setSeparatorColor(separator);
    table.setShowsVerticalScrollIndicator(false);
    // The table keeps its height as the view changes.
    table.setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleBottomMargin);
}

// A strip 13 high as wide as the view with a one-pixel grey line along its top or bottom edge.
std::shared_ptr<ui::View> visibilityStrip(double width, bool lineAtBottom)
{
    auto strip = ui::View::create({0, 0, width, 13});
    // At scale 2 a pixel is 0.5 points, so a bottom line sits at y 12.5 and ends exactly at 13.
    const double pixel = 1 / ui::Screen::mainScreen()->scale();
    auto line = ui::View::create({0, lineAtBottom ? 13 - pixel : 0, width, pixel});
    line->setBackgroundColor(kLicencePickerGrey);
    strip->addSubview(line);
    return strip;
}

// The rows appear in this order, and each code is also the key that is stored and reported.
constexpr const char* kLicencePickerCodes[] = {"by", "by-sa", "by-nd", "by-nc", "by-nc-sa", "by-nc-nd"};

} // namespace

// The licence picker.

std::shared_ptr<VoruzaPublishLicenseViewController> VoruzaPublishLicenseViewController::create()
{
    return make<VoruzaPublishLicenseViewController>();
}

VoruzaPublishLicenseViewController::VoruzaPublishLicenseViewController()
{
    setTitle(licencePickerText("IDS_FOLIVOSDK_PUBLISH_COPYRIGHT_SETTINGS_TITLE", "Copyright Settings"));
}

void VoruzaPublishLicenseViewController::viewDidLoad()
{
    GXTableViewController::viewDidLoad();
    auto& table = *tableView();
    licencePickerSetUpTable(*view(), table,
                            isPresentedFromSDK() ? FolivoColor::sdkHairlineColor() : kLicencePickerGrey);
    table.setTableFooterView(ui::View::create({0, 0, 0, 0}));
}

void VoruzaPublishLicenseViewController::load()
{
    GXTableViewController::load();
    // Set before the rows are built, so the default row is marked and is also what gets reported
    // if the person leaves without a tap.
    if (!chosenLicense_)
        chosenLicense_ = kDefaultLicense;
    std::vector<GXRowObject> creativeCommons;
    for (const char* code : kLicencePickerCodes)
        creativeCommons.push_back(
            GXSearchParameterTableItem::itemWithValue(VoruzaPublishUserFriendlyLicense(code), ns::Value(code)));
    std::vector<GXRowObject> noLicence{GXSearchParameterTableItem::itemWithValue(
        VoruzaPublishUserFriendlyLicense("no-use"), ns::Value(std::string("no-use")))};
    // The two sections and the two titles below correspond by position.
    setItems({GXTableSection::create(std::move(creativeCommons)), GXTableSection::create(std::move(noLicence))});
    // Upper-casing depends on the language: in Turkish the i in Creative becomes a dotted capital
    // İ.
    const std::string locale = ns::Locale::currentLocaleIdentifier();
    setSections(std::vector<ns::Value>{
        ns::Value(ns::uppercaseStringWithLocale(
            licencePickerText("IDS_FOLIVOSDK_PUBLISH_COPYRIGHT_SETTINGS_CREATIVE_COMMONS_SECTION_HEADER",
                              "Creative Commons"),
            locale)),
        ns::Value(ns::uppercaseStringWithLocale(
            licencePickerText("IDS_FOLIVOSDK_PUBLISH_COPYRIGHT_SETTINGS_NO_LICENSE_SECTION_HEADER", "No license"),
            locale))});
}

// The mark is worked out from chosenLicense_ each time a cell is built, so the rows' own flags
// need not be kept in step with it elsewhere. A path past the rows gives a cell with no text and
// no mark.
std::shared_ptr<ui::TableViewCell>
VoruzaPublishLicenseViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    const auto rows = licencePickerRows(items(), std::size_t(std::max(0L, path.section)));
    auto row = path.row() >= 0 && std::size_t(path.row()) < rows.size() ? rows[std::size_t(path.row())] : nullptr;
    if (row)
        row->selected = chosenLicense_ && row->key.isString() && *chosenLicense_ == row->key.stringOr();
    return licencePickerCell(table, row, FolivoColor::sdkContentBackgroundColor(), true);
}

// Stores the code before goBack, since viewWillDisappear reports chosenLicense_ as it is then.
// Paths outside the list are ignored.
void VoruzaPublishLicenseViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                          const ns::IndexPath& path)
{
    if (path.section < 0)
        return;
    const auto rows = licencePickerRows(items(), std::size_t(path.section));
    if (path.row() < 0 || std::size_t(path.row()) >= rows.size())
        return;
    const auto& tapped = rows[std::size_t(path.row())];
    chosenLicense_ = tapped->key.stringOr();
    // Only the tapped section's flags are changed here; a mark in the other section goes when
    // reloadData has its cells built again.
    for (const auto& row : rows)
        row->selected = row == tapped;
    table.reloadData();
    goBack();
}

// Reports without asking whether the choice changed, so a visit with no tap reports the code it
// started with. An empty string is sent when the list was never built and no code was given.
void VoruzaPublishLicenseViewController::viewWillDisappear(bool animated)
{
    GXTableViewController::viewWillDisappear(animated);
    if (auto told = delegate())
        told->licenseChosen(chosenLicense_.value_or(std::string()));
}

// The visibility picker.

std::shared_ptr<VoruzaPublishVisibilityViewController> VoruzaPublishVisibilityViewController::create()
{
    return make<VoruzaPublishVisibilityViewController>();
}

VoruzaPublishVisibilityViewController::VoruzaPublishVisibilityViewController()
{
    setTitle(licencePickerText("IDS_FOLIVOSDK_PUBLISH_VISIBILITY_TITLE", "Visibility"));
}

void VoruzaPublishVisibilityViewController::viewDidLoad()
{
    GXTableViewController::viewDidLoad();
    auto& table = *tableView();
    licencePickerSetUpTable(*view(), table, kLicencePickerGrey);
    const double width = view()->bounds().width();
    // The header's line lies along its bottom and the footer's along its top, so the two enclose
    // the rows.
    table.setTableHeaderView(visibilityStrip(width, true));
    table.setTableFooterView(visibilityStrip(width, false));
}

// Builds the two rows from the project flag and the current choice; a change to either after this
// does not reach the rows until the next load.
void VoruzaPublishVisibilityViewController::load()
{
    GXTableViewController::load();
    const std::string everyone =
        licencePickerText("IDS_FOLIVOSDK_PUBLISH_VISIBILITY_EVERYONE_BUTTON_TITLE", "Everyone");
    const std::string publicKey = VoruzaPublishPrivacyLevelToString(VoruzaPublishPrivacyLevel::Public);
    if (!chosenVisibility_)
        chosenVisibility_ = GXSearchParameterTableItem::itemWithValue(everyone, ns::Value(publicKey));
    // Only the wording differs: Draft and Teams Only share the key for teams.
    const std::string second =
        project_ ? licencePickerText("IDS_FOLIVOSDK_PUBLISH_VISIBILITY_DRAFT_BUTTON_TITLE", "Draft")
                 : licencePickerText("IDS_FOLIVOSDK_PUBLISH_VISIBILITY_TEAMS_ONLY_BUTTON_TITLE", "Teams Only");
    // A choice whose key is anything but public marks the second row. chosenVisibility_ itself is
    // left as given, so leaving without a tap reports the given object and not one of these rows.
    const bool isPublic = chosenVisibility_->key.isString() && chosenVisibility_->key.stringOr() == publicKey;
    setItems({GXSearchParameterTableItem::itemWithValue(everyone, ns::Value(publicKey), isPublic),
              GXSearchParameterTableItem::itemWithValue(
                  second, ns::Value(VoruzaPublishPrivacyLevelToString(VoruzaPublishPrivacyLevel::Teams)), !isPublic)});
}

// The mark comes from the row's own flag, set in load() and on each tap, where the licence picker
// works it out from its chosen code.
std::shared_ptr<ui::TableViewCell>
VoruzaPublishVisibilityViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto row = std::dynamic_pointer_cast<GXSearchParameterTableItem>(objectAtIndexPath(path));
    return licencePickerCell(table, row, ui::Color{1, 1, 1, 1}, false);
}

void VoruzaPublishVisibilityViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                             const ns::IndexPath& path)
{
    // The list is flat, so the row number indexes items() directly and the section is not looked
    // at.
    if (path.row() < 0 || std::size_t(path.row()) >= items().size())
        return;
    auto tapped = std::dynamic_pointer_cast<GXSearchParameterTableItem>(items()[std::size_t(path.row())]);
    if (!tapped)
        return;
    chosenVisibility_ = tapped;
    for (const auto& object : items())
        if (auto row = std::dynamic_pointer_cast<GXSearchParameterTableItem>(object))
            row->selected = row == tapped;
    table.reloadData();
    goBack();
}

// Reports the chosen row even if nothing was tapped; it is null when the list was never built and
// no choice was given.
void VoruzaPublishVisibilityViewController::viewWillDisappear(bool animated)
{
    GXTableViewController::viewWillDisappear(animated);
    if (auto told = delegate())
        told->visibilityChosen(chosenVisibility_);
}
