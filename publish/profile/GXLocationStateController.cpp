/*
 * Loads the states of the country in countryCode_, shows them in lettered sections and reports the
 * chosen one. fetchWithCompletion stores titles and sections and then calls didLoad; the cell
 * method compares each entry with state_; a tap replaces state_ and stateCode_, tells the
 * delegate, redraws and goes back. The country code has to be set before the fetch, which
 * otherwise asks with an empty string.
 */
#include "publish/profile/GXLocationStateController.h"

#include "platform/ui/lists/TableView.h"
#include "publish/base/content/VoruzaPublishLocation.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/profile/GXLocationEntry.h"

std::shared_ptr<GXLocationStateController> GXLocationStateController::create()
{
    auto list = make<GXLocationStateController>();
    list->setTitle(GXLocalizedStringFromBundle("IDS_FOLIVOSDK_LOCATION_PICKER_REGION_TITLE_STATE", "State",
                                               GXKitBundle::bundle()));
    return list;
}

void GXLocationStateController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    // Held weakly, so a reply that arrives after the list is gone is dropped and the completion
    // does not run.
    std::weak_ptr<GXLocationStateController> weak =
        std::static_pointer_cast<GXLocationStateController>(shared_from_this());
    VoruzaPublishLocation::statesInCountry(
        countryCode_.value_or(""), [weak, completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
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

std::shared_ptr<ui::TableViewCell> GXLocationStateController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                             const ns::IndexPath& path)
{
    auto entry = std::dynamic_pointer_cast<GXLocationEntry>(objectAtIndexPath(path));
    const std::string name = entry && entry->name ? *entry->name : std::string();
    // Matched by name, not by code. The test of entry->name matters: with no state chosen, a
    // nameless entry would otherwise equal state_, both being nullopt.
    const bool chosen = entry && entry->name && entry->name == state_;
    const cg::Color background =
        isPresentedFromSDK() ? FolivoColor::sdkContentBackgroundColor() : FolivoColor::folivoContentBackgroundColor();
    return GXLocationCell(
        table, name,
        {chosen ? cellSelectedFont() : cellFont(), chosen ? cellSelectedTextColor() : cellTextColor(), background},
        chosen);
}

std::optional<double> GXLocationStateController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&)
{
    return kGXLocationRowHeight;
}

void GXLocationStateController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    // Rejects a path outside the present sections before objectAtIndexPath sees it.
    if (path.section < 0 || path.section >= numberOfSections() || path.item < 0 ||
        path.item >= numberOfRowsInSection(path.section))
        return;
    auto entry = std::dynamic_pointer_cast<GXLocationEntry>(objectAtIndexPath(path));
    if (!entry)
        return;
    // Stored first, so a delegate that reads state() during the call gets the new choice.
    state_ = entry->name;
    stateCode_ = entry->code;
    if (auto d = delegate())
        d->didSelectState(state_, stateCode_);
    table.reloadData();
    goBack();
}
