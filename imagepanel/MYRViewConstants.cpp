#include "imagepanel/MYRViewConstants.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <mutex>

namespace {

// A face that is not installed is said once; the system font stands in so text still shows.
cg::Font namedFont(const char* name, double size, bool bold)
{
    twk::loadVoruzaCustomFonts();
    if (auto font = cg::Font::fontWithName(name, size))
        return *font;
    static std::once_flag said;
    std::call_once(
        said, [name] { ns::logError(std::string("The font ") + name + " is not installed; using the system font"); });
    return bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size);
}

} // namespace

cg::Rect MYRViewConstants::appFrame()
{
    const cg::Rect bounds = ui::Screen::mainScreen()->bounds();
    const double longer = std::max(bounds.width(), bounds.height());
    const double shorter = std::min(bounds.width(), bounds.height());
    switch (ns::Device::userInterfaceIdiom()) {
    case ns::Device::Idiom::Pad:
        return {bounds.origin.x, bounds.origin.y, longer, shorter};
    case ns::Device::Idiom::Phone:
        return {bounds.origin.x, bounds.origin.y, shorter, longer};
    default:
        return bounds;
    }
}

cg::Font MYRViewConstants::uiNormalFontWithSize(double size)
{
    return namedFont("VoruzaClean-Regular", size, false);
}

cg::Font MYRViewConstants::uiBoldFontWithSize(double size)
{
    return namedFont("VoruzaClean-Bold", size, true);
}

cg::Font MYRViewConstants::uiLightFontWithSize(double size)
{
    return namedFont("VoruzaClean-Light", size, false);
}

cg::Color MYRViewConstants::panelBorderColor()
{
    return twk::UIColorWithHexGray(0, 0.05);
}

cg::Color MYRViewConstants::headerFooterColor()
{
    return {0.9412, 0.9412, 0.9412, 0.9};
}

cg::Color MYRViewConstants::dividerColor()
{
    return twk::UIColorWithHexGray(0x33, 0.1);
}

cg::Color MYRViewConstants::translucentBackgroundColor()
{
    return {0, 0, 0, 1};
}

double MYRViewConstants::onePixel()
{
    return 1.0 / ui::Screen::mainScreen()->scale();
}

cg::Color MYRViewConstants::gridSelectedCellBackgroundColor()
{
    const double white = 0.9450980424880981;
    return {white, white, white, 1};
}
