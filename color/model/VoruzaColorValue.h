#pragma once

#include "color/model/VoruzaColorXMLElement.h"

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/graphics/BitmapContext.h"

#include <array>
#include <memory>
#include <string>

class VoruzaColorValue;
using VoruzaColorValuePtr = std::shared_ptr<const VoruzaColorValue>;

// RGB or HSB, told apart by identity with the two shared instances.
class VoruzaColorSpace : public ns::Coding {
public:
    using Ptr = std::shared_ptr<const VoruzaColorSpace>;
    static const Ptr& defaultRGB();
    static const Ptr& defaultHSB();
    // nil for a nil element or an unknown name.
    static Ptr fromXML(const VoruzaColorXMLElement* element);
    static Ptr fromDictionary(const ns::Dictionary* dictionary);

    VoruzaColorXMLElement::Ptr toXML() const;
    ns::DictionaryPtr toDictionary() const;
    // The value in this space.
    VoruzaColorValuePtr convert(const VoruzaColorValue& value) const;
    std::string name() const;

    // Archived under its class name; decoding gives back the shared instance.
    static void registerArchiveClass();
    std::string archiveClassName() const override { return "VoruzaColorSpace"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
};

// Three components tagged with a space. Made from single-precision floats.
class VoruzaColorValue : public ns::Coding {
public:
    // Clamped to 0..1.
    static VoruzaColorValuePtr colorWithRed(float red, float green, float blue);
    static VoruzaColorValuePtr colorWithHue(float hue, float saturation, float brightness);
    // Taken as given, unclamped.
    static VoruzaColorValuePtr initWithSpace(VoruzaColorSpace::Ptr space, const float components[3]);
    // Raw CMYK or LAB (0..1) to an RGB value through a colour.
    static VoruzaColorValuePtr convertToRGBWithC(double c, double m, double y, double k);
    static VoruzaColorValuePtr convertToRGBWithL(double l, double a, double b);

    // nil for anything that does not read as a value.
    static VoruzaColorValuePtr fromXML(const VoruzaColorXMLElement* element);
    static VoruzaColorValuePtr fromDictionary(const ns::Dictionary* dictionary);
    VoruzaColorXMLElement::Ptr toXML() const;
    ns::DictionaryPtr toDictionary() const;

    const VoruzaColorSpace::Ptr& colorSpace() const { return space_; }
    const double* components() const { return components_.data(); }
    cg::Color asUIColorWithOpacity(float opacity) const;
    std::string description() const;

    static void registerArchiveClass();
    std::string archiveClassName() const override { return "VoruzaColorValue"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;

private:
    VoruzaColorSpace::Ptr space_;
    std::array<double, 3> components_{};
};

// Single-precision RGB and HSV conversions, all values 0..1.
struct VoruzaColorCGColorHelper {
    static void RGBToHSVWithr(float r, float g, float b, float* h, float* s, float* v);
    static void HSVToRGBWithh(float h, float s, float v, float* r, float* g, float* b);
};
