/*
 * Works out the comment widgets' sizes and looks afresh at each call, from the device idiom, the
 * main screen and fixed font names, and keeps no state. The font getters differ only in the face
 * they pass to one shared lookup.
 */
#include "publish/comments/VoruzaPublishCommentsConstants.h"

#include "platform/foundation/Device.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/people/VoruzaPublishColors.h"

namespace {

// The fallback keeps the size but not the weight or slant asked for.
cg::Font namedFont(const char* name, double size)
{
    // The names are rows of the bundled fonts' table; the system face only if a build lacks that table.
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

} // namespace

double VoruzaPublishCommentsConstants::panelWidth()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    // Any idiom but these two gets the fixed width, so thumbnailWidth gives 330 there; a 375-point
    // phone screen gives 325.
    if (idiom != ns::Device::Idiom::Phone && idiom != ns::Device::Idiom::Unspecified)
        return 380;
    return ui::Screen::mainScreen()->bounds().size.width;
}

cg::Font VoruzaPublishViewConstants::uiNormalFontWithSize(double size)
{
    return namedFont("HelveticaNeue", size);
}

cg::Font VoruzaPublishViewConstants::uiBoldFontWithSize(double size)
{
    return namedFont("HelveticaNeue-Bold", size);
}

cg::Font VoruzaPublishViewConstants::uiMediumFontWithSize(double size)
{
    return namedFont("HelveticaNeue-Medium", size);
}

cg::Font VoruzaPublishViewConstants::uiLightFontWithSize(double size)
{
    return namedFont("HelveticaNeue-Light", size);
}

cg::Font VoruzaPublishViewConstants::uiItalicFontWithSize(double size)
{
    return namedFont("Georgia-Italic", size);
}

ui::Color VoruzaPublishViewConstants::dividerColor()
{
    return VoruzaPublishUIColorWithHex(0x333333, 0.1);
}

ui::Rect VoruzaPublishViewConstants::appFrameWithReferenceView(const ui::View& view)
{
    ui::Rect frame = ui::Screen::mainScreen()->bounds();
    const bool taller = frame.size.height > frame.size.width;
    const bool wider = frame.size.width > frame.size.height;
    // A portrait view over 1024 by 768 bounds gets 768 by 1024. Square bounds pass neither test
    // and stay as they are.
    if ((isLandscape(view) && taller) || (isPortrait(view) && wider))
        std::swap(frame.size.width, frame.size.height);
    return frame;
}
