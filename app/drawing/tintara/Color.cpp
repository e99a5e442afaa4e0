/*
 * Converts one colour between RGB, CMYK, HSV, L*a*b* and XYZ on demand and remembers which results
 * are current. A write to a component record clamps it and reports to the owning colour, which
 * then marks that form as its source and the others as stale. The getters return a current record
 * at once and otherwise convert, with RGB as the hub between HSV and the two CIE forms.
 * Conversions write through the same setters, so merely reading a form can make it the new source.
 */
#include "app/drawing/tintara/Color.h"

#include <algorithm>
#include <cmath>

namespace tintara {

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double fractionalPart(double v)
{
    return v - std::floor(v);
}

} // namespace

void RGBColor::setRawValue(double nr, double ng, double nb)
{
    // The test uses the input before clamping: 1.2 against a stored 1 counts as a change, stores 1
    // again and still notifies.
    if (nr == r && ng == g && nb == b)
        return;
    r = clamp01(nr), g = clamp01(ng), b = clamp01(nb);
    if (owner)
        owner->valueChanged(Color::kRGB);
}

// Takes the new owner directly, while the other forms' clones start with a null owner and notify
// nobody until operator= sets it.
std::unique_ptr<RGBColor> RGBColor::clone(Color* newOwner) const
{
    return std::make_unique<RGBColor>(RGBColor{r, g, b, newOwner});
}

void CMYKColor::setRawValue(double nc, double nm, double ny, double nk)
{
    if (nc == c && nm == m && ny == y && nk == k)
        return;
    c = clamp01(nc), m = clamp01(nm), y = clamp01(ny), k = clamp01(nk);
    if (owner)
        owner->valueChanged(Color::kCMYK);
}

std::unique_ptr<CMYKColor> CMYKColor::clone() const
{
    return std::make_unique<CMYKColor>(CMYKColor{c, m, y, k});
}

void HSVColor::setRawValue(double nh, double ns, double nv)
{
    // Stored hues are already wrapped: an input of -0.25 is kept as 0.75, and 1 as 0.
    if (nh == h && ns == s && nv == v)
        return;
    // The hue wraps into [0, 1) for any value above -1000.
    h = fractionalPart(nh + 1000), s = clamp01(ns), v = clamp01(nv);
    if (owner)
        owner->valueChanged(Color::kHSV);
}

std::unique_ptr<HSVColor> HSVColor::clone() const
{
    return std::make_unique<HSVColor>(HSVColor{h, s, v});
}

void LABColor::setRawValue(double nL, double na, double nb)
{
    if (nL == L && na == a && nb == b)
        return;
    L = clamp01(nL), a = clamp01(na), b = clamp01(nb);
    if (owner)
        owner->valueChanged(Color::kLAB);
}

std::unique_ptr<LABColor> LABColor::clone() const
{
    return std::make_unique<LABColor>(LABColor{L, a, b});
}

void XYZColor::setRawValue(double nX, double nY, double nZ)
{
    if (nX == X && nY == Y && nZ == Z)
        return;
    X = clamp01(nX), Y = clamp01(nY), Z = clamp01(nZ);
    if (owner)
        owner->valueChanged(Color::kXYZ);
}

std::unique_ptr<XYZColor> XYZColor::clone() const
{
    return std::make_unique<XYZColor>(XYZColor{X, Y, Z});
}

// A derived class's valueChanged is not reached from here, since virtual calls in a constructor
// stop at the class being built.
Color::Color(unsigned hex)
{
    set_hex(hex);
}

// The records start out null and assignment fills them. Declaring this copy also means Color has
// no implicit move, so std::move on a colour copies it and the owner pointers stay right.
Color::Color(const Color& other)
{
    *this = other;
}

// Clones each record instead of sharing it, because a record reports changes to one owner. Stale
// records are copied too; the copied flags tell which ones are current. References obtained
// earlier from this colour's getters may dangle afterwards, as the records are replaced.
Color& Color::operator=(const Color& other)
{
    if (this == &other)
        return *this;
    flags_ = other.flags_;
    source_ = other.source_;
    // A form this colour has and the other lacks stays, out of date.
    auto adopt = [this](auto& mine, const auto& theirs) {
        if (theirs) {
            mine = theirs->clone();
            mine->owner = this;
        }
    };
    if (other.rgb_)
        rgb_ = other.rgb_->clone(this);
    adopt(cmyk_, other.cmyk_);
    adopt(hsv_, other.hsv_);
    adopt(lab_, other.lab_);
    adopt(xyz_, other.xyz_);
    return *this;
}

Color::~Color() = default;

// Replaces the flags instead of adding to them, which is what makes the other forms stale. The
// conversions add their own bit afterwards.
void Color::valueChanged(int form)
{
    flags_ = form;
    source_ = form;
}

// Creates a black record on first use without marking it current, so callers must check flags_
// before trusting its numbers.
RGBColor& Color::rgbRecord()
{
    if (!rgb_)
        rgb_ = std::make_unique<RGBColor>(RGBColor{0, 0, 0, this});
    return *rgb_;
}

HSVColor& Color::hsvRecord()
{
    if (!hsv_)
        hsv_ = std::make_unique<HSVColor>(HSVColor{0, 0, 0, this});
    return *hsv_;
}

XYZColor& Color::xyzRecord()
{
    if (!xyz_)
        xyz_ = std::make_unique<XYZColor>(XYZColor{0, 0, 0, this});
    return *xyz_;
}

LABColor& Color::labRecord()
{
    if (!lab_)
        lab_ = std::make_unique<LABColor>(LABColor{0, 0, 0, this});
    return *lab_;
}

void Color::set_hex(unsigned hex)
{
    // Bits above the lowest 24 are ignored. 0xFF8000 gives 1, 128/255 or about 0.502, and 0.
    rgbRecord().setRawValue(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0);
}

void Color::setHSVValue(double hue, double saturation, double value)
{
    // A hue of 360 becomes 1 and is then wrapped to 0 by the record.
    hsvRecord().setRawValue(hue / 360, saturation / 100, value / 100);
}

void Color::setHSVRawValue(double h, double s, double v)
{
    hsvRecord().setRawValue(h, s, v);
}

RGBColor& Color::rgb()
{
    if (!(flags_ & kRGB))
        updateRGB();
    return rgbRecord();
}

void Color::updateRGB()
{
    // Makes sure the record exists, since the conversions below use rgb_ directly.
    rgbRecord();
    switch (source_) {
    case kCMYK:
        rgbFromCMYK();
        break;
    case kHSV:
        rgbFromHSV();
        break;
    case kLAB:
        rgbFromLAB();
        break;
    case kXYZ:
        rgbFromXYZ();
        break;
    // Reached with source_ 0 by a colour made from hex 0: its zeros equal the new record's, so
    // nothing was reported, and the black record is already right.
    default:
        break;
    }
    // Needed when the result equals the old record: the setter then returns early and sets no
    // flag. In that case the source form stays current as well.
    flags_ |= kRGB;
}

void Color::rgbFromCMYK()
{
    const CMYKColor& c = *cmyk_;
    // Black ink darkens all three channels: cyan 1 with black 0.5 and no other ink gives (0, 0.5,
    // 0.5).
    rgb_->setRawValue(1 - (c.k + (1 - c.k) * c.c), 1 - (c.k + (1 - c.k) * c.m), 1 - (c.k + (1 - c.k) * c.y));
}

void Color::rgbFromHSV()
{
    const HSVColor& hsv = hsvRecord();
    // Six sectors of the hue circle. For h 0.25, s 0.5, v 0.8: h6 is 1.5, so i is 1 and f 0.5, p
    // is 0.4, q 0.6, and case 1 gives (0.6, 0.8, 0.4).
    double h6 = fractionalPart(hsv.h + 1000) * 6;
    int i = int(h6);
    double f = h6 - i, V = hsv.v, S = hsv.s;
    double p = V * (1 - S), q = V * (1 - S * f), t = V * (1 - S * (1 - f));
    switch (i) {
    case 0:
        rgb_->setRawValue(V, t, p);
        break;
    case 1:
        rgb_->setRawValue(q, V, p);
        break;
    case 2:
        rgb_->setRawValue(p, V, t);
        break;
    case 3:
        rgb_->setRawValue(p, q, V);
        break;
    case 4:
        rgb_->setRawValue(t, p, V);
        break;
    case 5:
        rgb_->setRawValue(V, p, q);
        break;
    default:
        rgb_->setRawValue(0, 0, 0);
        break;
    }
}

void Color::rgbFromLAB()
{
    const LABColor& lab = labRecord();
    XYZColor& xyz = xyzRecord();
    // Undoes the scaling of the record first. L 1 with a and b at 128/255 gives 1 for fx, fy and
    // fz, and so the white (1, 1, 1).
    double fy = (100 * lab.L + 16) / 116, fx = fy + (255 * lab.a - 128) / 500, fz = fy - (255 * lab.b - 128) / 200;
    auto g = [](double t) { return t > 0.2069 ? t * t * t : (t - 0.1379) * 0.1284; };
    // Written straight into the record: not clamped, no notification.
    xyz.X = g(fx), xyz.Y = g(fy), xyz.Z = g(fz);
    rgbFromXYZ();
}

void Color::rgbFromXYZ()
{
    const XYZColor& xyz = xyzRecord();
    // The record is relative to white, so X and Z are scaled back before the matrix. Results
    // outside the RGB range are clamped by setRawValue.
    double X = 0.95047 * xyz.X, Y = xyz.Y, Z = 1.08883 * xyz.Z;
    double r = 3.24063 * X - 1.53721 * Y - 0.498629 * Z;
    double g = -0.968931 * X + 1.87576 * Y + 0.0415175 * Z;
    double b = 0.0557101 * X - 0.204021 * Y + 1.057 * Z;
    auto encode = [](double c) { return c > 0.0031308 ? 1.055 * std::pow(c, 0.4167) - 0.055 : 12.92 * c; };
    rgb_->setRawValue(encode(r), encode(g), encode(b));
}

HSVColor& Color::hsv()
{
    if (flags_ & kHSV)
        return hsvRecord();
    // Comes before the HSV work because it may convert and move the source to RGB.
    const RGBColor& c = rgb();
    HSVColor& hsv = hsvRecord();
    double R = c.r, G = c.g, B = c.b;
    double max = std::max({R, G, B}), min = std::min({R, G, B});
    double hue = hsv.h, saturation = hsv.s;
    if (max == 0) {
        // A black keeps its previous hue and saturation.
    } else {
        double delta = max - min;
        saturation = delta / max;
        // Avoids 0/0 for a grey. All channels are equal, so the hue becomes 0.
        if (saturation == 0)
            delta = 0.00001;
        // The hue can be negative here: (1, 0, 0.5) gives -0.5, then -1/12, which the setter wraps
        // to about 0.917.
        if (max == R)
            hue = (G - B) / delta;
        else if (max == G)
            hue = (B - R) / delta + 2;
        else if (max == B)
            hue = (R - G) / delta + 4;
        else
            hue = 0;
        hue /= 6;
    }
    hsv.setRawValue(hue, saturation, max);
    flags_ |= kHSV;
    return hsv;
}

void Color::updateXYZ()
{
    const RGBColor& c = rgb();
    XYZColor& xyz = xyzRecord();
    // Undoes the sRGB transfer curve, as the matrix below expects linear light.
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    double R = linear(c.r), G = linear(c.g), B = linear(c.b);
    // Dividing by the white makes RGB white about (1.00003, 1, 1.0002), which clamping brings to
    // exactly 1.
    xyz.setRawValue((0.4124 * R + 0.3576 * G + 0.1805 * B) * 100 / 95.047, 0.2126 * R + 0.7152 * G + 0.0722 * B,
                    (0.0193 * R + 0.1192 * G + 0.9505 * B) * 100 / 108.883);
    flags_ |= kXYZ;
}

LABColor& Color::lab()
{
    if (flags_ & kLAB)
        return labRecord();
    LABColor& lab = labRecord();
    // Storing XYZ and then L*a*b* each reset the flags, so after a changed result only kLAB is
    // current and the next rgb() converts back from it.
    if (!(flags_ & kXYZ))
        updateXYZ();
    const XYZColor& xyz = xyzRecord();
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 0.1379; };
    lab.setRawValue((116 * f(xyz.Y) - 16) / 100, (500 * (f(xyz.X) - f(xyz.Y)) + 128) / 255,
                    (200 * (f(xyz.Y) - f(xyz.Z)) + 128) / 255);
    flags_ |= kLAB;
    return lab;
}

ColorStyle ColorStyle::forStyle(int style)
{
    ColorStyle s;
    // Keeps the number as given, even one that falls to the default values.
    s.style = style;
    switch (style) {
    case 1:
        s.colorfulnessEnhancement = 0.88, s.shadowHighlightSuppression = 0.75;
        break;
    case 2:
        s.colorfulnessEnhancement = -0.8, s.shadowHighlightSuppression = -0.8;
        break;
    case 3:
        s.colorfulnessEnhancement = -0.8, s.shadowHighlightSuppression = 0.6;
        break;
    case 4:
        s.colorfulnessEnhancement = 0.6, s.shadowHighlightSuppression = -0.7;
        break;
    default:
        s.colorfulnessEnhancement = 0.5, s.shadowHighlightSuppression = 0;
        break;
    }
    return s;
}

} // namespace tintara
