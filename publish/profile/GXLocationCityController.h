#pragma once

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/SearchBar.h"
#include "publish/kit/lists/GXNetworkTableController.h"
#include "publish/profile/GXLocationDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The city search: a search bar over the cities of the chosen country (and state) whose names begin with what
// is typed, one search per keystroke. A reply for a prefix that is no longer the bar's is dropped, so the list
// always shows the cities of the text as it stands.
class GXLocationCityController : public GXNetworkTableController, public ui::SearchBarDelegate {
public:
    static constexpr double kSearchBarHeight = 45;
    static std::shared_ptr<GXLocationCityController> create();
    const char* className() const override { return "GXLocationCityController"; }

    std::shared_ptr<GXLocationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXLocationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::SearchBar>& citySearchBar() const { return citySearchBar_; }
    const std::optional<std::string>& countryCode() const { return countryCode_; }
    void setCountryCode(std::optional<std::string> code) { countryCode_ = std::move(code); }
    const std::optional<std::string>& state() const { return state_; }
    void setState(std::optional<std::string> state) { state_ = std::move(state); }
    const std::optional<std::string>& stateCode() const { return stateCode_; }
    void setStateCode(std::optional<std::string> code) { stateCode_ = std::move(code); }
    const std::optional<std::string>& city() const { return city_; }
    void setCity(std::optional<std::string> city) { city_ = std::move(city); }
    bool isInPopover() const { return inPopover_; }
    void setInPopover(bool inPopover) { inPopover_ = inPopover; }
    const std::string& cityPrefix() const { return cityPrefix_; }
    double keyboardHeight() const { return keyboardHeight_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void fetchWithCompletion(VoruzaPublishCompletion completion) override;
    bool searchBarShouldChangeTextInRange(ui::SearchBar& bar, cg::TextRange range, const std::string& text) override;
    void keyboardWillShowOrHide(const ns::Notification& notice);
    ui::Rect rectForOverlayView() override;

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    GXLocationCityController() = default;

private:
    [[nodiscard]] bool presentedAsFormSheet() const;
    [[nodiscard]] double searchBarTop() const;
    void searchCities(const std::string& prefix, VoruzaPublishCompletion completion);

    std::weak_ptr<GXLocationDelegate> delegate_;
    std::shared_ptr<ui::SearchBar> citySearchBar_;
    std::optional<std::string> countryCode_;
    std::optional<std::string> state_;
    std::optional<std::string> stateCode_;
    std::optional<std::string> city_;
    bool inPopover_ = false;
    std::string cityPrefix_;
    double keyboardHeight_ = 0;
    std::vector<ns::Connection> keyboardNotices_;
};
