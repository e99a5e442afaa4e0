#include "publish/profile/GXLocationCityController.h"

#include "platform/ca/Layer.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableView.h"
#include "publish/base/content/VoruzaPublishLocation.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/profile/GXLocationEntry.h"
#include "publish/profile/VoruzaPublishProfileEditController.h"

#include <algorithm>

namespace {

cg::Font cityListFont(const char* name, double size, cg::Font fallback)
{
    return cg::Font::fontWithName(name, size).value_or(std::move(fallback));
}

bool cityListHasText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

} // namespace

std::shared_ptr<GXLocationCityController> GXLocationCityController::create()
{
    auto list = make<GXLocationCityController>();
    list->setTitle(
        GXLocalizedStringFromBundle("IDS_FOLIVOSDK_LOCATION_PICKER_CITY_TITLE", "City", GXKitBundle::bundle()));
    std::weak_ptr<GXLocationCityController> weak = list;
    for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification})
        list->keyboardNotices_.push_back(
            ns::NotificationCenter::defaultCenter().addObserver(name, nullptr, [weak](const ns::Notification& notice) {
                if (auto self = weak.lock())
                    self->keyboardWillShowOrHide(notice);
            }));
    return list;
}

void GXLocationCityController::viewDidLoad()
{
    GXNetworkTableController::viewDidLoad();
    const bool kit = isPresentedFromSDK();
    view()->setBackgroundColor(kit ? FolivoColor::sdkContentBackgroundColor() : FolivoColor::folivoBackgroundColor());
    auto table = tableView();
    table->setBackgroundColor(kit ? FolivoColor::sdkContentBackgroundColor()
                                  : FolivoColor::folivoContentBackgroundColor());
    table->setSeparatorColor(kit ? FolivoColor::sdkHairlineColor() : FolivoColor::folivoLightHairlineColor());

    citySearchBar_ = ui::SearchBar::create({0, searchBarTop(), table->bounds().width(), kSearchBarHeight});
    citySearchBar_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    citySearchBar_->setBarTintColor(FolivoColor::sdkBackgroundColor());
    citySearchBar_->setPlaceholder(GXLocalizedStringFromBundle("IDS_FOLIVOSDK_LOCATION_PICKER_CITY_FIELD_PLACEHOLDER",
                                                               "City", GXKitBundle::bundle()));
    citySearchBar_->layer()->setBorderWidth(1);
    citySearchBar_->layer()->setBorderColor(FolivoColor::sdkContentBackgroundColor());
    const auto& field = citySearchBar_->searchField();
    field->setAutocorrectionType(ui::TextAutocorrectionType::No);
    field->setTextColor(FolivoColor::sdkTextColor());
    field->setFont(cityListFont("VoruzaClean-Light", 15, cg::Font::systemFont(15)));
    citySearchBar_->setDelegate(std::static_pointer_cast<GXLocationCityController>(shared_from_this()));
    view()->addSubview(citySearchBar_);
    // The keyboard shows at once: the bar takes the typing as soon as the list is on screen.
    (void)citySearchBar_->becomeFirstResponder(); // off screen it cannot; viewWillAppear asks again
}

void GXLocationCityController::viewWillAppear(bool animated)
{
    GXNetworkTableController::viewWillAppear(animated);
    if (citySearchBar_ && !citySearchBar_->searchField()->isFirstResponder())
        (void)citySearchBar_->becomeFirstResponder(); // refused only while the bar has no window
}

void GXLocationCityController::viewWillLayoutSubviews()
{
    GXNetworkTableController::viewWillLayoutSubviews();
    if (!citySearchBar_)
        return;
    const ui::Rect b = view()->bounds();
    citySearchBar_->setFrame({0, searchBarTop(), b.width(), kSearchBarHeight});
    tableView()->setFrame({0, citySearchBar_->frame().minY() + kSearchBarHeight + 1, b.width(),
                           std::max(0.0, b.height() - kSearchBarHeight)});
}

bool GXLocationCityController::presentedAsFormSheet() const
{
    auto* navigation = navigationController();
    return navigation && navigation->modalPresentationStyle() == ui::ModalPresentationStyle::FormSheet;
}

double GXLocationCityController::searchBarTop() const
{
    auto* navigation = const_cast<GXLocationCityController*>(this)->navigationController();
    const double barHeight = navigation ? navigation->navigationBar()->frame().height() : 0;
    if (presentedAsFormSheet())
        return barHeight;
    if (isPresentedFromSDK())
        return 0;
    return inPopover_ ? barHeight : barHeight + GXStatusHeight();
}

bool GXLocationCityController::searchBarShouldChangeTextInRange(ui::SearchBar& bar, cg::TextRange range,
                                                                const std::string& text)
{
    const std::string& now = bar.text();
    const std::size_t length = ns::utf16Length(now);
    const std::size_t start = std::min<std::size_t>(range.location, length);
    const std::size_t end = std::min<std::size_t>(start + range.length, length);
    const std::string next = ns::utf16Substring(now, {0, start}) + text + ns::utf16Substring(now, {end, length - end});
    if (!next.empty()) {
        cityPrefix_ = next;
        reload();
    }
    return true;
}

void GXLocationCityController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    if (cityPrefix_.empty()) {
        didLoad();
        return;
    }
    if (cityListHasText(stateCode_)) {
        searchCities(cityPrefix_, std::move(completion));
        return;
    }
    if (countryCode_ == "US" || countryCode_ == "CA") {
        std::weak_ptr<GXLocationCityController> weak =
            std::static_pointer_cast<GXLocationCityController>(shared_from_this());
        const std::string prefix = cityPrefix_;
        VoruzaPublishLocation::statesInCountry(
            *countryCode_, [weak, prefix, completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                auto self = weak.lock();
                if (!self || prefix != self->cityPrefix_)
                    return; // a later keystroke searches for itself
                if (!response || !response->result) {
                    self->didFailToLoadWithResponse(response);
                    return;
                }
                if (auto places = response->result.value().array())
                    for (const auto& place : *places)
                        if (auto entry = GXLocationEntry::fromValue(place);
                            entry && entry->name && entry->name == self->state_) {
                            self->stateCode_ = entry->code;
                            break;
                        }
                self->searchCities(prefix, completion);
            });
        return;
    }
    searchCities(cityPrefix_, std::move(completion));
}

void GXLocationCityController::searchCities(const std::string& prefix, VoruzaPublishCompletion completion)
{
    std::weak_ptr<GXLocationCityController> weak =
        std::static_pointer_cast<GXLocationCityController>(shared_from_this());
    const std::optional<std::string> state = cityListHasText(stateCode_) ? stateCode_ : std::nullopt;
    VoruzaPublishLocation::citiesStartingWith(
        prefix, countryCode_.value_or(""), state,
        [weak, prefix, completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            // The cities of an older prefix would stand under the newer text.
            if (!self || prefix != self->cityPrefix_)
                return;
            if (completion)
                completion(response);
            if (!response || !response->result) {
                self->didFailToLoadWithResponse(response);
                return;
            }
            if (auto places = response->result.value().array())
                for (const auto& place : *places)
                    if (auto entry = GXLocationEntry::fromValue(place); entry && entry->name)
                        self->items().push_back(GXLocationEntry::create(entry->name, std::nullopt));
            self->setHitLastPage(true);
            self->didLoad();
        });
}

void GXLocationCityController::keyboardWillShowOrHide(const ns::Notification& notice)
{
    auto* navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty() ||
        !std::dynamic_pointer_cast<VoruzaPublishProfileEditController>(navigation->viewControllers().front()))
        return;
    if (!notice.userInfo || !tableView())
        return;
    const bool show = notice.name == ui::KeyboardWillShowNotification;
    keyboardHeight_ = ui::keyboardFrame(*notice.userInfo, ui::KeyboardFrameEndUserInfoKey).height();
    const double duration = notice.userInfo->objectForKey(ui::KeyboardAnimationDurationUserInfoKey).doubleValue();
    const long curve = long(notice.userInfo->objectForKey(ui::KeyboardAnimationCurveUserInfoKey).integerValue());
    std::weak_ptr<ui::TableView> weakTable = tableView();
    const double bottom = show ? keyboardHeight_ : 0;
    ui::View::animateWithDuration(
        duration, 0, ui::ViewAnimationOptionBeginFromCurrentState | (static_cast<unsigned long>(curve) << 16),
        [weakTable, bottom] {
            auto table = weakTable.lock();
            if (!table)
                return;
            ui::EdgeInsets inset = table->contentInset();
            inset.bottom = bottom;
            table->setContentInset(inset);
            ui::EdgeInsets indicators = table->scrollIndicatorInsets();
            indicators.bottom = bottom;
            table->setScrollIndicatorInsets(indicators);
        },
        nullptr);
}

ui::Rect GXLocationCityController::rectForOverlayView()
{
    auto* navigation = navigationController();
    const double barHeight = navigation ? navigation->navigationBar()->frame().height() : 0;
    const double top = presentedAsFormSheet() ? barHeight : inPopover_ ? 0 : barHeight + GXStatusHeight();
    const double header =
        tableView() && tableView()->tableHeaderView() ? tableView()->tableHeaderView()->frame().height() : 0;
    const ui::Rect b = view()->bounds();
    return {0, top + kSearchBarHeight + header, b.width(),
            std::max(0.0, b.height() - keyboardHeight_ - kSearchBarHeight - header - top)};
}

std::shared_ptr<ui::TableViewCell> GXLocationCityController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                            const ns::IndexPath& path)
{
    auto entry = std::dynamic_pointer_cast<GXLocationEntry>(objectAtIndexPath(path));
    const std::string name = entry && entry->name ? *entry->name : std::string();
    const bool chosen = entry && entry->name && entry->name == city_;
    const bool kit = isPresentedFromSDK();
    GXLocationCellLook look{cityListFont("VoruzaClean-Light", 17, cg::Font::systemFont(17)),
                            FolivoColor::sdkTextColor(), FolivoColor::sdkContentBackgroundColor()};
    if (!kit)
        look = {chosen ? cg::Font::boldSystemFont(17) : cg::Font::systemFont(17),
                chosen ? FolivoColor::folivoBlueColor() : FolivoColor::folivoOldOverlaySubtitleColor(),
                FolivoColor::folivoContentBackgroundColor()};
    return GXLocationCell(table, name, look, chosen);
}

std::optional<double> GXLocationCityController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&)
{
    return kGXLocationRowHeight;
}

void GXLocationCityController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    if (path.section < 0 || path.section >= numberOfSections() || path.item < 0 ||
        path.item >= numberOfRowsInSection(path.section))
        return;
    auto entry = std::dynamic_pointer_cast<GXLocationEntry>(objectAtIndexPath(path));
    if (!entry)
        return;
    city_ = entry->name;
    if (auto d = delegate())
        d->didSelectCity(city_);
    table.reloadData();
    goBack();
}
