#pragma once

#include "platform/ui/containers/AlertController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class TextField;
}

// Ready-made alerts and the text-change callbacks of their fields.
class GXAlertUtilities {
public:
    using TextDidChangeHandler = std::function<void(ui::TextField&)>;
    GXAlertUtilities() = delete;

    // "OK" (default style, no handler), then a cancel action when a cancel title is given; choosing either
    // only dismisses.
    [[nodiscard]] static std::shared_ptr<ui::AlertController>
    okButtonAlertControllerWithTitle(const std::string& title, const std::string& message,
                                     ui::AlertControllerStyle preferredStyle);
    [[nodiscard]] static std::shared_ptr<ui::AlertController>
    okButtonAlertControllerWithTitle(const std::string& title, const std::string& message,
                                     const std::optional<std::string>& cancelButtonTitle,
                                     ui::AlertControllerStyle preferredStyle);

    // Adds a field to the alert whose edits call the handler with the field.
    static void addTextDidChangeCompletion(TextDidChangeHandler handler, ui::AlertController& alert);
    // The same, the configuration running on the new field first.
    static void addTextFieldWithConfigurationHandler(const std::function<void(ui::TextField&)>& configuration,
                                                     TextDidChangeHandler handler, ui::AlertController& alert);
    // What a registered field sends on each edit: its handler, if it has one, with the field.
    static void textFieldDidChange(ui::TextField& field);
    // Whether a field has a handler (the table forgets a field as it goes).
    [[nodiscard]] static bool hasHandlerForTextField(const ui::TextField& field);

private:
    static void registerTextField(ui::TextField& field, TextDidChangeHandler handler);
};
