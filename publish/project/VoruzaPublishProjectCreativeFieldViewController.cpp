/*
 * Lets the user mark creative fields in a sectioned table and hands the marked rows to a delegate.
 * The fetch turns the network's answer into section titles and row lists that run in parallel, and
 * didLoad then puts the preset names' marks on the rows. From there the selected flag on the row
 * objects holds the choice: cells are painted from it and chosenFields reads it back. A field can
 * have two row objects, one among the popular ones and one under its letter, so rows are matched
 * by title and not by identity. Preset names and the extra first row must be set before the load
 * that is to use them.
 */
#include "publish/project/VoruzaPublishProjectCreativeFieldViewController.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/parts/VoruzaPublishSearchFields.h"
#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXButton.h"

#include <algorithm>
#include <set>

namespace {

constexpr const char kFieldPickerCellIdentifier[] = "GXTableViewCell";
constexpr int kFieldPickerLetters = 26;

std::string fieldPickerText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

// The letter bucket of a title: 0 to 25 for a first character a to z or A to Z, the last ("#") otherwise.
int fieldPickerBucket(const std::string& title)
{
    if (title.empty())
        return kFieldPickerLetters;
    // This looks at one byte, not one character. In UTF-8 an accented capital starts with a byte
    // outside both ranges, so such a title goes to the last bucket, while "film" and "Film" both
    // give 5.
    const char c = title.front();
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    return kFieldPickerLetters;
}

std::shared_ptr<GXSearchParameterTableItem> fieldPickerRow(const VoruzaPublishSearchField& field)
{
    // A field without a title still gets a row, with an empty text; fieldPickerBucket then files
    // it in the last bucket.
    return GXSearchParameterTableItem::itemWithValue(field.title.value_or(std::string()), field.fieldId);
}

// The screen as its navigation stack's root over a presenter: then it closes rather than going back.
bool fieldPickerIsPresentedRoot(ui::ViewController& screen)
{
    auto* navigation = screen.navigationController();
    // With a second screen on the stack there is something to go back to, so being the first
    // screen is not enough: it must be the sole one.
    if (!navigation || navigation->viewControllers().size() != 1 ||
        navigation->viewControllers().front().get() != &screen)
        return false;
    // The presenter is read from the outermost container, so the walk goes up through the
    // navigation controller and whatever holds it.
    ui::ViewController* top = &screen;
    while (top->parentViewController())
        top = top->parentViewController();
    return top->presentingViewController() != nullptr;
}

} // namespace

std::shared_ptr<VoruzaPublishProjectCreativeFieldViewController>
VoruzaPublishProjectCreativeFieldViewController::create()
{
    return make<VoruzaPublishProjectCreativeFieldViewController>();
}

VoruzaPublishProjectCreativeFieldViewController::VoruzaPublishProjectCreativeFieldViewController()
{
    setTitle(fieldPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CREATIVE_FIELD_TITLE", "Fields"));
    // The position in this list is what tableViewSectionForSectionIndexTitle receives: 0 is the
    // star, 1 is A and 26 is Z. Another entry in front would shift the letters it works out.
    sectionTitles_.push_back("\u2605");
    for (char c = 'A'; c <= 'Z'; ++c)
        sectionTitles_.push_back(std::string(1, c));
}

cg::Font VoruzaPublishProjectCreativeFieldViewController::cellFont()
{
    // The named font may not be available; the system font of the same size then takes its place.
    return cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17));
}

ui::Color VoruzaPublishProjectCreativeFieldViewController::cellTextColor()
{
    return FolivoColor::sdkTextColor();
}

ui::Color VoruzaPublishProjectCreativeFieldViewController::cellSelectedTextColor()
{
    return FolivoColor::sdkTintColor();
}

void VoruzaPublishProjectCreativeFieldViewController::viewDidLoad()
{
    // The base class goes first, because the code below dereferences tableView() without a check.
    GXNetworkTableController::viewDidLoad();
    // A popover gets no close button, even where this screen is the root of a presented stack.
    if (fieldPickerIsPresentedRoot(*this) && !inPopover_) {
        auto close = GXBarButton::create({0, 0, 33, 32});
        close->setImage(ui::imageNamed("icon_close_dark", GXKitBundle::bundle()), ui::ControlStateNormal);
        close->setAccessibilityLabel(std::string("Close"));
        close->addAction(ui::ControlEventTouchUpInside, std::static_pointer_cast<GXViewController>(shared_from_this()),
                         &GXViewController::goClose);
        navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));
    }
    const bool kit = isPresentedFromSDK();
    view()->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
    auto& table = *tableView();
    table.setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
    table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table.setSeparatorColor(kit ? FolivoColor::sdkHairlineColor()
                                : ui::Color{202 / 255.0, 202 / 255.0, 202 / 255.0, 1});
    table.setShowsVerticalScrollIndicator(false);
    table.setTintColor(kit ? FolivoColor::sdkTintColor() : ui::Color{32 / 255.0, 152 / 255.0, 245 / 255.0, 1});
}

void VoruzaPublishProjectCreativeFieldViewController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    // The request may outlast the screen, so the callback holds it weakly. If the screen is gone
    // by then, the answer is dropped and the completion is not called either.
    std::weak_ptr<VoruzaPublishProjectCreativeFieldViewController> weak =
        std::static_pointer_cast<VoruzaPublishProjectCreativeFieldViewController>(shared_from_this());
    VoruzaPublishSearchFields::creativeFieldsWithCompletion(
        [weak, completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // The completion hears of the response before the sections and items are replaced, so
            // it can't rely on the new rows, and it runs for a failed load as well.
            if (completion)
                completion(response);
            auto fields = response ? response->result.modelAs<VoruzaPublishSearchFields>() : nullptr;
            if (!fields) {
                self->didFailToLoadWithResponse(response);
                return;
            }
            // Titles and sections grow in step: entry s of one belongs to entry s of the other.
            // Anything added to one needs its partner in the other at the same place, or headings
            // and index jumps point at the wrong rows.
            std::vector<ns::Value> titles{ns::Value(
                fieldPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CREATIVE_FIELD_POPULAR_SECTION_TITLE", "POPULAR"))};
            std::vector<GXRowObject> popular;
            for (const auto& field : fields->popularFields)
                if (field)
                    popular.push_back(fieldPickerRow(*field));
            // The popular section is added even when it is empty, so the letters start at a fixed
            // position that the side index can count on.
            std::vector<GXRowObject> sections{GXTableSection::create(std::move(popular))};
            // One bucket per letter and a last one for every title that begins with none of them.
            std::vector<std::vector<GXRowObject>> buckets(kFieldPickerLetters + 1);
            for (const auto& field : fields->allFields)
                if (field)
                    buckets[std::size_t(fieldPickerBucket(field->title.value_or(std::string())))].push_back(
                        fieldPickerRow(*field));
            // Empty buckets are skipped, so a section number does not tell its letter. With fields
            // under A and C alone the titles become POPULAR, A, C.
            for (int b = 0; b <= kFieldPickerLetters; ++b) {
                if (buckets[std::size_t(b)].empty())
                    continue;
                titles.push_back(ns::Value(b < kFieldPickerLetters ? std::string(1, char('A' + b))
                                                                   : std::string(kOtherSectionTitle)));
                sections.push_back(GXTableSection::create(std::move(buckets[std::size_t(b)])));
            }
            if (self->showAllOption_) {
                // The extra row goes in front of both lists under an empty heading, which moves
                // POPULAR to section 1 and the first letter to section 2. Its id is the empty
                // string.
                titles.insert(titles.begin(), ns::Value(std::string()));
                sections.insert(sections.begin(),
                                GXTableSection::create({GXSearchParameterTableItem::itemWithValue(
                                    fieldPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CREATIVE_FIELD_ALL_CREATIVE_FIELDS",
                                                    "All Creative Fields"),
                                    ns::Value(std::string()))}));
            }
            self->setSections(std::move(titles));
            self->setItems(std::move(sections));
            self->didLoad();
        });
}

void VoruzaPublishProjectCreativeFieldViewController::didLoad()
{
    // The marks go on after the base class has finished its part, and the cells are repainted
    // last, since some may already show rows without their marks.
    GXNetworkTableController::didLoad();
    if (selectedNames_)
        for (const std::string& name : *selectedNames_)
            for (std::size_t s = 0; s < items().size(); ++s)
                for (const auto& row : sectionRows(s))
                    if (ns::lowercaseString(row->valueString) == name) {
                        row->selected = true;
                        // This leaves the current section only. The search goes on in the next
                        // ones, so the same field is marked among the popular rows and under its
                        // letter.
                        break;
                    }
    refreshVisibleCells();
}

std::vector<std::shared_ptr<GXSearchParameterTableItem>>
VoruzaPublishProjectCreativeFieldViewController::sectionRows(std::size_t section) const
{
    std::vector<std::shared_ptr<GXSearchParameterTableItem>> out;
    // The cast is there to reach items() from a const method; nothing is changed through it.
    auto& list = const_cast<VoruzaPublishProjectCreativeFieldViewController*>(this)->items();
    if (section >= list.size())
        return out;
    // Rows of another type are left out, so a position in the result equals the table's row number
    // only while the section holds nothing but GXSearchParameterTableItem rows, as the fetch
    // builds them.
    if (auto rows = std::dynamic_pointer_cast<GXTableSection>(list[section]))
        for (const auto& row : rows->rows)
            if (auto item = std::dynamic_pointer_cast<GXSearchParameterTableItem>(row))
                out.push_back(item);
    return out;
}

std::shared_ptr<GXSearchParameterTableItem>
VoruzaPublishProjectCreativeFieldViewController::rowAt(const ns::IndexPath& path) const
{
    if (path.section < 0 || path.row() < 0)
        return nullptr;
    const auto rows = sectionRows(std::size_t(path.section));
    return std::size_t(path.row()) < rows.size() ? rows[std::size_t(path.row())] : nullptr;
}

VoruzaPublishCreativeFieldRows VoruzaPublishProjectCreativeFieldViewController::chosenFields() const
{
    VoruzaPublishCreativeFieldRows out;
    // The set keeps the first row met for a title. A field marked in both places counts once
    // towards the maximum and is reported by its popular row.
    std::set<std::string> taken;
    auto& list = const_cast<VoruzaPublishProjectCreativeFieldViewController*>(this)->items();
    for (std::size_t s = 0; s < list.size(); ++s)
        for (const auto& row : sectionRows(s))
            if (row->selected && taken.insert(row->valueString).second)
                out.push_back(row);
    return out;
}

std::shared_ptr<ui::TableViewCell>
VoruzaPublishProjectCreativeFieldViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ns::IndexPath& path)
{
    auto cell =
        std::dynamic_pointer_cast<GXTableViewCell>(table.dequeueReusableCellWithIdentifier(kFieldPickerCellIdentifier));
    if (!cell) {
        cell = GXTableViewCell::create(ui::TableViewCellStyle::Default, kFieldPickerCellIdentifier);
        cell->textLabel()->setFont(cellFont());
    }
    auto row = rowAt(path);
    // The cell carries its row object, which refreshVisibleCells reads back through item() to
    // repaint without knowing the path.
    cell->setObject(row);
    const bool marked = row && row->selected;
    cell->textLabel()->setText(row ? row->valueString : std::string());
    // Colour and check mark are set in both cases, marked or not, because a reused cell still has
    // the look of the row it showed before.
    cell->textLabel()->setTextColor(marked ? cellSelectedTextColor() : cellTextColor());
    cell->setAccessoryType(marked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
    return cell;
}

void VoruzaPublishProjectCreativeFieldViewController::refreshVisibleCells()
{
    auto& table = tableView();
    if (!table)
        return;
    // Cells off the screen need no work: they take their look from the row when the table asks for
    // them.
    for (const auto& visible : table->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<GXTableViewCell>(visible);
        auto row = cell ? std::dynamic_pointer_cast<GXSearchParameterTableItem>(cell->item()) : nullptr;
        if (!row)
            continue;
        cell->textLabel()->setTextColor(row->selected ? cellSelectedTextColor() : cellTextColor());
        cell->setAccessoryType(row->selected ? ui::TableViewCellAccessoryType::Checkmark
                                             : ui::TableViewCellAccessoryType::None);
        cell->setNeedsDisplay();
    }
}

void VoruzaPublishProjectCreativeFieldViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                                       const ns::IndexPath& path)
{
    auto tapped = rowAt(path);
    if (!tapped)
        return;
    // The title is the key for the loops below, as the field's other row is a different object
    // with the same text.
    const std::string value = tapped->valueString;
    const std::uint64_t max = maxNumberOfFields_;
    bool replacing = false;
    for (std::size_t s = 0; s < items().size(); ++s)
        for (const auto& row : sectionRows(s)) {
            if (row->valueString != value)
                continue;
            const std::size_t chosen = chosenFields().size();
            // At the limit a new mark is refused, unless the one choice moves.
            if (chosen >= max && !row->selected && max > 1)
                break;
            row->selected = !row->selected;
            if (row->selected && max == 1)
                replacing = true;
        }
    // With a maximum of 1, "Art" marked and "Film" tapped, Film gets its mark first and the Art
    // rows lose theirs here. The old choice can go only once the new one is known to be marked.
    if (replacing)
        for (std::size_t s = 0; s < items().size(); ++s)
            for (const auto& row : sectionRows(s))
                if (row->selected && row->valueString != value) {
                    row->selected = false;
                    break;
                }
    refreshVisibleCells();
    const auto chosen = chosenFields();
    // A full count alone is not enough: a tap refused at the limit also leaves the count full. The
    // tapped title must be among the chosen ones for the screen to leave.
    const bool filled = chosen.size() >= max && std::any_of(chosen.begin(), chosen.end(),
                                                            [&](const auto& row) { return row->valueString == value; });
    if (!filled)
        return;
    if (fieldPickerIsPresentedRoot(*this))
        goClose();
    else
        goBack();
}

std::optional<std::vector<std::string>>
VoruzaPublishProjectCreativeFieldViewController::sectionIndexTitlesForTableView(ui::TableView&)
{
    // On systems before 7.1 the table gets no side index.
    if (!ns::Device::isOperatingSystemAtLeastVersion("7.1"))
        return std::nullopt;
    return sectionTitles_;
}

long VoruzaPublishProjectCreativeFieldViewController::tableViewSectionForSectionIndexTitle(ui::TableView&,
                                                                                           const std::string&,
                                                                                           long index)
{
    if (index <= 0 || !sections())
        return 0;
    const auto& titles = *sections();
    const long count = long(titles.size());
    // Skips POPULAR, and the extra first row's section where it is shown, so that the P of POPULAR
    // is not taken for the letter P.
    const long first = showAllOption_ ? 2 : 1;
    const char letter = char('A' + std::min<long>(index, kFieldPickerLetters) - 1);
    for (long s = first; s < count; ++s) {
        const std::string title = titles[std::size_t(s)].stringOr();
        if (!title.empty() && title.front() == letter)
            return s;
    }
    // No section for this letter, so the next later one is taken: with POPULAR, A, C a touch on B
    // gives section 2, which is C. The "#" heading sorts before A and can't match here.
    for (long s = first; s < count; ++s) {
        const std::string title = titles[std::size_t(s)].stringOr();
        if (!title.empty() && title.front() > letter && title.front() <= 'Z')
            return s;
    }
    // Nothing at or after the letter: the jump ends at the last section, which is "#" where there
    // is one.
    return std::max(0L, count - 1);
}

void VoruzaPublishProjectCreativeFieldViewController::viewWillDisappear(bool animated)
{
    GXNetworkTableController::viewWillDisappear(animated);
    // The delegate is held weakly and may be gone. It is told on each disappearance, with an empty
    // list if nothing is marked.
    if (auto told = delegate())
        told->creativeFieldsChosen(chosenFields());
}
