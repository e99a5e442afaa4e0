#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"

#include <string>

namespace ui {
class TextField;
}

// The one rule by which the library's text fields keep to a length and keep the end of a long text in view.
class OGQUITextFieldHelpers {
public:
    // A text field delegate's should-change answer for replacing `range` by `replacement`. Lengths are UTF-16
    // units. Deleting is always allowed; a refused change leaves the field's text as it was, also while an input
    // method is composing. `hideClearButton`, when given, says whether the change deletes the last character.
    [[nodiscard]] static bool textFieldShouldChangeCharactersInRange(ui::TextField& textField, cg::TextRange range,
                                                                     const std::string& replacement,
                                                                     double maxStringLength,
                                                                     cg::TextAlignment textAlignment,
                                                                     bool* hideClearButton = nullptr);
};
