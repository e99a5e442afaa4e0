#include "color/model/VoruzaColorValue.h"

#include "color/model/HSVSextant.h"
#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorXMLDocumentParser.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Scanner.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const char* kRGBName = "RGB";
const char* kHSBName = "HSB";

VoruzaColorSpace::Ptr spaceNamed(const std::string& text)
{
    if (text == kRGBName) {
        return VoruzaColorSpace::defaultRGB();
    }
    if (text == kHSBName) {
        return VoruzaColorSpace::defaultHSB();
    }
    return nullptr;
}

float clampUnit(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// A damaged archive, dictionary or document can carry NaN or an overflow; no colour has such a component.
bool allFinite(const float components[3])
{
    return std::isfinite(components[0]) && std::isfinite(components[1]) && std::isfinite(components[2]);
}

std::string trimmed(const std::string& text)
{
    static constexpr const char* kSpace = " \t\n\r\v\f";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

} // namespace

// The space

const VoruzaColorSpace::Ptr& VoruzaColorSpace::defaultRGB()
{
    static const Ptr space = std::make_shared<VoruzaColorSpace>();
    return space;
}

const VoruzaColorSpace::Ptr& VoruzaColorSpace::defaultHSB()
{
    static const Ptr space = std::make_shared<VoruzaColorSpace>();
    return space;
}

VoruzaColorSpace::Ptr VoruzaColorSpace::fromXML(const VoruzaColorXMLElement* element)
{
    if (!element) {
        return nullptr;
    }
    return spaceNamed(element->trimmedContents());
}

VoruzaColorSpace::Ptr VoruzaColorSpace::fromDictionary(const ns::Dictionary* dictionary)
{
    if (!dictionary) {
        return nullptr;
    }
    const std::string* name = dictionary->objectForKey("colorSpace").string();
    return name ? spaceNamed(trimmed(*name)) : nullptr;
}

std::string VoruzaColorSpace::name() const
{
    if (this == defaultRGB().get()) {
        return kRGBName;
    }
    if (this == defaultHSB().get()) {
        return kHSBName;
    }
    return "Unknown";
}

VoruzaColorXMLElement::Ptr VoruzaColorSpace::toXML() const
{
    return VoruzaColorXMLElement::xmlElementWithName("colorSpace", name());
}

ns::DictionaryPtr VoruzaColorSpace::toDictionary() const
{
    return ns::Dictionary::create({{"colorSpace", name()}});
}

VoruzaColorValuePtr VoruzaColorSpace::convert(const VoruzaColorValue& value) const
{
    const double* c = value.components();
    const bool toHSB = this == defaultHSB().get();
    if (value.colorSpace().get() == this) {
        return toHSB ? VoruzaColorValue::colorWithHue(float(c[0]), float(c[1]), float(c[2]))
                     : VoruzaColorValue::colorWithRed(float(c[0]), float(c[1]), float(c[2]));
    }
    float a = 0, b = 0, d = 0;
    if (toHSB) {
        VoruzaColorCGColorHelper::RGBToHSVWithr(float(c[0]), float(c[1]), float(c[2]), &a, &b, &d);
        return VoruzaColorValue::colorWithHue(a, b, d);
    }
    VoruzaColorCGColorHelper::HSVToRGBWithh(float(c[0]), float(c[1]), float(c[2]), &a, &b, &d);
    return VoruzaColorValue::colorWithRed(a, b, d);
}

void VoruzaColorSpace::registerArchiveClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ns::KeyedUnarchiver::registerClass("VoruzaColorSpace", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
            // Only the two shared instances exist: HSB by name, RGB for everything else.
            auto name = coder.decodeString("name");
            return name && *name == kHSBName ? defaultHSB() : defaultRGB();
        });
    });
}

void VoruzaColorSpace::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    std::string text = name();
    if (text != "Unknown") {
        coder.encodeObject(ns::Value(text), "name");
    }
}

std::shared_ptr<const ns::Coding> VoruzaColorSpace::copyObject() const
{
    // Told apart by identity, so a copy is the instance itself.
    if (this == defaultHSB().get()) {
        return defaultHSB();
    }
    return defaultRGB();
}

// The value

VoruzaColorValuePtr VoruzaColorValue::colorWithRed(float red, float green, float blue)
{
    auto value = std::make_shared<VoruzaColorValue>();
    value->space_ = VoruzaColorSpace::defaultRGB();
    value->components_ = {clampUnit(red), clampUnit(green), clampUnit(blue)};
    return value;
}

VoruzaColorValuePtr VoruzaColorValue::colorWithHue(float hue, float saturation, float brightness)
{
    auto value = std::make_shared<VoruzaColorValue>();
    value->space_ = VoruzaColorSpace::defaultHSB();
    value->components_ = {clampUnit(hue), clampUnit(saturation), clampUnit(brightness)};
    return value;
}

VoruzaColorValuePtr VoruzaColorValue::initWithSpace(VoruzaColorSpace::Ptr space, const float components[3])
{
    auto value = std::make_shared<VoruzaColorValue>();
    value->space_ = std::move(space);
    value->components_ = {components[0], components[1], components[2]};
    return value;
}

VoruzaColorValuePtr VoruzaColorValue::convertToRGBWithC(double c, double m, double y, double k)
{
    auto color = VoruzaColor::create();
    color->setRawC(c, m, y, k);
    const auto& rgb = color->rgb();
    return colorWithRed(float(rgb->rawR()), float(rgb->rawG()), float(rgb->rawB()));
}

VoruzaColorValuePtr VoruzaColorValue::convertToRGBWithL(double l, double a, double b)
{
    auto color = VoruzaColor::create();
    color->setRawL(l, a, b);
    const auto& rgb = color->rgb();
    return colorWithRed(float(rgb->rawR()), float(rgb->rawG()), float(rgb->rawB()));
}

VoruzaColorValuePtr VoruzaColorValue::fromXML(const VoruzaColorXMLElement* element)
{
    if (!element) {
        return nullptr;
    }
    auto spaceElement = element->elementWithName("colorSpace");
    auto componentsElement = element->elementWithName("components");
    if (!spaceElement || !componentsElement) {
        return nullptr;
    }
    auto space = VoruzaColorSpace::fromXML(spaceElement.get());
    if (!space) {
        return nullptr;
    }
    ns::Scanner scanner(componentsElement->contents());
    scanner.setCharactersToBeSkipped(VoruzaColorXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet());
    float components[3];
    for (float& component : components) {
        if (!scanner.scanFloat(&component)) {
            return nullptr;
        }
    }
    if (!scanner.isAtEnd() || !allFinite(components)) {
        return nullptr;
    }
    return initWithSpace(std::move(space), components);
}

VoruzaColorValuePtr VoruzaColorValue::fromDictionary(const ns::Dictionary* dictionary)
{
    if (!dictionary) {
        return nullptr;
    }
    static const char* kKeys[3] = {"component1", "component2", "component3"};
    float components[3];
    for (int i = 0; i < 3; ++i) {
        if (!dictionary->containsKey(kKeys[i])) {
            return nullptr;
        }
        components[i] = float(dictionary->objectForKey(kKeys[i]).doubleValue());
    }
    if (!allFinite(components)) {
        return nullptr;
    }
    auto space = VoruzaColorSpace::fromDictionary(dictionary->objectForKey("cSpace").dictionary().get());
    if (!space) {
        return nullptr;
    }
    return initWithSpace(std::move(space), components);
}

VoruzaColorXMLElement::Ptr VoruzaColorValue::toXML() const
{
    auto element = VoruzaColorXMLElement::xmlElementWithName("colorValue");
    element->addChild(space_ ? space_->toXML() : VoruzaColorXMLElement::xmlElementWithName("colorSpace", "Unknown"));
    element->addChild(VoruzaColorXMLElement::xmlElementWithName(
        "components", ns::format("%f,%f,%f", {components_[0], components_[1], components_[2]})));
    return element;
}

ns::DictionaryPtr VoruzaColorValue::toDictionary() const
{
    auto dictionary = ns::Dictionary::create();
    dictionary->setObject(float(components_[0]), "component1");
    dictionary->setObject(float(components_[1]), "component2");
    dictionary->setObject(float(components_[2]), "component3");
    dictionary->setObject(space_ ? space_->toDictionary() : ns::Dictionary::create({{"colorSpace", "Unknown"}}),
                          "cSpace");
    return dictionary;
}

cg::Color VoruzaColorValue::asUIColorWithOpacity(float opacity) const
{
    auto rgb = VoruzaColorSpace::defaultRGB()->convert(*this);
    const double* c = rgb->components();
    return cg::Color{c[0], c[1], c[2], opacity};
}

std::string VoruzaColorValue::description() const
{
    return ns::format("%@: %g %g %g", {ns::Value(space_ == VoruzaColorSpace::defaultRGB() ? kRGBName : kHSBName),
                                       components_[0], components_[1], components_[2]});
}

void VoruzaColorValue::registerArchiveClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        VoruzaColorSpace::registerArchiveClass();
        ns::KeyedUnarchiver::registerClass("VoruzaColorValue", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
            auto space = std::dynamic_pointer_cast<const VoruzaColorSpace>(coder.decodeCodingObject("colorSpace"));
            float components[3];
            static const char* kKeys[3] = {"0", "1", "2"};
            for (int i = 0; i < 3; ++i) {
                components[i] = float(coder.decodeDouble(kKeys[i]));
            }
            if (!allFinite(components)) {
                return nullptr;
            }
            return VoruzaColorValue::initWithSpace(std::move(space), components);
        });
    });
}

void VoruzaColorValue::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    if (space_) {
        coder.encodeObject(ns::Archivable(std::static_pointer_cast<const ns::Coding>(space_)), "colorSpace");
    }
    coder.encodeObject(ns::Value(float(components_[0])), "0");
    coder.encodeObject(ns::Value(float(components_[1])), "1");
    coder.encodeObject(ns::Value(float(components_[2])), "2");
}

std::shared_ptr<const ns::Coding> VoruzaColorValue::copyObject() const
{
    return std::make_shared<VoruzaColorValue>(*this);
}

// Helpers

void VoruzaColorCGColorHelper::RGBToHSVWithr(float r, float g, float b, float* h, float* s, float* v)
{
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    *v = max;
    *s = max == 0 ? 0 : (max - min) / max;
    const float d = *s == 0 ? 0.00001f : max - min;
    float hue;
    if (max == r) {
        hue = (g - b) / d;
    } else if (max == g) {
        hue = (b - r) / d + 2;
    } else {
        hue = (r - g) / d + 4;
    }
    hue /= 6;
    if (hue < 0) {
        hue += 1;
    }
    *h = hue;
}

void VoruzaColorCGColorHelper::HSVToRGBWithh(float h, float s, float v, float* r, float* g, float* b)
{
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    const float h6 = h == 1 ? 0 : h * 6;
    // A hue out of range (the unclamped constructor takes anything) falls outside every sextant.
    const int i = h6 >= 0 && h6 < 6 ? static_cast<int>(h6) : -1;
    const float f = h6 - float(i);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // Outside every sextant the outputs stay as they were.
    (void)hsvSextantToRGB(i, v, p, q, t, *r, *g, *b);
}
