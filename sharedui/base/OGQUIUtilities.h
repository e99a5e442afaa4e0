#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace cg {
class AttributedString;
}

namespace ui {
class View;
class ViewController;
} // namespace ui

// The shared interface library's small helpers, all for the main thread.

// Registers the library's three faces once.
void OGQLoadVoruzaCustomFonts();

// Sizes rounded up to whole points: one line; wrapped within the size with the last visible line truncated;
// an attributed text wrapped within the size.
cg::Size OGQSizeForString(const std::string& text, const cg::Font& font);
cg::Size OGQSizeForMultilineString(const std::string& text, cg::Size boundingSize, const cg::Font& font);
cg::Size OGQSizeForAttributedString(const cg::AttributedString& text, cg::Size boundingSize);

cg::Point OGQCGSubtractPoint(const cg::Point& a, const cg::Point& b);
cg::Point OGQCGScalePoint(const cg::Point& point, double sx, double sy);

// A device that cannot say its idiom counts as a phone.
bool OGQUIDeviceCurrentDeviceIsPhone();
bool OGQUIDeviceCurrentDeviceIsPad();
// A phone whose screen's longer side is exactly 480 points.
bool OGQUIDeviceCurrentDeviceIsShortPhone();
// A phone whose screen's longer side is more than 568 points.
bool OGQUIDeviceCurrentDeviceIsLargePhone();
// The status bar's orientation is portrait, either way up.
bool OGQUIDeviceIsPortraitOrientation();
double OGQUIScreenMainScreenScale();
// Scale exactly 2.
bool OGQUIScreenMainScreenHasRetinaDisplay();
bool OGQCurrentOSVersionIs8_0OrLater();

cg::Color OGQUIColorWithHexGray(unsigned level, double alpha);
// 0xRRGGBB.
cg::Color OGQUIColorWithHex(unsigned hex, double alpha);
// Brightness times (1 - amount), the rest kept.
cg::Color OGQUIColorDarkerColor(const cg::Color& color, double amount);

// Masks the view's layer to its bounds now, with the given corners (ui::RectCorner bits) rounded.
void OGQUIViewApplyRoundedCornerMask(ui::View& view, unsigned corners, double radius);
// The end of the chain of controllers presented from this one, stopping before one shown as a popover.
std::shared_ptr<ui::ViewController>
OGQGetTopMostPresentedViewController(const std::shared_ptr<ui::ViewController>& controller);
// From the key window's root controller, through presented controllers and navigation controllers' tops.
std::shared_ptr<ui::ViewController> OGQUIViewTopMostViewController();

// The image drawn at the size (whole points), scale 1.
cg::Image OGQUIImageCreateResizedImage(const cg::Image& image, cg::Size size);
// The image scaled, up or down, to fit the size with its aspect ratio.
cg::Image OGQUIImageFitImage(const cg::Image& image, cg::Size size);
// An opaque bitmap at the screen's scale: one full-height stripe per colour, left to right.
cg::Image OGQUIImageCreateColorPalette(cg::Size size, const std::vector<cg::Color>& colors);
