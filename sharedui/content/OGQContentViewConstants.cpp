/*
 * Supplies the content browser's measures, colours and page-count texts as static functions
 * without stored layout state. Sizes are picked by device kind on each call, while the two text
 * formats are resolved once and then reused. The edit-mode covers are computed from the horizontal
 * browser's section inset and item size, so changing either moves the covers too.
 */
#include "sharedui/content/OGQContentViewConstants.h"

#include "platform/foundation/text/Format.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

namespace {

// Built-in formats given to the formatter beside the localized ones; their placeholder must suit
// the same single count.
const char kOnePageDefault[] = "%@ Drawing";
const char kMultiplePagesDefault[] = "%@ Drawings";

} // namespace

cg::Rect OGQContentViewConstants::fullScreenFrame()
{
    return OGQViewConstants::appFrame();
}

cg::Color OGQContentViewConstants::dividerColor()
{
    return OGQUIColorWithHexGray(51, 0.1);
}

double OGQContentViewConstants::toolTipWidth()
{
    return OGQUIDeviceCurrentDeviceIsPhone() ? 160 : 245;
}

cg::Color OGQContentViewConstants::gridBackgroundColor()
{
    return OGQUIColorWithHex(0xD3D3D3, 1);
}

cg::Size OGQContentViewConstants::pageCollectionHeroCellSize()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? cg::Size{666, 500} : cg::Size{300, 225};
}

// On the pad this is half the hero cell each way, so two span its width. On the phone it is a
// quarter: 300 / 4 = 75, and 225 / 4 = 56.25 taken as 56.
cg::Size OGQContentViewConstants::pageCollectionSmallCellSize()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? cg::Size{333, 250} : cg::Size{75, 56};
}

cg::EdgeInsets OGQContentViewConstants::pageCollectionInset()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? cg::EdgeInsets{40, 0, 40, 0} : cg::EdgeInsets{20, 12, 12, 12};
}

// As wide as the hero cell on each device, 666 or 300, so the header lines up with it; keep the
// widths equal.
cg::Size OGQContentViewConstants::pageCollectionHeaderSize()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? cg::Size{666, 80} : cg::Size{300, 110};
}

cg::Rect OGQContentViewConstants::projectEditModeLeftCoverFrame()
{
    const double inset = horizontalViewControllerProjectSectionInset().left;
    return {0, 0, inset, OGQViewConstants::appFrame().height()};
}

// Starts where the centred project ends: 179 + 666 = 845. With a width of 179 it reaches 1024,
// leaving just the project uncovered.
cg::Rect OGQContentViewConstants::projectEditModeRightCoverFrame()
{
    const double inset = horizontalViewControllerProjectSectionInset().left;
    const double item = horizontalViewControllerProjectSectionItemSize().width;
    return {inset + item, 0, inset, OGQViewConstants::appFrame().height()};
}

const std::string& OGQContentViewConstants::onePageString()
{
    // A function-local static is initialised once, also against concurrent first calls.
    static const std::string text = OGQLocalizeZString("$$$/OGQContentViewConstants/PageCountLabel/Page=%@ Drawing");
    return text;
}

const std::string& OGQContentViewConstants::multiplePagesString()
{
    static const std::string text = OGQLocalizeZString("$$$/OGQContentViewConstants/PageCountLabel/Pages=%@ Drawings");
    return text;
}

// Only exactly one takes the singular format; zero takes the plural, as in "0 Drawings".
std::string OGQContentViewConstants::pageCountText(std::uint64_t count)
{
    const ns::Value number(count);
    return count == 1 ? ns::formatLocalized(onePageString(), kOnePageDefault, {number})
                      : ns::formatLocalized(multiplePagesString(), kMultiplePagesDefault, {number});
}
