#pragma once

#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"

#include <functional>
#include <optional>

namespace ui {
class Switch;
}

// A row with a switch at its right. Toggling tells the action the switch's new state; the row's `on` is what
// the menu last set.
class OGQSettingsMenuSwitchCell : public OGQSettingsMenuLabelCellBase {
public:
    using Action = std::function<void(bool on)>;

    static std::shared_ptr<OGQSettingsMenuSwitchCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuSwitchCell"; }
    static std::string identifier() { return "SettingsMenuToggleIdentifier"; }
    // The label row's height at the width left beside the switch.
    static double heightForText(const std::string& text, double width);

    bool on() const { return on_; }
    void setOn(bool on);
    const Action& action() const { return action_; }
    // An empty action does nothing.
    void setAction(Action action);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color);
    void cellToggled();
    void prepareForReuse() override;

    const std::shared_ptr<ui::Switch>& toggle() const { return switch_; }

protected:
    friend class ui::View;
    OGQSettingsMenuSwitchCell() = default;

private:
    std::shared_ptr<ui::Switch> switch_;
    bool on_ = false;
    Action action_ = [](bool) {};
    std::optional<ui::Color> accentColor_;
};
