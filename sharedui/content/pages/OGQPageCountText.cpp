/*
 * Formats the number first and then puts it into the singular or plural phrase.
 */
#include "sharedui/content/pages/OGQPageCountText.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "sharedui/content/OGQContentViewConstants.h"

std::string OGQGroupedPageCountText(std::uint64_t count)
{
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(ns::NumberFormatter::Style::Decimal);
    const std::string number = formatter.stringFromNumber(double(count));
    // Only 1 takes the one-page format, so a count of 0 uses the several-pages one.
    const std::string& format =
        count == 1 ? OGQContentViewConstants::onePageString() : OGQContentViewConstants::multiplePagesString();
    return ns::formatLocalized(format, count == 1 ? "%@ Drawing" : "%@ Drawings", {number});
}
