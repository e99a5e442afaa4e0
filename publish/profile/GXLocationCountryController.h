#pragma once

#include "publish/kit/lists/GXIndexedNetworkTableController.h"
#include "publish/profile/GXLocationDelegate.h"

#include <memory>
#include <optional>
#include <string>

// The countries of the network, indexed by letter, the current one checked. A choice pops back; with
// deselection allowed, tapping the current one clears it and stays.
class GXLocationCountryController : public GXIndexedNetworkTableController {
public:
    static std::shared_ptr<GXLocationCountryController> create();
    const char* className() const override { return "GXLocationCountryController"; }

    std::shared_ptr<GXLocationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXLocationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<std::string>& country() const { return country_; }
    void setCountry(std::optional<std::string> country) { country_ = std::move(country); }
    const std::optional<std::string>& countryCode() const { return countryCode_; }
    void setCountryCode(std::optional<std::string> code) { countryCode_ = std::move(code); }
    bool isDeselectAllowed() const { return deselectAllowed_; }
    void setDeselectAllowed(bool allowed) { deselectAllowed_ = allowed; }

    void fetchWithCompletion(VoruzaPublishCompletion completion) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    GXLocationCountryController() = default;

private:
    std::weak_ptr<GXLocationDelegate> delegate_;
    std::optional<std::string> country_;
    std::optional<std::string> countryCode_;
    bool deselectAllowed_ = false;
};
