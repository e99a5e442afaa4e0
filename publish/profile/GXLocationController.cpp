#include "publish/profile/GXLocationController.h"

#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/content/GXLocationUtilities.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/profile/GXLocationCityController.h"
#include "publish/profile/GXLocationCountryController.h"
#include "publish/profile/GXLocationEntry.h"
#include "publish/profile/GXLocationStateController.h"

namespace {

bool parentListHasText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

std::string parentListText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, GXKitBundle::bundle());
}

// An empty band of the table's width, with a hairline on one edge outside the kit.
std::shared_ptr<ui::View> parentListBand(double width, double height, bool kit, bool hairlineAtBottom)
{
    auto band = ui::View::create({0, 0, width, height});
    band->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    band->setBackgroundColor(cg::Color{0, 0, 0, 0});
    if (!kit) {
        const double pixel = 1 / std::max(1.0, ui::Screen::mainScreen()->scale());
        auto line = ui::View::create({0, hairlineAtBottom ? height - pixel : 0, width, pixel});
        line->setAutoresizingMask(
            ui::ViewAutoresizingFlexibleWidth |
            (hairlineAtBottom ? ui::ViewAutoresizingFlexibleTopMargin : ui::ViewAutoresizingFlexibleBottomMargin));
        line->setBackgroundColor(FolivoColor::folivoLightHairlineColor());
        band->addSubview(line);
    }
    return band;
}

} // namespace

std::shared_ptr<GXLocationController> GXLocationController::create()
{
    auto list = make<GXLocationController>();
    list->setTitle(parentListText("IDS_FOLIVOSDK_LOCATION_PICKER_PARENT_TITLE", "Location"));
    list->country_ = std::string();
    list->state_ = std::string();
    list->city_ = std::string();
    // The rows are worked out on every appearance, not once on load.
    list->setAutoloading(false);
    return list;
}

void GXLocationController::viewDidLoad()
{
    GXTableViewController::viewDidLoad();
    const bool kit = isPresentedFromSDK();
    view()->setBackgroundColor(kit ? FolivoColor::sdkBackgroundColor() : FolivoColor::folivoBackgroundColor());
    auto table = tableView();
    table->setBackgroundColor(kit ? FolivoColor::sdkBackgroundColor() : FolivoColor::folivoBackgroundColor());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(kit ? FolivoColor::sdkHairlineColor() : FolivoColor::folivoLightHairlineColor());
    if (kit)
        table->setSeparatorInset({0, 15, 0, 0});
    table->setScrollEnabled(false);
    const double width = table->bounds().width();
    table->setTableHeaderView(parentListBand(width, kHeaderHeight, kit, true));
    table->setTableFooterView(parentListBand(width, kFooterHeight, kit, false));
}

void GXLocationController::viewWillAppear(bool animated)
{
    GXTableViewController::viewWillAppear(animated);
    load();
}

std::vector<std::string> GXLocationController::rowIdentifiers() const
{
    std::vector<std::string> rows;
    for (const auto& item : const_cast<GXLocationController*>(this)->items())
        if (auto row = std::dynamic_pointer_cast<GXLocationEntry>(item); row && row->code)
            rows.push_back(*row->code);
    return rows;
}

void GXLocationController::load()
{
    GXTableViewController::load();
    items().push_back(GXLocationEntry::create(std::nullopt, std::string(kCountryRow)));
    std::weak_ptr<GXLocationController> weak = std::static_pointer_cast<GXLocationController>(shared_from_this());
    populateCodesWithCompletion([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        const bool us = self->countryCode_ == "US" || self->country_ == "United States";
        const bool canada = self->countryCode_ == "CA" || self->country_ == "Canada";
        if (parentListHasText(self->country_) || parentListHasText(self->countryCode_)) {
            if (us || canada) {
                self->items().push_back(GXLocationEntry::create(std::nullopt, std::string(kStateRow)));
                if (parentListHasText(self->state_))
                    self->items().push_back(GXLocationEntry::create(std::nullopt, std::string(kCityRow)));
            } else {
                self->items().push_back(GXLocationEntry::create(std::nullopt, std::string(kCityRow)));
            }
        }
        if (self->tableView())
            self->tableView()->reloadData();
    });
}

void GXLocationController::populateCodesWithCompletion(std::function<void()> completion)
{
    std::weak_ptr<GXLocationController> weak = std::static_pointer_cast<GXLocationController>(shared_from_this());
    GXLocationUtilities::loadCountryCodesWithCompletion([weak, completion] {
        auto self = weak.lock();
        if (!self)
            return;
        // A name the tables do not know clears this list's own copies only; the delegate hears nothing.
        if (self->country_) {
            self->countryCode_ = GXLocationUtilities::countryCodeFromFullName(self->country_);
            if (!self->countryCode_) {
                self->country_.reset();
                self->state_.reset();
                self->city_.reset();
            }
        }
        if (self->state_) {
            self->stateCode_ = GXLocationUtilities::stateProvinceAbbreviationFromFullName(*self->state_);
            if (!self->stateCode_) {
                self->state_.reset();
                self->city_.reset();
            }
        }
        if (completion)
            completion();
    });
}

std::optional<std::string> GXLocationController::knownCountryCode() const
{
    return countryCode_ ? countryCode_ : GXLocationUtilities::countryCodeFromFullName(country_);
}

void GXLocationController::didSelectCountry(const std::optional<std::string>& country,
                                            const std::optional<std::string>& code)
{
    if (country != country_) {
        state_ = std::string();
        city_ = std::string();
        stateCode_.reset();
        stateController_.reset();
        cityController_.reset();
    }
    country_ = country;
    countryCode_ = code;
    if (tableView())
        tableView()->reloadData();
    if (auto d = delegate())
        d->didSelectCountry(country, code);
}

void GXLocationController::didSelectState(const std::optional<std::string>& state,
                                          const std::optional<std::string>& code)
{
    if (state != state_) {
        city_ = std::string();
        cityController_.reset();
    }
    state_ = state;
    stateCode_ = code;
    if (tableView())
        tableView()->reloadData();
    if (auto d = delegate())
        d->didSelectState(state, code);
}

void GXLocationController::didSelectCity(const std::optional<std::string>& city)
{
    city_ = city;
    if (tableView())
        tableView()->reloadData();
    if (auto d = delegate())
        d->didSelectCity(city);
}

std::shared_ptr<ui::TableViewCell> GXLocationController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ns::IndexPath& path)
{
    auto row = std::dynamic_pointer_cast<GXLocationEntry>(objectAtIndexPath(path));
    const std::string id = row && row->code ? *row->code : std::string();
    std::string text;
    if (id == kCountryRow)
        text = parentListHasText(country_)
                   ? *country_
                   : parentListText("IDS_FOLIVOSDK_LOCATION_PICKER_PARENT_COUNTRY_LABEL", "Country");
    else if (id == kStateRow)
        text = parentListHasText(state_) ? *state_
               : countryCode_ == "CA"
                   ? parentListText("IDS_FOLIVOSDK_LOCATION_PICKER_PARENT_PROVINCE_LABEL", "Province")
                   : parentListText("IDS_FOLIVOSDK_LOCATION_PICKER_PARENT_STATE_LABEL", "State");
    else if (id == kCityRow)
        text = parentListHasText(city_) ? *city_
                                        : parentListText("IDS_FOLIVOSDK_LOCATION_PICKER_PARENT_CITY_LABEL", "City");
    const bool kit = isPresentedFromSDK();
    auto cell =
        GXLocationCell(table, text,
                       {kit ? cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17))
                            : cg::Font::systemFont(17),
                        kit ? FolivoColor::sdkTextColor() : FolivoColor::folivoOldOverlaySubtitleColor(),
                        kit ? FolivoColor::sdkContentBackgroundColor() : FolivoColor::folivoContentBackgroundColor()},
                       false);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::optional<double> GXLocationController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&)
{
    return kGXLocationRowHeight;
}

void GXLocationController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    if (path.section != 0 || path.item < 0 || path.item >= long(items().size()))
        return;
    auto row = std::dynamic_pointer_cast<GXLocationEntry>(items()[std::size_t(path.item)]);
    const std::string id = row && row->code ? *row->code : std::string();
    auto self = std::static_pointer_cast<GXLocationController>(shared_from_this());
    std::shared_ptr<GXNetworkTableController> next;
    if (id == kCountryRow) {
        if (!countryController_)
            countryController_ = GXLocationCountryController::create();
        countryController_->setCountry(country_);
        countryController_->setShouldAddFooterPadding(true);
        countryController_->setDelegate(self);
        next = countryController_;
    } else if (id == kStateRow) {
        if (!stateController_)
            stateController_ = GXLocationStateController::create();
        const auto code = knownCountryCode();
        stateController_->setCountryCode(code);
        stateController_->setState(state_);
        stateController_->setStateCode(stateCode_ ? stateCode_
                                       : state_   ? GXLocationUtilities::stateProvinceAbbreviationFromFullName(*state_)
                                                  : std::nullopt);
        if (code == "CA")
            stateController_->setTitle(
                parentListText("IDS_FOLIVOSDK_LOCATION_PICKER_REGION_TITLE_PROVINCE", "Province"));
        stateController_->setShouldAddFooterPadding(true);
        stateController_->setDelegate(self);
        next = stateController_;
    } else if (id == kCityRow) {
        if (!cityController_)
            cityController_ = GXLocationCityController::create();
        cityController_->setCountryCode(knownCountryCode());
        cityController_->setState(state_);
        std::optional<std::string> stateCode;
        if (stateController_ && stateController_->stateCode())
            stateCode = stateController_->stateCode();
        else if (state_)
            stateCode = GXLocationUtilities::stateProvinceAbbreviationFromFullName(*state_);
        cityController_->setStateCode(stateCode);
        cityController_->setCity(city_);
        cityController_->setDelegate(self);
        next = cityController_;
    }
    if (next && navigationController())
        navigationController()->pushViewController(next, true);
}
