/*
 * Holds one colour in up to five spaces and converts between them only when a space is asked for.
 * Each space has its own record, created on first use, and the colour keeps a mask of the spaces
 * that are current plus the space that was changed last. RGB is the hub: it is computed from the
 * last changed space, CMYK, HSV and XYZ are computed from RGB, and LAB is computed from XYZ.
 * Records store fractions, and a record with an owner reports a change to it, which marks the
 * other spaces as out of date.
 */
#include "color/model/VoruzaColor.h"

#include "color/model/HSVSextant.h"

#include "platform/foundation/text/Format.h"

#include <algorithm>
#include <cmath>

namespace {

// Used by the store methods, so an out-of-range component is pulled to the nearest end and not
// rejected.
double clampUnit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// fmod(h + 1000, 1); for a non-negative sum that is exactly its fractional part, which is cheaper.
double wrapHue(double h)
{
    // A hue of -0.25 becomes 999.75 and wraps to 0.75; a hue of 1 wraps to 0. The offset covers
    // negative hues down to -1000, below which fmod returns a value that is not positive.
    const double t = h + 1000.0;
    return t >= 0 ? t - std::floor(t) : std::fmod(t, 1.0);
}

// Rounds to the nearest whole number but sends an exact half down: 2.5 gives 2 and 2.6 gives 3.
double roundDisplay(double v)
{
    return std::floor(v + 0.499999);
}

// Linear sRGB, D65.
double linearise(double c)
{
    // The two branches meet at the threshold: 0.04045 / 12.92 is about 0.0031308, the limit used
    // by compand for the way back. Change the two limits together.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double compand(double c)
{
    // A negative input, which an XYZ colour outside the RGB range can produce, takes the linear
    // branch. That matters because pow of a negative base with a fractional exponent is NaN.
    return c > 0.0031308 ? 1.055 * std::pow(c, 0.4167) - 0.055 : 12.92 * c;
}

double labF(double t)
{
    // The cube root is too steep near zero, so small values use a straight line. The pieces join
    // at 0.008856, where both give about 0.2069, the limit tested in labFInverse.
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 0.1379;
}

double labFInverse(double f)
{
    return f > 0.2069 ? f * f * f : (f - 0.1379) * 0.1284;
}

} // namespace

// The link back is weak because the colour owns its records through shared pointers; a strong one
// would form a cycle and neither side would be freed.
void VoruzaColorSpaceRecord::setOwner(std::weak_ptr<VoruzaColor> owner)
{
    // Must run before the move below, which empties the parameter. The plain pointer does not keep
    // the colour alive, and it is null if the owner is empty or already gone.
    owner_ = owner.lock().get();
    color_ = std::move(owner);
}

// A record with no living owner skips the notification, which lets copy() fill a new record
// through the ordinary setter.
void VoruzaColorSpaceRecord::notifyOwner(int bit) const
{
    if (auto owner = color_.lock()) {
        owner->valueChanged(bit);
    }
}

// RGB

std::shared_ptr<VoruzaColorRGB> VoruzaColorRGB::initWithColor(std::weak_ptr<VoruzaColor> owner)
{
    auto record = std::make_shared<VoruzaColorRGB>();
    // Stored components lie in 0 to 1, so -1 makes the first store of any in-range colour count as
    // a change, black included. CMYK, HSV and LAB records start out of range for the same reason.
    record->rawR_ = record->rawG_ = record->rawB_ = -1;
    record->setOwner(std::move(owner));
    return record;
}

std::shared_ptr<VoruzaColorRGB> VoruzaColorRGB::copy() const
{
    auto record = std::make_shared<VoruzaColorRGB>();
    record->setRawR(rawR_, rawG_, rawB_);
    return record;
}

// Returns whether a change was taken. The incoming values are compared before clamping, so 1.5 is
// stored as 1 and passing 1.5 again still reports a change. The other store methods work the same
// way.
bool VoruzaColorRGB::store(double r, double g, double b)
{
    if (r == rawR_ && g == rawG_ && b == rawB_) {
        return false;
    }
    rawR_ = clampUnit(r);
    rawG_ = clampUnit(g);
    rawB_ = clampUnit(b);
    return true;
}

void VoruzaColorRGB::setRawR(double r, double g, double b)
{
    if (store(r, g, b)) {
        notifyOwner(kVoruzaColorSpaceRGB);
    }
}

unsigned long VoruzaColorRGB::displayR() const
{
    // An exact half goes down, so 127.5 shows as 127. The margin is finer than in roundDisplay.
    return static_cast<unsigned long>(std::floor(r() + 0.499999999999));
}

unsigned long VoruzaColorRGB::displayG() const
{
    return static_cast<unsigned long>(std::floor(g() + 0.499999999999));
}

unsigned long VoruzaColorRGB::displayB() const
{
    return static_cast<unsigned long>(std::floor(b() + 0.499999999999));
}

// CMYK

std::shared_ptr<VoruzaColorCMYK> VoruzaColorCMYK::initWithColor(std::weak_ptr<VoruzaColor> owner)
{
    auto record = std::make_shared<VoruzaColorCMYK>();
    record->rawC_ = record->rawM_ = record->rawY_ = record->rawK_ = -1;
    record->setOwner(std::move(owner));
    return record;
}

std::shared_ptr<VoruzaColorCMYK> VoruzaColorCMYK::copy() const
{
    auto record = std::make_shared<VoruzaColorCMYK>();
    record->setRawC(rawC_, rawM_, rawY_, rawK_);
    return record;
}

bool VoruzaColorCMYK::store(double c, double m, double y, double k)
{
    if (c == rawC_ && m == rawM_ && y == rawY_ && k == rawK_) {
        return false;
    }
    rawC_ = clampUnit(c);
    rawM_ = clampUnit(m);
    rawY_ = clampUnit(y);
    rawK_ = clampUnit(k);
    return true;
}

void VoruzaColorCMYK::setRawC(double c, double m, double y, double k)
{
    if (store(c, m, y, k)) {
        notifyOwner(kVoruzaColorSpaceCMYK);
    }
}

double VoruzaColorCMYK::displayC() const
{
    return roundDisplay(c());
}
double VoruzaColorCMYK::displayM() const
{
    return roundDisplay(m());
}
double VoruzaColorCMYK::displayY() const
{
    return roundDisplay(y());
}
double VoruzaColorCMYK::displayK() const
{
    return roundDisplay(k());
}

// HSV

std::shared_ptr<VoruzaColorHSV> VoruzaColorHSV::initWithColor(std::weak_ptr<VoruzaColor> owner)
{
    auto record = std::make_shared<VoruzaColorHSV>();
    record->rawH_ = record->rawS_ = record->rawV_ = -1;
    record->setOwner(std::move(owner));
    return record;
}

std::shared_ptr<VoruzaColorHSV> VoruzaColorHSV::copy() const
{
    auto record = std::make_shared<VoruzaColorHSV>();
    record->setRawH(rawH_, rawS_, rawV_);
    return record;
}

bool VoruzaColorHSV::store(double h, double s, double v)
{
    if (h == rawH_ && s == rawS_ && v == rawV_) {
        return false;
    }
    // Hue is circular and so wraps, while saturation and value are clamped: a hue of 1.25 is
    // stored as 0.25, a saturation of 1.25 as 1.
    rawH_ = wrapHue(h);
    rawS_ = clampUnit(s);
    rawV_ = clampUnit(v);
    return true;
}

void VoruzaColorHSV::setRawH(double h, double s, double v)
{
    if (store(h, s, v)) {
        notifyOwner(kVoruzaColorSpaceHSV);
    }
}

double VoruzaColorHSV::displayH() const
{
    return roundDisplay(h());
}
double VoruzaColorHSV::displayS() const
{
    return roundDisplay(s());
}
double VoruzaColorHSV::displayV() const
{
    return roundDisplay(v());
}

// LAB

std::shared_ptr<VoruzaColorLAB> VoruzaColorLAB::initWithColor(std::weak_ptr<VoruzaColor> owner)
{
    auto record = std::make_shared<VoruzaColorLAB>();
    record->rawL_ = -1;
    record->rawA_ = record->rawB_ = -129;
    record->setOwner(std::move(owner));
    return record;
}

std::shared_ptr<VoruzaColorLAB> VoruzaColorLAB::copy() const
{
    auto record = std::make_shared<VoruzaColorLAB>();
    record->setRawL(rawL_, rawA_, rawB_);
    return record;
}

bool VoruzaColorLAB::store(double l, double a, double b)
{
    if (l == rawL_ && a == rawA_ && b == rawB_) {
        return false;
    }
    rawL_ = clampUnit(l);
    rawA_ = clampUnit(a);
    rawB_ = clampUnit(b);
    return true;
}

void VoruzaColorLAB::setRawL(double l, double a, double b)
{
    if (store(l, a, b)) {
        notifyOwner(kVoruzaColorSpaceLAB);
    }
}

double VoruzaColorLAB::displayL() const
{
    return roundDisplay(l());
}
double VoruzaColorLAB::displayA() const
{
    // The a and b axes can be negative, and std::round treats both signs alike: 2.5 gives 3 and
    // -2.5 gives -3. roundDisplay would give 2 and -3.
    return std::round(a());
}
double VoruzaColorLAB::displayB() const
{
    return std::round(b());
}

// XYZ

std::shared_ptr<VoruzaColorXYZ> VoruzaColorXYZ::initWithColor(std::weak_ptr<VoruzaColor> owner)
{
    auto record = std::make_shared<VoruzaColorXYZ>();
    record->setOwner(std::move(owner));
    return record;
}

std::shared_ptr<VoruzaColorXYZ> VoruzaColorXYZ::copy() const
{
    auto record = std::make_shared<VoruzaColorXYZ>();
    record->setRawX(rawX_, rawY_, rawZ_);
    return record;
}

bool VoruzaColorXYZ::store(double x, double y, double z)
{
    if (x == rawX_ && y == rawY_ && z == rawZ_) {
        return false;
    }
    rawX_ = clampUnit(x);
    rawY_ = clampUnit(y);
    rawZ_ = clampUnit(z);
    return true;
}

void VoruzaColorXYZ::setRawX(double x, double y, double z)
{
    if (store(x, y, z)) {
        notifyOwner(kVoruzaColorSpaceXYZ);
    }
}

double VoruzaColorXYZ::displayX() const
{
    // Keeps three decimals, as the values are small fractions: 0.4567 becomes 457.199999 before
    // the floor and shows as 0.457.
    return std::floor(rawX_ * 1000 + 0.499999) / 1000;
}
double VoruzaColorXYZ::displayY() const
{
    return std::floor(rawY_ * 1000 + 0.499999) / 1000;
}
double VoruzaColorXYZ::displayZ() const
{
    return std::floor(rawZ_ * 1000 + 0.499999) / 1000;
}

// The colour

std::shared_ptr<VoruzaColor> VoruzaColor::initWithHex(unsigned long hex)
{
    auto color = std::make_shared<VoruzaColor>();
    color->set_hex(hex);
    return color;
}

std::shared_ptr<VoruzaColor> VoruzaColor::initWithColor(const cg::Color& source)
{
    auto color = std::make_shared<VoruzaColor>();
    // The alpha of the source is not taken over; uicolor() always gives back an opaque colour.
    color->setRawR(source.red, source.green, source.blue);
    return color;
}

// Records that do not exist yet stay absent and are created on demand in the copy too. The mask
// and the last changed space go along with them, so the copy knows which records are current and
// which one to convert from.
std::shared_ptr<VoruzaColor> VoruzaColor::copy() const
{
    auto color = create();
    color->rgb_ = rgb_ ? rgb_->copy() : nullptr;
    color->cmyk_ = cmyk_ ? cmyk_->copy() : nullptr;
    color->hsv_ = hsv_ ? hsv_->copy() : nullptr;
    color->lab_ = lab_ ? lab_->copy() : nullptr;
    color->xyz_ = xyz_ ? xyz_->copy() : nullptr;
    color->validSpaces_ = validSpaces_;
    color->lastChanged_ = lastChanged_;
    return color;
}

unsigned long VoruzaColor::hex()
{
    return rgb()->hex();
}

void VoruzaColor::set_hex(unsigned long hex)
{
    createRGB();
    // Bits above the low 24 are masked off. 0xFF8000 is split into 255, 128 and 0, which setR
    // scales to 1, about 0.502 and 0.
    setR(double((hex >> 16) & 0xFF), double((hex >> 8) & 0xFF), double(hex & 0xFF));
}

// Recomputes the record first if its bit is not set, as the four getters below do. The returned
// reference is to the member itself, so it must not outlive the colour, and after a later change
// the getter has to be called again to bring the record up to date.
const std::shared_ptr<VoruzaColorRGB>& VoruzaColor::rgb()
{
    if (!(validSpaces_ & kVoruzaColorSpaceRGB)) {
        updateRGB();
    }
    return rgb_;
}

const std::shared_ptr<VoruzaColorCMYK>& VoruzaColor::cmyk()
{
    if (!(validSpaces_ & kVoruzaColorSpaceCMYK)) {
        updateCMYK();
    }
    return cmyk_;
}

const std::shared_ptr<VoruzaColorHSV>& VoruzaColor::hsv()
{
    if (!(validSpaces_ & kVoruzaColorSpaceHSV)) {
        updateHSV();
    }
    return hsv_;
}

const std::shared_ptr<VoruzaColorLAB>& VoruzaColor::lab()
{
    if (!(validSpaces_ & kVoruzaColorSpaceLAB)) {
        updateLAB();
    }
    return lab_;
}

const std::shared_ptr<VoruzaColorXYZ>& VoruzaColor::xyz()
{
    if (!(validSpaces_ & kVoruzaColorSpaceXYZ)) {
        updateXYZ();
    }
    return xyz_;
}

void VoruzaColor::setR(double r, double g, double b)
{
    setRawR(r / 255.0, g / 255.0, b / 255.0);
}
void VoruzaColor::setRawR(double r, double g, double b)
{
    createRGB();
    write(*rgb_, kVoruzaColorSpaceRGB, r, g, b);
}
void VoruzaColor::setC(double c, double m, double y, double k)
{
    setRawC(c / 100.0, m / 100.0, y / 100.0, k / 100.0);
}
void VoruzaColor::setRawC(double c, double m, double y, double k)
{
    createCMYK();
    write(*cmyk_, kVoruzaColorSpaceCMYK, c, m, y, k);
}
void VoruzaColor::setH(double h, double s, double v)
{
    // Takes degrees and percentages: 180, 50, 100 becomes 0.5, 0.5, 1.
    setRawH(h / 360.0, s / 100.0, v / 100.0);
}
void VoruzaColor::setRawH(double h, double s, double v)
{
    createHSV();
    write(*hsv_, kVoruzaColorSpaceHSV, h, s, v);
}
void VoruzaColor::setL(double l, double a, double b)
{
    // Shifts a and b from -128..127 to 0..1. A neutral 0 is therefore stored as 128/255, about
    // 0.502, and updateRGBfromLAB undoes the same shift.
    setRawL(l / 100.0, (a + 128.0) / 255.0, (b + 128.0) / 255.0);
}
void VoruzaColor::setRawL(double l, double a, double b)
{
    createLAB();
    write(*lab_, kVoruzaColorSpaceLAB, l, a, b);
}
void VoruzaColor::setX(double x, double y, double z)
{
    setRawX(x, y, z);
}
void VoruzaColor::setRawX(double x, double y, double z)
{
    createXYZ();
    write(*xyz_, kVoruzaColorSpaceXYZ, x, y, z);
}

cg::Color VoruzaColor::uicolor()
{
    const auto& record = rgb();
    return cg::Color{record->rawR(), record->rawG(), record->rawB(), 1.0};
}

std::string VoruzaColor::description()
{
    const auto& record = rgb();
    return ns::format("VoruzaColor: r: %f g: %f b: %f", {record->r(), record->g(), record->b()});
}

void VoruzaColor::valueChanged(int bit)
{
    // Assigns the mask instead of adding to it, which is what invalidates the other spaces. After
    // setRawH on an owned HSV record only HSV is valid, and the next rgb() call converts from it.
    validSpaces_ = bit;
    lastChanged_ = bit;
}

// Converts from the space changed last, since that one holds the value the caller gave. When RGB
// itself was last, or nothing has been set, the default branch keeps the record's contents.
void VoruzaColor::updateRGB()
{
    createRGB();
    switch (lastChanged_) {
    case kVoruzaColorSpaceCMYK:
        updateRGBfromCMYK();
        break;
    case kVoruzaColorSpaceHSV:
        updateRGBfromHSV();
        break;
    case kVoruzaColorSpaceLAB:
        updateRGBfromLAB();
        break;
    case kVoruzaColorSpaceXYZ:
        updateRGBfromXYZ();
        break;
    default:
        break;
    }
    // Adds the bit to the mask, in contrast to valueChanged, which replaces it.
    validSpaces_ |= kVoruzaColorSpaceRGB;
}

void VoruzaColor::updateRGBfromCMYK()
{
    createRGB();
    createCMYK();
    const double k = cmyk_->rawK();
    // Black takes its share first and each ink covers part of what is left. With c, m, y, k of 0,
    // 0.5, 1, 0.2 the result is 0.8, 0.4, 0.
    write(*rgb_, kVoruzaColorSpaceRGB, 1 - (k + (1 - k) * cmyk_->rawC()), 1 - (k + (1 - k) * cmyk_->rawM()),
          1 - (k + (1 - k) * cmyk_->rawY()));
}

void VoruzaColor::updateRGBfromHSV()
{
    createRGB();
    createHSV();
    const double s = hsv_->rawS(), v = hsv_->rawV();
    // A stored hue is already wrapped; only one put in through the plain setter needs it again.
    const double rawH = hsv_->rawH();
    const double h6 = (rawH >= 0 && rawH < 1 ? rawH : wrapHue(rawH)) * 6;
    // The range test comes before the cast because converting an unrepresentable double to int is
    // undefined. NaN fails the test too and ends up as -1.
    const int i = h6 >= 0 && h6 < 6 ? static_cast<int>(h6) : -1;
    // Position within the sextant, 0 to 1. For a hue of 0.25 with full s and v, h6 is 1.5, i is 1
    // and f is 0.5, so p is 0, q is 0.5 and the RGB is 0.5, 1, 0.
    const double f = h6 - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = 0, g = 0, b = 0;
    // Outside every sextant the colour is black.
    (void)hsvSextantToRGB(i, v, p, q, t, r, g, b);
    write(*rgb_, kVoruzaColorSpaceRGB, r, g, b);
}

void VoruzaColor::updateRGBfromLAB()
{
    createLAB();
    createXYZ();
    const double l = lab_->rawL() * 100, a = lab_->rawA() * 255 - 128, b = lab_->rawB() * 255 - 128;
    // Reverses the formulas in updateLAB: L of 100 with a and b at 0 makes all three values 1,
    // which is white.
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    // Straight into the record: the XYZ space is not made valid by this.
    xyz_->setRawX(labFInverse(fx));
    xyz_->setRawY(labFInverse(fy));
    xyz_->setRawZ(labFInverse(fz));
    // Reads the XYZ record directly, without testing its bit, so the values just placed there are
    // the ones used.
    updateRGBfromXYZ();
}

void VoruzaColor::updateRGBfromXYZ()
{
    createRGB();
    createXYZ();
    // Stored X and Z are relative to the white point, so they are scaled back before the matrix; Y
    // of white is already 1.
    const double x = xyz_->rawX() * 0.95047, y = xyz_->rawY(), z = xyz_->rawZ() * 1.08883;
    const double r = 3.24063 * x - 1.53721 * y - 0.498629 * z;
    const double g = -0.968931 * x + 1.87576 * y + 0.0415175 * z;
    const double b = 0.0557101 * x - 0.204021 * y + 1.057 * z;
    write(*rgb_, kVoruzaColorSpaceRGB, compand(r), compand(g), compand(b));
}

void VoruzaColor::updateCMYK()
{
    if (!(validSpaces_ & kVoruzaColorSpaceRGB)) {
        updateRGB();
    }
    createCMYK();
    const double c = 1 - rgb_->rawR(), m = 1 - rgb_->rawG(), y = 1 - rgb_->rawB();
    const double k = std::min({c, m, y});
    // For pure black 1 - k is zero and the division below would fail, so the inks are set to 0.
    // Otherwise RGB 0.8, 0.4, 0 gives k = 0.2 and inks of 0, 0.5 and 1.
    if (k == 1) {
        write(*cmyk_, kVoruzaColorSpaceCMYK, 0, 0, 0, k);
    } else {
        write(*cmyk_, kVoruzaColorSpaceCMYK, (c - k) / (1 - k), (m - k) / (1 - k), (y - k) / (1 - k), k);
    }
    validSpaces_ |= kVoruzaColorSpaceCMYK;
}

void VoruzaColor::updateHSV()
{
    if (!(validSpaces_ & kVoruzaColorSpaceRGB)) {
        updateRGB();
    }
    createHSV();
    const double r = rgb_->rawR(), g = rgb_->rawG(), b = rgb_->rawB();
    const double v = std::max({r, g, b});
    if (v == 0) {
        // Black has no hue or saturation of its own, so the record's present ones are passed on;
        // this branch also avoids dividing by v.
        write(*hsv_, kVoruzaColorSpaceHSV, hsv_->rawH(), hsv_->rawS(), 0);
    } else {
        const double delta = v - std::min({r, g, b});
        const double s = delta / v;
        // For a grey delta is 0 and so are the differences divided by it, so any non-zero divisor
        // gives a hue of 0 instead of NaN.
        const double d = s == 0 ? 0.00001 : delta;
        double h;
        // Exact comparison works here because v is a copy of one of the three channels. On a tie
        // red wins, then green.
        if (v == r) {
            h = (g - b) / d;
        } else if (v == g) {
            h = (b - r) / d + 2;
        } else {
            h = (r - g) / d + 4;
        }
        // h counts sextants and can be negative: RGB 1, 0, 0.5 gives -0.5, or -0.083 after the
        // division. The wrap in VoruzaColorHSV::store turns that into about 0.917.
        write(*hsv_, kVoruzaColorSpaceHSV, h / 6, s, v);
    }
    validSpaces_ |= kVoruzaColorSpaceHSV;
}

void VoruzaColor::updateXYZ()
{
    if (!(validSpaces_ & kVoruzaColorSpaceRGB)) {
        updateRGB();
    }
    createXYZ();
    const double r = linearise(rgb_->rawR()), g = linearise(rgb_->rawG()), b = linearise(rgb_->rawB());
    // Dividing by the white point makes white come out at about 1 on each axis. X and Z land a
    // little over (0.9505 / 0.95047), which the clamp in VoruzaColorXYZ::store cuts to 1.
    write(*xyz_, kVoruzaColorSpaceXYZ, (0.4124 * r + 0.3576 * g + 0.1805 * b) * 100 / 95.047,
          0.2126 * r + 0.7152 * g + 0.0722 * b, (0.0193 * r + 0.1192 * g + 0.9505 * b) * 100 / 108.883);
    validSpaces_ |= kVoruzaColorSpaceXYZ;
}

void VoruzaColor::updateLAB()
{
    createLAB();
    // May run the whole chain, since updateXYZ in turn refreshes RGB from the last changed space
    // when needed.
    if (!(validSpaces_ & kVoruzaColorSpaceXYZ)) {
        updateXYZ();
    }
    const double fx = labF(xyz_->rawX()), fy = labF(xyz_->rawY()), fz = labF(xyz_->rawZ());
    // With Y at 0, l comes to about -0.004 because 0.1379 is rounded; the clamp in
    // VoruzaColorLAB::store turns that into 0.
    const double l = 116 * fy - 16, a = 500 * (fx - fy), b = 200 * (fy - fz);
    write(*lab_, kVoruzaColorSpaceLAB, l / 100.0, (a + 128.0) / 255.0, (b + 128.0) / 255.0);
    validSpaces_ |= kVoruzaColorSpaceLAB;
}

void VoruzaColor::createRGB()
{
    if (!rgb_) {
        // weak_from_this is empty until a shared_ptr holds the colour. Calling this or its
        // siblings from a constructor would create a record with no owner to notify.
        rgb_ = VoruzaColorRGB::initWithColor(weak_from_this());
    }
}
void VoruzaColor::createCMYK()
{
    if (!cmyk_) {
        cmyk_ = VoruzaColorCMYK::initWithColor(weak_from_this());
    }
}
void VoruzaColor::createHSV()
{
    if (!hsv_) {
        hsv_ = VoruzaColorHSV::initWithColor(weak_from_this());
    }
}
void VoruzaColor::createLAB()
{
    if (!lab_) {
        lab_ = VoruzaColorLAB::initWithColor(weak_from_this());
    }
}
void VoruzaColor::createXYZ()
{
    if (!xyz_) {
        xyz_ = VoruzaColorXYZ::initWithColor(weak_from_this());
    }
}
