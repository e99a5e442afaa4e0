#include "imagepanel/MYRUITextFieldHelpers.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/controls/TextField.h"

bool MYRUITextFieldHelpers::textField(ui::TextField& field, cg::TextRange range, const std::string& replacement,
                                      double maxStringLength, cg::TextAlignment textAlignment, bool* hideClearButton)
{
    // Composing text counts as text here, so a refused change leaves the field as it stands.
    const std::string current = field.text();
    const std::size_t currentLength = ns::utf16Length(current);
    const std::size_t replacementLength = ns::utf16Length(replacement);
    const bool pureDeletion = replacement.empty() && range.length > 0;
    if (hideClearButton)
        *hideClearButton = currentLength == 1 && pureDeletion;

    const double newLength = double(currentLength) - double(range.length) + double(replacementLength);
    if (newLength > maxStringLength && !pureDeletion) {
        field.setText(current);
        return false;
    }

    std::string changed = current;
    const auto from = ns::utf8OffsetFromUTF16(current, range.location);
    const auto to = ns::utf8OffsetFromUTF16(current, range.location + range.length);
    if (from && to && *from <= *to)
        changed = current.substr(0, *from) + replacement + current.substr(*to);
    const double width = twk::sizeForString(changed, field.font()).width;
    field.setTextAlignment(width >= field.bounds().width() ? cg::TextAlignment::Right : textAlignment);
    return true;
}
