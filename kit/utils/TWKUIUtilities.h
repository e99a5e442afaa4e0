#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace cg {
class AttributedString;
}
namespace ns {
class Bundle;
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
// From the controller, through presented controllers and navigation controllers' tops.
std::shared_ptr<ui::ViewController> topMostViewControllerFrom(const std::shared_ptr<ui::ViewController>& root);
// topMostViewControllerFrom the key window's root controller.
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

// What the common interface (ui/assets, above the kit) answers for VoruzaCommonResources; the application
// installs it at start-up. An empty member answers nothing.
struct VoruzaCommonResourcesFront {
    std::function<std::shared_ptr<ns::Bundle>()> sdkResourcesBundle;
    std::function<ns::DictionaryPtr()> sdkVersionDict;
    std::function<std::shared_ptr<ns::Bundle>()> frameworkBundle;
    std::function<void(const std::string& fontName)> loadCustomFont;
    std::function<std::optional<ns::Data>(const std::string& name)> certificateData;
};
void setCommonResources(VoruzaCommonResourcesFront front);

// The front's loadCustomFont alone; until one is installed fonts load nowhere. A newly installed loader has not
// seen the faces, so the next load registers them with it.
void setCustomFontLoader(std::function<void(const std::string& fontName)> loader);

} // namespace twk

// The common interface's resources as the kit reaches them, through the front installed with
// twk::setCommonResources. A failed font registration is dropped; the font is then not available.
class VoruzaCommonResources {
public:
    static std::shared_ptr<ns::Bundle> getSDKResourcesBundle();
    // nullptr without the version file.
    static ns::DictionaryPtr getSDKVersionDict();
    static std::shared_ptr<ns::Bundle> getFrameworkBundle();
    static void loadCustomFont(const std::string& fontName);
    // None without the certificate.
    static std::optional<ns::Data> getCertificateData(const std::string& name);
};
