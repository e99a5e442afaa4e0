#include "publish/profile/GXLocationCountryController.h"

#include "platform/ui/lists/TableView.h"
#include "publish/base/content/VoruzaPublishLocation.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/profile/GXLocationEntry.h"

std::shared_ptr<GXLocationCountryController> GXLocationCountryController::create()
{
    auto list = make<GXLocationCountryController>();
    list->setTitle(
        GXLocalizedStringFromBundle("IDS_FOLIVOSDK_LOCATION_PICKER_COUNTRY_TITLE", "Country", GXKitBundle::bundle()));
    return list;
}

void GXLocationCountryController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    std::weak_ptr<GXLocationCountryController> weak =
        std::static_pointer_cast<GXLocationCountryController>(shared_from_this());
    VoruzaPublishLocation::countriesWithCompletion(
        [weak, completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            if (completion)
                completion(response);
            if (!response || !response->result) {
                self->didFailToLoadWithResponse(response);
                return;
            }
            GXLocationSections sections = GXLocationSectionsFromPlaces(response->result.value());
            self->setSections(std::move(sections.titles));
            self->setItems(std::move(sections.sections));
            self->setHitLastPage(true);
            self->didLoad();
        });
}

std::shared_ptr<ui::TableViewCell>
GXLocationCountryController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto entry = std::dynamic_pointer_cast<GXLocationEntry>(objectAtIndexPath(path));
    const std::string name = entry && entry->name ? *entry->name : std::string();
    const bool chosen = entry && entry->name && entry->name == country_;
    const cg::Color background =
        isPresentedFromSDK() ? FolivoColor::sdkContentBackgroundColor() : FolivoColor::folivoContentBackgroundColor();
    return GXLocationCell(
        table, name,
        {chosen ? cellSelectedFont() : cellFont(), chosen ? cellSelectedTextColor() : cellTextColor(), background},
        chosen);
}

std::optional<double> GXLocationCountryController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                    const ns::IndexPath&)
{
    return kGXLocationRowHeight;
}

void GXLocationCountryController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    if (path.section < 0 || path.section >= numberOfSections() || path.item < 0 ||
        path.item >= numberOfRowsInSection(path.section))
        return;
    auto entry = std::dynamic_pointer_cast<GXLocationEntry>(objectAtIndexPath(path));
    if (!entry)
        return;
    const bool current =
        (entry->name && entry->name == country_) || (entry->code && countryCode_ && entry->code == countryCode_);
    if (deselectAllowed_ && current) {
        country_.reset();
        countryCode_.reset();
        if (auto d = delegate())
            d->didSelectCountry(std::nullopt, std::nullopt);
        table.reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
        return;
    }
    country_ = entry->name;
    countryCode_ = entry->code;
    if (auto d = delegate())
        d->didSelectCountry(country_, countryCode_);
    table.reloadData();
    goBack();
}
