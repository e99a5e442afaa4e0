#pragma once

#include <memory>

namespace tintara {

class Color;

// The five forms of a colour; each holds its components in [0, 1] and knows the colour that owns it.
struct RGBColor {
    double r = 0, g = 0, b = 0;
    Color* owner = nullptr;
    void setRawValue(double r, double g, double b);
    std::unique_ptr<RGBColor> clone(Color* newOwner) const;
};

struct CMYKColor {
    double c = 0, m = 0, y = 0, k = 0;
    Color* owner = nullptr;
    void setRawValue(double c, double m, double y, double k);
    std::unique_ptr<CMYKColor> clone() const;
};

// Hue as a fraction of a turn in [0, 1); saturation and value as fractions.
struct HSVColor {
    double h = 0, s = 0, v = 0;
    Color* owner = nullptr;
    void setRawValue(double h, double s, double v);
    std::unique_ptr<HSVColor> clone() const;
};

// CIE L*a*b* scaled into [0, 1]: L*/100, (a* + 128)/255, (b* + 128)/255.
struct LABColor {
    double L = 0, a = 0, b = 0;
    Color* owner = nullptr;
    void setRawValue(double L, double a, double b);
    std::unique_ptr<LABColor> clone() const;
};

// CIE XYZ relative to the D65 white, which is (1, 1, 1).
struct XYZColor {
    double X = 0, Y = 0, Z = 0;
    Color* owner = nullptr;
    void setRawValue(double X, double Y, double Z);
    std::unique_ptr<XYZColor> clone() const;
};

// One colour in five forms. It keeps each form it has computed and derives a stale one from the form set
// last; every change, the conversions included, makes the changed form the only current one.
class Color {
public:
    enum Form : int { kRGB = 1, kCMYK = 2, kHSV = 4, kLAB = 8, kXYZ = 16 };

    explicit Color(unsigned hex);
    Color(const Color& other);
    Color& operator=(const Color& other);
    virtual ~Color();

    // 0xRRGGBB.
    void set_hex(unsigned hex);
    RGBColor& rgb();
    HSVColor& hsv();
    LABColor& lab();
    // Degrees, percent, percent.
    void setHSVValue(double hue, double saturation, double value);
    void setHSVRawValue(double h, double s, double v);
    virtual void valueChanged(int form);

    int flags() const { return flags_; }
    int source() const { return source_; }

private:
    void updateRGB();
    void rgbFromCMYK();
    void rgbFromHSV();
    void rgbFromLAB();
    void rgbFromXYZ();
    void updateXYZ();
    RGBColor& rgbRecord();
    HSVColor& hsvRecord();
    XYZColor& xyzRecord();
    LABColor& labRecord();

    int flags_ = 0;
    int source_ = 0;
    std::unique_ptr<RGBColor> rgb_;
    std::unique_ptr<CMYKColor> cmyk_;
    std::unique_ptr<HSVColor> hsv_;
    std::unique_ptr<LABColor> lab_;
    std::unique_ptr<XYZColor> xyz_;
};

// The tuning values of one extraction style.
struct ColorStyle {
    double gHH = 1.0;
    double gSS = 0.23;
    double gBB = 0.04;
    double colorRepulsion = 2.5;
    double hardCoreInteractionRadius = 4.0;
    double saturationScaleFactor = 1.0;
    double colorfulnessEnhancement = 0.5;
    double shadowHighlightSuppression = 0;
    int style = 0;

    // Styles 1 to 4 choose their own enhancement and suppression; every other number is style 0's.
    static ColorStyle forStyle(int style);
};

} // namespace tintara
