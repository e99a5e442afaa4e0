#pragma once

#include "publish/kit/GXTableViewController.h"
#include "publish/profile/GXLocationDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class GXLocationCountryController;
class GXLocationStateController;
class GXLocationCityController;

// The parent list of the location pickers: Country, then State (the United States and Canada only) once a
// country is chosen, then City; each row pushes its level list, and every choice comes back here and goes on
// to the delegate.
class GXLocationController : public GXTableViewController, public GXLocationDelegate {
public:
    // The row identifiers held in the items.
    static constexpr const char* kCountryRow = "Country";
    static constexpr const char* kStateRow = "State";
    static constexpr const char* kCityRow = "City";
    static constexpr double kHeaderHeight = 22;
    static constexpr double kFooterHeight = 13;

    static std::shared_ptr<GXLocationController> create();
    const char* className() const override { return "GXLocationController"; }

    std::shared_ptr<GXLocationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXLocationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<std::string>& country() const { return country_; }
    void setCountry(std::optional<std::string> country) { country_ = std::move(country); }
    const std::optional<std::string>& countryCode() const { return countryCode_; }
    void setCountryCode(std::optional<std::string> code) { countryCode_ = std::move(code); }
    const std::optional<std::string>& state() const { return state_; }
    void setState(std::optional<std::string> state) { state_ = std::move(state); }
    const std::optional<std::string>& stateCode() const { return stateCode_; }
    void setStateCode(std::optional<std::string> code) { stateCode_ = std::move(code); }
    const std::optional<std::string>& city() const { return city_; }
    void setCity(std::optional<std::string> city) { city_ = std::move(city); }
    const std::shared_ptr<GXLocationCountryController>& countryController() const { return countryController_; }
    const std::shared_ptr<GXLocationStateController>& stateController() const { return stateController_; }
    const std::shared_ptr<GXLocationCityController>& cityController() const { return cityController_; }
    // The identifiers of the rows shown now.
    [[nodiscard]] std::vector<std::string> rowIdentifiers() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void load() override;
    void populateCodesWithCompletion(std::function<void()> completion);

    void didSelectCountry(const std::optional<std::string>& country, const std::optional<std::string>& code) override;
    void didSelectState(const std::optional<std::string>& state, const std::optional<std::string>& code) override;
    void didSelectCity(const std::optional<std::string>& city) override;

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    GXLocationController() = default;

private:
    [[nodiscard]] std::optional<std::string> knownCountryCode() const;

    std::weak_ptr<GXLocationDelegate> delegate_;
    std::optional<std::string> country_;
    std::optional<std::string> countryCode_;
    std::optional<std::string> state_;
    std::optional<std::string> stateCode_;
    std::optional<std::string> city_;
    std::shared_ptr<GXLocationCountryController> countryController_;
    std::shared_ptr<GXLocationStateController> stateController_;
    std::shared_ptr<GXLocationCityController> cityController_;
};
