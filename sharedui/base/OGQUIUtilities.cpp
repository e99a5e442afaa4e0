/*
 * Offers text measuring, geometry, device, colour, view and image helpers under the shared
 * library's own names. Most of them pass their arguments straight to the twk function of the same
 * purpose, so a change of behaviour there shows here too. Multi-line measuring, the short-phone
 * and orientation checks and the colour palette are worked out here. No state is kept between
 * calls, but the palette borrows the current image context while it draws.
 */
#include "sharedui/base/OGQUIUtilities.h"

#include "kit/utils/TWKImagePixelData.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>

void OGQLoadVoruzaCustomFonts()
{
    twk::loadVoruzaCustomFonts();
}

cg::Size OGQSizeForString(const std::string& text, const cg::Font& font)
{
    return twk::sizeForString(text, font);
}

cg::Size OGQSizeForMultilineString(const std::string& text, cg::Size boundingSize, const cg::Font& font)
{
    // The line-fragment option makes the text wrap within the bounding width and measures all its
    // lines rather than a single one. Text too tall for the bounding height is measured as cut off
    // at its last visible line.
    const cg::Size size = cg::AttributedString(text, {.font = font})
                              .boundingRectWithSize(boundingSize, cg::StringDrawingUsesLineFragmentOrigin |
                                                                      cg::StringDrawingTruncatesLastVisibleLine)
                              .size;
    // Rounded up so that a label given this size does not clip its text: 100.2 by 40.5 becomes 101
    // by 41.
    return {std::ceil(size.width), std::ceil(size.height)};
}

cg::Size OGQSizeForAttributedString(const cg::AttributedString& text, cg::Size boundingSize)
{
    return twk::sizeForAttributedString(text, boundingSize);
}

cg::Point OGQCGSubtractPoint(const cg::Point& a, const cg::Point& b)
{
    return twk::CGSubtractPoint(a, b);
}

cg::Point OGQCGScalePoint(const cg::Point& point, double sx, double sy)
{
    return twk::CGScalePoint(point, sx, sy);
}

bool OGQUIDeviceCurrentDeviceIsPhone()
{
    return twk::UIDeviceCurrentDeviceIsPhone();
}

bool OGQUIDeviceCurrentDeviceIsPad()
{
    return twk::UIDeviceCurrentDeviceIsPad();
}

bool OGQUIDeviceCurrentDeviceIsShortPhone()
{
    const cg::Rect bounds = ui::Screen::mainScreen()->bounds();
    // Comparing the longer side makes the answer independent of rotation: 320 by 480 and 480 by
    // 320 both match, while 320 by 568 does not.
    return OGQUIDeviceCurrentDeviceIsPhone() && std::max(bounds.width(), bounds.height()) == 480;
}

bool OGQUIDeviceCurrentDeviceIsLargePhone()
{
    return twk::UIDeviceCurrentDeviceIsLargePhone();
}

bool OGQUIDeviceIsPortraitOrientation()
{
    auto application = ui::Application::sharedApplicationIfMade();
    // Without an application object there is no orientation to read, so false does not prove
    // landscape.
    if (!application)
        return false;
    const ui::InterfaceOrientation orientation = application->statusBarOrientation();
    return orientation == ui::InterfaceOrientation::Portrait ||
           orientation == ui::InterfaceOrientation::PortraitUpsideDown;
}

double OGQUIScreenMainScreenScale()
{
    return twk::UIScreenMainScreenScale();
}

bool OGQUIScreenMainScreenHasRetinaDisplay()
{
    return twk::UIScreenMainScreenHasRetinaDisplay();
}

bool OGQCurrentOSVersionIs8_0OrLater()
{
    // The version query exists from system 8 on; here the device's version setting answers it.
    return ns::Device::isOperatingSystemAtLeastVersion("8.0");
}

cg::Color OGQUIColorWithHexGray(unsigned level, double alpha)
{
    return twk::UIColorWithHexGray(level, alpha);
}

cg::Color OGQUIColorWithHex(unsigned hex, double alpha)
{
    return twk::UIColorWithHex(hex, alpha);
}

// Every colour here is RGB, so it can always be read as hue, saturation and brightness.
cg::Color OGQUIColorDarkerColor(const cg::Color& color, double amount)
{
    return twk::UIColorDarkerColor(color, amount);
}

void OGQUIViewApplyRoundedCornerMask(ui::View& view, unsigned corners, double radius)
{
    twk::UIViewApplyRoundedCornerMask(view, corners, radius);
}

std::shared_ptr<ui::ViewController>
OGQGetTopMostPresentedViewController(const std::shared_ptr<ui::ViewController>& controller)
{
    return twk::getTopMostPresentedViewController(controller);
}

std::shared_ptr<ui::ViewController> OGQUIViewTopMostViewController()
{
    return twk::UIViewTopMostViewController();
}

cg::Image OGQUIImageCreateResizedImage(const cg::Image& image, cg::Size size)
{
    return twk::UIImageCreateResizedImage(image, size);
}

cg::Image OGQUIImageFitImage(const cg::Image& image, cg::Size size)
{
    return twk::UIImageFitImage(image, size);
}

// Paints the colours as vertical stripes of equal width, from left to right in the order of the
// list, each as tall as the image.
cg::Image OGQUIImageCreateColorPalette(cg::Size size, const std::vector<cg::Color>& colors)
{
    // Asks for an opaque bitmap; a scale of 0 stands for the main screen's own scale.
    ui::graphicsBeginImageContextWithOptions(size, true, 0);
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    // Keeps an empty list from dividing by zero; the image then comes back with nothing painted on
    // it.
    if (!colors.empty()) {
        // A width of 90 and three colours give stripes of 30 at x 0, 30 and 60. The division is
        // not rounded, so a width of 100 gives stripes of about 33.33 and leaves no strip
        // unpainted at the right.
        const double stripe = size.width / double(colors.size());
        for (std::size_t i = 0; i < colors.size(); ++i) {
            context->setFillColor(colors[i]);
            context->fillRect({stripe * double(i), 0, stripe, size.height});
        }
    }
    // The image has to be taken while the context is still current. Ending the context balances
    // the begin above; otherwise later drawing would go into this bitmap.
    cg::Image palette = ui::graphicsGetImageFromCurrentImageContext();
    ui::graphicsEndImageContext();
    return palette;
}
