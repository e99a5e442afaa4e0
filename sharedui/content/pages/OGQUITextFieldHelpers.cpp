#include "sharedui/content/pages/OGQUITextFieldHelpers.h"

#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/controls/TextField.h"

bool OGQUITextFieldHelpers::textFieldShouldChangeCharactersInRange(ui::TextField& textField, cg::TextRange range,
                                                                   const std::string& replacement,
                                                                   double maxStringLength,
                                                                   cg::TextAlignment textAlignment,
                                                                   bool* hideClearButton)
{
    const std::string& text = textField.text();
    const std::size_t textLength = ns::utf16Length(text);
    const std::size_t replacementLength = ns::utf16Length(replacement);
    const bool deletes = replacement.empty() && range.length > 0;
    if (hideClearButton)
        *hideClearButton = textLength == 1 && deletes;

    // While an input method composes, the field's text is not yet what the user means: it counts as empty.
    const bool composing = textField.markedTextRange().has_value();
    const std::size_t counted = composing ? 0 : textLength;
    const double n = double(counted) - double(range.length) + double(replacementLength);
    if (n > maxStringLength && !deletes) {
        // Assigning the empty counted text while composing would erase what was typed: then only the change
        // is refused.
        if (!composing)
            textField.setText(text);
        return false;
    }

    std::string changed = text;
    const auto from = ns::utf8OffsetFromUTF16(text, std::min(range.location, textLength));
    const auto to = ns::utf8OffsetFromUTF16(text, std::min(range.end(), textLength));
    if (from && to)
        changed.replace(*from, *to - *from, replacement);
    cg::TextAttributes attributes;
    attributes.font = textField.font();
    // Measured on one line: wrapped within the field's width a text never reaches that width, and the field
    // would never turn right-aligned.
    const cg::Size limit = textField.frame().size;
    const cg::Rect measured = cg::AttributedString(changed, attributes)
                                  .boundingRectWithSize({0, limit.height}, cg::StringDrawingUsesLineFragmentOrigin);
    textField.setTextAlignment(measured.width() >= limit.width ? cg::TextAlignment::Right : textAlignment);
    return true;
}
