/*
 * Dresses a paged table as an alphabetical pick list and maps taps on its letter strip to
 * sections. viewDidLoad picks the colours by where the list is presented and builds the 27 strip
 * entries, which the table then asks for through its data source methods.
 * sectionForSectionIndexTitle depends on that order of entries, star first and then A to Z, since
 * it works the letter out from the index alone. The colour and font getters are there for whoever
 * makes the cells.
 */
#include "publish/kit/lists/GXIndexedNetworkTableController.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "publish/kit/base/FolivoColor.h"

#include <cstdio>

namespace {

constexpr const char* kStar = "\u2605";

} // namespace

std::shared_ptr<GXIndexedNetworkTableController> GXIndexedNetworkTableController::create()
{
    return make<GXIndexedNetworkTableController>();
}

void GXIndexedNetworkTableController::viewDidLoad()
{
    GXNetworkTableController::viewDidLoad();
    const bool kit = isPresentedFromSDK();
    view()->setBackgroundColor(kit ? FolivoColor::sdkBackgroundColor() : FolivoColor::folivoBackgroundColor());
    auto table = tableView();
    table->setBackgroundColor(kit ? FolivoColor::sdkContentBackgroundColor()
                                  : FolivoColor::folivoContentBackgroundColor());
    table->setSeparatorColor(kit ? FolivoColor::sdkHairlineColor() : FolivoColor::folivoLightHairlineColor());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setShowsVerticalScrollIndicator(false);
    // The padding flag is read here, so it has to be set before the view loads. Without padding
    // the footer is still installed, with no height.
    auto footer =
        ui::View::create({0, 0, table->bounds().width(), footerPadding_ ? tabViewHeight() + kFooterPadding : 0});
    footer->setBackgroundColor(cg::Color{0, 0, 0, 0});
    table->setTableFooterView(footer);
    // The star takes index 0, which puts A at 1 and Z at 26; assign drops any earlier entries, so
    // a second run cannot double the strip.
    sectionTitles_.assign(1, kStar);
    for (int letter = 65; letter <= 90; ++letter) {
        char text[2] = {char(letter), 0};
        sectionTitles_.emplace_back(text);
    }
    // The base's viewDidLoad may already have loaded the table while sectionTitles_ was empty;
    // this makes it ask again.
    table->reloadData();
}

void GXIndexedNetworkTableController::didLoad()
{
    GXNetworkTableController::didLoad();
    if (backgroundView_) {
        backgroundView_->setHidden(false);
    }
}

long GXIndexedNetworkTableController::sectionForSectionIndexTitle(ui::TableView& table, long index)
{
    const long n = table.numberOfSections();
    // Index 0 is the star. The upper bound keeps the letter computed below within A to Z.
    if (index <= 0 || n == 0 || index > 26) {
        return 0;
    }
    // Index 3, for example, gives 'A' + 2, which is C.
    const char letter = char('A' + index - 1);
    auto source = table.dataSource();
    // A section without a title is held as an empty string, which both searches skip, so positions
    // here still equal section numbers.
    std::vector<std::string> titles;
    for (long s = 0; s < n; ++s) {
        titles.push_back(source ? source->tableViewTitleForHeaderInSection(table, s).value_or("") : "");
    }
    // With sections A, C and M, a tap on C returns 1 here. A tap on B finds nothing here and gets
    // 1 from the next loop, the first title past it; Z passes both loops and gets the last
    // section, 2.
    for (long s = 0; s < n; ++s) {
        if (!titles[std::size_t(s)].empty() && titles[std::size_t(s)].front() == letter) {
            return s;
        }
    }
    // The casts matter where char is signed: the first byte of a non-ASCII UTF-8 title would be
    // negative there and compare as before A.
    for (long s = 0; s < n; ++s) {
        // By the first character's code, as the titles compare: a title of another script comes after Z.
        if (!titles[std::size_t(s)].empty() &&
            static_cast<unsigned char>(titles[std::size_t(s)].front()) > static_cast<unsigned char>(letter)) {
            return s;
        }
    }
    return n - 1;
}

cg::Color GXIndexedNetworkTableController::cellTextColor() const
{
    return isPresentedFromSDK() ? FolivoColor::sdkTextColor() : FolivoColor::folivoOldOverlaySubtitleColor();
}

cg::Color GXIndexedNetworkTableController::cellSelectedTextColor() const
{
    return isPresentedFromSDK() ? FolivoColor::sdkTintColor() : cg::Color{0, 83 / 255.0, 221 / 255.0, 1};
}

cg::Font GXIndexedNetworkTableController::cellFont() const
{
    // The named font may not be available, in which case the system font of the same size stands
    // in.
    return isPresentedFromSDK() ? cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17))
                                : cg::Font::systemFont(17);
}

cg::Font GXIndexedNetworkTableController::cellSelectedFont() const
{
    // In the kit this is the same font as for other rows, so colour and check mark alone tell the
    // chosen one; elsewhere it is also bold.
    return isPresentedFromSDK() ? cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17))
                                : cg::Font::boldSystemFont(17);
}

void GXIndexedNetworkTableController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    // No cell comes back for a row that is not on screen, and then nothing is marked. The font is
    // left alone here: applying cellSelectedFont is up to the code that makes the cells.
    if (auto cell = table.cellForRowAtIndexPath(path)) {
        cell->textLabel()->setTextColor(cellSelectedTextColor());
        cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    }
    for (const auto& cell : table.visibleCells()) {
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        cell->setNeedsDisplay();
    }
}
