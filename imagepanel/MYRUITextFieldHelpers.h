#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"

#include <string>

namespace ui {
class TextField;
}

// The length limit of a text field's delegate, called from its should-change question.
class MYRUITextFieldHelpers {
public:
    // Whether the change may go ahead (ranges and lengths in UTF-16 units). A change past the maximum that is
    // not a pure deletion is refused. An allowed change sets the alignment, turned right once the new text
    // fills the field so its end stays in view. The flag, when given, says whether the change empties the
    // field (its caller hides the clear button then).
    [[nodiscard]] static bool textField(ui::TextField& field, cg::TextRange range, const std::string& replacement,
                                        double maxStringLength, cg::TextAlignment textAlignment, bool* hideClearButton);
};
