#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"

#include <functional>
#include <memory>
#include <string>

namespace cg {
class AttributedString;
}

namespace ui {
class View;
class ViewController;
} // namespace ui

// The kit's small geometry, colour, view, device and text helpers, all for the main thread.
namespace twk {

cg::Point CGPinPointInRect(const cg::Point& point, const cg::Rect& rect);
cg::Point CGSubtractPoint(const cg::Point& a, const cg::Point& b);
cg::Point CGAddPoint(const cg::Point& a, const cg::Point& b);
cg::Point CGScalePoint(const cg::Point& point, double sx, double sy);
cg::Point CGInterpolatePoints(const cg::Point& a, const cg::Point& b, double t);
double CGVectorLength(const cg::Point& vector);
double CGDistanceBetweenPoints(const cg::Point& a, const cg::Point& b);
cg::Rect CGScaleRect(const cg::Rect& rect, double sx, double sy);
double CGAffineTransformGetScale(const cg::AffineTransform& t);
double CGAffineTransformGetRotation(const cg::AffineTransform& t);
// The translation is not applied.
cg::Point CGVectorApplyAffineTransform(const cg::Point& vector, const cg::AffineTransform& t);

// 0xRRGGBB; higher bits are ignored.
cg::Color UIColorWithHex(unsigned hex, double alpha);
cg::Color UIColorWithHexGray(unsigned level, double alpha);
// Brightness times (1 - amount), hue, saturation and alpha kept.
cg::Color UIColorDarkerColor(const cg::Color& color, double amount);

// Masks the view's layer to its bounds with the given corners (ui::RectCorner bits) rounded.
void UIViewApplyRoundedCornerMask(ui::View& view, unsigned corners, double radius);
void UIViewApplyRoundedCornersMaskWithBorder(ui::View& view, double radius, const cg::Color& color, double width);
// The end of the chain of presented controllers, stopping before one presented as a popover.
std::shared_ptr<ui::ViewController> getTopMostPresentedViewController(const std::shared_ptr<ui::ViewController>& vc);
// From the key window's root controller, through presented controllers and navigation controllers' tops.
std::shared_ptr<ui::ViewController> UIViewTopMostViewController();

bool UIDeviceCurrentDeviceIsPhone();
bool UIDeviceCurrentDeviceIsLargePhone();
bool UIDeviceCurrentDeviceIsPad();
double UIScreenMainScreenScale();
bool UIScreenMainScreenHasRetinaDisplay();
bool CurrentOSVersionIs8_0OrLater();

// Sizes rounded up to whole points.
cg::Size sizeForString(const std::string& text, const cg::Font& font);
// The text laid out with its attributes within the maximum width (the style form is one run).
cg::Size sizeForAttributedString(const cg::AttributedString& text, cg::Size maximumSize);
cg::Size sizeForAttributedString(const std::string& text, const cg::TextStyle& attributes, cg::Size maximumSize);
// Registers the three bundled faces once per installed font loader, through the common interface's loader.
void loadVoruzaCustomFonts();

// The common interface's loadCustomFont:, which that kit fills in; until then fonts load nowhere. A newly
// installed loader has not seen the faces, so the next load registers them with it.
void setCustomFontLoader(std::function<void(const std::string& fontName)> loader);

} // namespace twk

// The common interface's resources: one font file registered with the process by name, through the loader
// installed with twk::setCustomFontLoader. A failed registration is dropped; the font is then not available.
class VoruzaCommonResources {
public:
    static void loadCustomFont(const std::string& fontName);
};
