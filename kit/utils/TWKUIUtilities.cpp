#include "kit/utils/TWKUIUtilities.h"

#include "platform/ca/Layer.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/HSB.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <cmath>

namespace twk {

cg::Point CGPinPointInRect(const cg::Point& p, const cg::Rect& r)
{
    return {std::min(std::max(p.x, r.minX()), r.maxX()), std::min(std::max(p.y, r.minY()), r.maxY())};
}

cg::Point CGSubtractPoint(const cg::Point& a, const cg::Point& b)
{
    return {a.x - b.x, a.y - b.y};
}
cg::Point CGAddPoint(const cg::Point& a, const cg::Point& b)
{
    return {a.x + b.x, a.y + b.y};
}
cg::Point CGScalePoint(const cg::Point& p, double sx, double sy)
{
    return {p.x * sx, p.y * sy};
}

cg::Point CGInterpolatePoints(const cg::Point& a, const cg::Point& b, double t)
{
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y};
}

double CGVectorLength(const cg::Point& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
double CGDistanceBetweenPoints(const cg::Point& a, const cg::Point& b)
{
    return CGVectorLength(CGSubtractPoint(a, b));
}

cg::Rect CGScaleRect(const cg::Rect& r, double sx, double sy)
{
    return cg::Rect(r.origin.x * sx, r.origin.y * sy, r.size.width * sx, r.size.height * sy);
}

double CGAffineTransformGetScale(const cg::AffineTransform& t)
{
    return std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
}
double CGAffineTransformGetRotation(const cg::AffineTransform& t)
{
    return std::atan2(t.b, t.a);
}

cg::Point CGVectorApplyAffineTransform(const cg::Point& v, const cg::AffineTransform& t)
{
    return {v.x * t.a + v.y * t.c, v.x * t.b + v.y * t.d};
}

cg::Color UIColorWithHex(unsigned hex, double alpha)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

cg::Color UIColorWithHexGray(unsigned level, double alpha)
{
    double v = level / 255.0;
    return {v, v, v, alpha};
}

cg::Color UIColorDarkerColor(const cg::Color& color, double amount)
{
    cg::HSB hsb = cg::hsbFromColor(color);
    hsb.brightness *= 1 - amount;
    return cg::colorFromHSB(hsb);
}

void UIViewApplyRoundedCornerMask(ui::View& view, unsigned corners, double radius)
{
    cg::Rect bounds = view.bounds();
    auto path = ui::BezierPath::bezierPathWithRoundedRect(bounds, corners, {radius, radius});
    auto shape = ca::ShapeLayer::create();
    shape->setFrame(bounds);
    shape->setPath(path->path());
    view.layer()->setMask(shape);
    view.setOpaque(false);
}

void UIViewApplyRoundedCornersMaskWithBorder(ui::View& view, double radius, const cg::Color& color, double width)
{
    const auto& layer = view.layer();
    layer->setCornerRadius(radius);
    layer->setMasksToBounds(true);
    layer->setBorderWidth(width);
    layer->setBorderColor(color);
}

std::shared_ptr<ui::ViewController> getTopMostPresentedViewController(const std::shared_ptr<ui::ViewController>& vc)
{
    auto top = vc;
    while (top) {
        auto presented = top->presentedViewController();
        if (!presented || (CurrentOSVersionIs8_0OrLater() && presented->popoverPresentationController()))
            break;
        top = presented;
    }
    return top;
}

std::shared_ptr<ui::ViewController> UIViewTopMostViewController()
{
    auto application = ui::Application::sharedApplicationIfMade();
    auto window = application ? application->keyWindow() : nullptr;
    return topMostViewControllerFrom(window ? window->rootViewController() : nullptr);
}

std::shared_ptr<ui::ViewController> topMostViewControllerFrom(const std::shared_ptr<ui::ViewController>& root)
{
    auto current = root;
    while (current) {
        auto top = getTopMostPresentedViewController(current);
        auto* navigation = dynamic_cast<ui::NavigationController*>(top.get());
        auto next = navigation ? navigation->topViewController() : nullptr;
        if (!next || next.get() == navigation)
            return top;
        current = next;
    }
    return nullptr;
}

bool UIDeviceCurrentDeviceIsPhone()
{
    auto idiom = ns::Device::userInterfaceIdiom();
    return idiom == ns::Device::Idiom::Phone || idiom == ns::Device::Idiom::Unspecified;
}

bool UIDeviceCurrentDeviceIsLargePhone()
{
    cg::Rect b = ui::Screen::mainScreen()->bounds();
    return UIDeviceCurrentDeviceIsPhone() && std::max(b.width(), b.height()) > 568;
}

bool UIDeviceCurrentDeviceIsPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

double UIScreenMainScreenScale()
{
    auto screen = ui::Screen::mainScreen();
    return screen ? screen->scale() : 1.0;
}

bool UIScreenMainScreenHasRetinaDisplay()
{
    return UIScreenMainScreenScale() == 2.0;
}

// The process-information query exists here, so the answer is yes; no version is compared.
bool CurrentOSVersionIs8_0OrLater()
{
    return true;
}

cg::Size sizeForString(const std::string& text, const cg::Font& font)
{
    cg::Size size = cg::AttributedString(text, {.font = font}).size();
    return {std::ceil(size.width), std::ceil(size.height)};
}

cg::Size sizeForAttributedString(const cg::AttributedString& text, cg::Size maximumSize)
{
    cg::Size size = text.boundingRectWithSize(maximumSize, cg::StringDrawingUsesLineFragmentOrigin).size;
    return {std::ceil(size.width), std::ceil(size.height)};
}

cg::Size sizeForAttributedString(const std::string& text, const cg::TextStyle& attributes, cg::Size maximumSize)
{
    cg::ParagraphStyle paragraph;
    paragraph.alignment = attributes.alignment;
    return sizeForAttributedString(
        cg::AttributedString(
            text, {.font = attributes.font, .foregroundColor = attributes.color, .paragraphStyle = paragraph}),
        maximumSize);
}

namespace {

struct Fonts {
    VoruzaCommonResourcesFront front;
    bool loaded = false;
};

Fonts& fonts()
{
    static Fonts instance;
    return instance;
}

} // namespace

void loadVoruzaCustomFonts()
{
    if (fonts().loaded)
        return;
    for (const char* name : {"VoruzaClean-Light", "VoruzaClean-Regular", "VoruzaClean-Bold"})
        VoruzaCommonResources::loadCustomFont(name);
    fonts().loaded = true;
}

void setCommonResources(VoruzaCommonResourcesFront front)
{
    fonts().front = std::move(front);
    fonts().loaded = false;
}

void setCustomFontLoader(std::function<void(const std::string& fontName)> loader)
{
    fonts().front.loadCustomFont = std::move(loader);
    fonts().loaded = false;
}

} // namespace twk

std::shared_ptr<ns::Bundle> VoruzaCommonResources::getSDKResourcesBundle()
{
    const auto& answer = twk::fonts().front.sdkResourcesBundle;
    return answer ? answer() : nullptr;
}

ns::DictionaryPtr VoruzaCommonResources::getSDKVersionDict()
{
    const auto& answer = twk::fonts().front.sdkVersionDict;
    return answer ? answer() : nullptr;
}

std::shared_ptr<ns::Bundle> VoruzaCommonResources::getFrameworkBundle()
{
    const auto& answer = twk::fonts().front.frameworkBundle;
    return answer ? answer() : nullptr;
}

// With no loader installed the name stays unregistered and the stand-in faces answer it.
void VoruzaCommonResources::loadCustomFont(const std::string& fontName)
{
    if (const auto& loader = twk::fonts().front.loadCustomFont)
        loader(fontName);
}

std::optional<ns::Data> VoruzaCommonResources::getCertificateData(const std::string& name)
{
    const auto& answer = twk::fonts().front.certificateData;
    return answer ? answer(name) : std::nullopt;
}
