/*
 * Declares a list that gets its country and current state through setters, fetches and draws its
 * rows through overrides of the indexed table base, and hands a choice to a GXLocationDelegate.
 * The state is both input and output: it decides which row is checked, and a tap replaces it.
 */
#pragma once

#include "publish/kit/lists/GXIndexedNetworkTableController.h"
#include "publish/profile/GXLocationDelegate.h"

#include <memory>
#include <optional>
#include <string>

// The states or provinces of one country, indexed by letter, the current one checked; a choice pops back.
class GXLocationStateController : public GXIndexedNetworkTableController {
public:
    static std::shared_ptr<GXLocationStateController> create();
    const char* className() const override { return "GXLocationStateController"; }

    std::shared_ptr<GXLocationDelegate> delegate() const { return delegate_.lock(); }
    // Kept weakly, so the list does not keep its delegate alive; delegate() gives null once that
    // is gone, and callers must test for it.
    void setDelegate(std::weak_ptr<GXLocationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<std::string>& countryCode() const { return countryCode_; }
    void setCountryCode(std::optional<std::string> code) { countryCode_ = std::move(code); }
    const std::optional<std::string>& state() const { return state_; }
    void setState(std::optional<std::string> state) { state_ = std::move(state); }
    const std::optional<std::string>& stateCode() const { return stateCode_; }
    void setStateCode(std::optional<std::string> code) { stateCode_ = std::move(code); }

    void fetchWithCompletion(VoruzaPublishCompletion completion) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    // The constructor is protected, so outside code goes through create(); the friendship lets
    // ui::ViewController construct the object.
    friend class ui::ViewController;
    GXLocationStateController() = default;

private:
    std::weak_ptr<GXLocationDelegate> delegate_;
    std::optional<std::string> countryCode_;
    std::optional<std::string> state_;
    std::optional<std::string> stateCode_;
};
