#pragma once

#include "platform/graphics/BitmapContext.h"

#include <memory>
#include <string>

class VoruzaColor;

// The space bits of a colour: which records agree with the master, and which space is the master.
enum VoruzaColorSpaceBit : int {
    kVoruzaColorSpaceRGB = 1,
    kVoruzaColorSpaceCMYK = 2,
    kVoruzaColorSpaceHSV = 4,
    kVoruzaColorSpaceLAB = 8,
    kVoruzaColorSpaceXYZ = 16,
};

// What the space records share: the weak link to the colour they report to. A record made free-standing
// (a copy, or one whose colour is gone) takes writes and tells nobody.
class VoruzaColorSpaceRecord {
public:
    virtual ~VoruzaColorSpaceRecord() = default;
    std::shared_ptr<VoruzaColor> color() const { return color_.lock(); }

protected:
    void setOwner(std::weak_ptr<VoruzaColor> owner);
    void notifyOwner(int bit) const;

private:
    friend class VoruzaColor;
    // The colour's own writes know it is alive, so they skip the weak link's lock.
    bool isOwnedBy(const VoruzaColor* color) const { return owner_ == color; }

    std::weak_ptr<VoruzaColor> color_;
    const VoruzaColor* owner_ = nullptr;
};

// Raw components are unit-free doubles from 0 to 1. The single-field raw setters store as given and tell
// nobody; the all-components setters clamp (the hue wraps) and report an effective change to the owner.
class VoruzaColorRGB : public VoruzaColorSpaceRecord {
public:
    VoruzaColorRGB() = default;
    // A record of `owner`, holding the out-of-range creation values.
    static std::shared_ptr<VoruzaColorRGB> initWithColor(std::weak_ptr<VoruzaColor> owner);
    std::shared_ptr<VoruzaColorRGB> copy() const;

    double rawR() const { return rawR_; }
    double rawG() const { return rawG_; }
    double rawB() const { return rawB_; }
    void setRawR(double v) { rawR_ = v; }
    void setRawG(double v) { rawG_ = v; }
    void setRawB(double v) { rawB_ = v; }
    void setRawR(double r, double g, double b);
    void setR(double r, double g, double b) { setRawR(r / 255.0, g / 255.0, b / 255.0); }
    double r() const { return rawR_ * 255.0; }
    double g() const { return rawG_ * 255.0; }
    double b() const { return rawB_ * 255.0; }
    unsigned long displayR() const;
    unsigned long displayG() const;
    unsigned long displayB() const;
    unsigned long hex() const { return displayR() * 65536 + displayG() * 256 + displayB(); }

private:
    friend class VoruzaColor;
    // Stores clamped values; false when they equal what is held.
    bool store(double r, double g, double b);
    double rawR_ = 0, rawG_ = 0, rawB_ = 0;
};

class VoruzaColorCMYK : public VoruzaColorSpaceRecord {
public:
    VoruzaColorCMYK() = default;
    static std::shared_ptr<VoruzaColorCMYK> initWithColor(std::weak_ptr<VoruzaColor> owner);
    std::shared_ptr<VoruzaColorCMYK> copy() const;

    double rawC() const { return rawC_; }
    double rawM() const { return rawM_; }
    double rawY() const { return rawY_; }
    double rawK() const { return rawK_; }
    void setRawC(double v) { rawC_ = v; }
    void setRawM(double v) { rawM_ = v; }
    void setRawY(double v) { rawY_ = v; }
    void setRawK(double v) { rawK_ = v; }
    void setRawC(double c, double m, double y, double k);
    void setC(double c, double m, double y, double k) { setRawC(c / 100.0, m / 100.0, y / 100.0, k / 100.0); }
    double c() const { return rawC_ * 100.0; }
    double m() const { return rawM_ * 100.0; }
    double y() const { return rawY_ * 100.0; }
    double k() const { return rawK_ * 100.0; }
    double displayC() const;
    double displayM() const;
    double displayY() const;
    double displayK() const;

private:
    friend class VoruzaColor;
    // Stores clamped values; false when they equal what is held.
    bool store(double c, double m, double y, double k);
    double rawC_ = 0, rawM_ = 0, rawY_ = 0, rawK_ = 0;
};

class VoruzaColorHSV : public VoruzaColorSpaceRecord {
public:
    VoruzaColorHSV() = default;
    static std::shared_ptr<VoruzaColorHSV> initWithColor(std::weak_ptr<VoruzaColor> owner);
    std::shared_ptr<VoruzaColorHSV> copy() const;

    double rawH() const { return rawH_; }
    double rawS() const { return rawS_; }
    double rawV() const { return rawV_; }
    void setRawH(double v) { rawH_ = v; }
    void setRawS(double v) { rawS_ = v; }
    void setRawV(double v) { rawV_ = v; }
    void setRawH(double h, double s, double v);
    void setH(double h, double s, double v) { setRawH(h / 360.0, s / 100.0, v / 100.0); }
    double h() const { return rawH_ * 360.0; }
    double s() const { return rawS_ * 100.0; }
    double v() const { return rawV_ * 100.0; }
    double displayH() const;
    double displayS() const;
    double displayV() const;

private:
    friend class VoruzaColor;
    // Stores clamped values; false when they equal what is held.
    bool store(double h, double s, double v);
    double rawH_ = 0, rawS_ = 0, rawV_ = 0;
};

class VoruzaColorLAB : public VoruzaColorSpaceRecord {
public:
    VoruzaColorLAB() = default;
    static std::shared_ptr<VoruzaColorLAB> initWithColor(std::weak_ptr<VoruzaColor> owner);
    std::shared_ptr<VoruzaColorLAB> copy() const;

    double rawL() const { return rawL_; }
    double rawA() const { return rawA_; }
    double rawB() const { return rawB_; }
    void setRawL(double v) { rawL_ = v; }
    void setRawA(double v) { rawA_ = v; }
    void setRawB(double v) { rawB_ = v; }
    void setRawL(double l, double a, double b);
    void setL(double l, double a, double b) { setRawL(l / 100.0, (a + 128.0) / 255.0, (b + 128.0) / 255.0); }
    double l() const { return rawL_ * 100.0; }
    double a() const { return rawA_ * 255.0 - 128.0; }
    double b() const { return rawB_ * 255.0 - 128.0; }
    double displayL() const;
    double displayA() const;
    double displayB() const;

private:
    friend class VoruzaColor;
    // Stores clamped values; false when they equal what is held.
    bool store(double l, double a, double b);
    double rawL_ = 0, rawA_ = 0, rawB_ = 0;
};

// X/Xn, Y/Yn, Z/Zn against the D65 white; the user units are the raw values.
class VoruzaColorXYZ : public VoruzaColorSpaceRecord {
public:
    VoruzaColorXYZ() = default;
    static std::shared_ptr<VoruzaColorXYZ> initWithColor(std::weak_ptr<VoruzaColor> owner);
    std::shared_ptr<VoruzaColorXYZ> copy() const;

    double rawX() const { return rawX_; }
    double rawY() const { return rawY_; }
    double rawZ() const { return rawZ_; }
    void setRawX(double v) { rawX_ = v; }
    void setRawY(double v) { rawY_ = v; }
    void setRawZ(double v) { rawZ_ = v; }
    void setRawX(double x, double y, double z);
    void setX(double x, double y, double z) { setRawX(x, y, z); }
    double x() const { return rawX_; }
    double y() const { return rawY_; }
    double z() const { return rawZ_; }
    double displayX() const;
    double displayY() const;
    double displayZ() const;

private:
    friend class VoruzaColor;
    // Stores clamped values; false when they equal what is held.
    bool store(double x, double y, double z);
    double rawX_ = 0, rawY_ = 0, rawZ_ = 0;
};

// One colour held in five spaces. The space written last is the master; the others are worked out from it
// when read, and `validSpaces` says which records agree with it. Used on the main thread.
class VoruzaColor : public std::enable_shared_from_this<VoruzaColor> {
public:
    // Black, RGB master.
    static std::shared_ptr<VoruzaColor> create() { return initWithHex(0); }
    // Bits above 23 are ignored.
    static std::shared_ptr<VoruzaColor> initWithHex(unsigned long hex);
    // Alpha is ignored.
    static std::shared_ptr<VoruzaColor> initWithColor(const cg::Color& color);
    // Copies of the records, free-standing, with the same flags: they report to nobody.
    std::shared_ptr<VoruzaColor> copy() const;

    unsigned long hex();
    void set_hex(unsigned long hex);

    // The records brought up to date with the master.
    const std::shared_ptr<VoruzaColorRGB>& rgb();
    const std::shared_ptr<VoruzaColorCMYK>& cmyk();
    const std::shared_ptr<VoruzaColorHSV>& hsv();
    const std::shared_ptr<VoruzaColorLAB>& lab();
    const std::shared_ptr<VoruzaColorXYZ>& xyz();

    // The records as they stand, nil when never made.
    const std::shared_ptr<VoruzaColorRGB>& _rgb() const { return rgb_; }
    const std::shared_ptr<VoruzaColorCMYK>& _cmyk() const { return cmyk_; }
    const std::shared_ptr<VoruzaColorHSV>& _hsv() const { return hsv_; }
    const std::shared_ptr<VoruzaColorLAB>& _lab() const { return lab_; }
    const std::shared_ptr<VoruzaColorXYZ>& _xyz() const { return xyz_; }
    void set_rgb(std::shared_ptr<VoruzaColorRGB> record) { rgb_ = std::move(record); }
    void set_cmyk(std::shared_ptr<VoruzaColorCMYK> record) { cmyk_ = std::move(record); }
    void set_hsv(std::shared_ptr<VoruzaColorHSV> record) { hsv_ = std::move(record); }
    void set_lab(std::shared_ptr<VoruzaColorLAB> record) { lab_ = std::move(record); }
    void set_xyz(std::shared_ptr<VoruzaColorXYZ> record) { xyz_ = std::move(record); }

    // Writers in user units and raw; none brings a space up to date first.
    void setR(double r, double g, double b);
    void setRawR(double r, double g, double b);
    void setC(double c, double m, double y, double k);
    void setRawC(double c, double m, double y, double k);
    void setH(double h, double s, double v);
    void setRawH(double h, double s, double v);
    void setL(double l, double a, double b);
    void setRawL(double l, double a, double b);
    void setX(double x, double y, double z);
    void setRawX(double x, double y, double z);

    cg::Color uicolor();
    std::string description();

    int validSpaces() const { return validSpaces_; }
    int lastChanged() const { return lastChanged_; }

    // A record's effective write: its space becomes the master and the only valid space.
    void valueChanged(int bit);
    void updateRGB();
    void updateRGBfromCMYK();
    void updateRGBfromHSV();
    void updateRGBfromLAB();
    void updateRGBfromXYZ();
    void updateCMYK();
    void updateHSV();
    void updateXYZ();
    void updateLAB();
    void createRGB();
    void createCMYK();
    void createHSV();
    void createLAB();
    void createXYZ();

    VoruzaColor() = default;

private:
    // A record's notifying write, with the owner told directly when it is this colour.
    template <class Record, class... Raw> void write(Record& record, int bit, Raw... raw)
    {
        if (record.store(raw...)) {
            if (record.isOwnedBy(this)) {
                valueChanged(bit);
            } else {
                record.notifyOwner(bit);
            }
        }
    }

    int validSpaces_ = 0;
    int lastChanged_ = 0;
    std::shared_ptr<VoruzaColorRGB> rgb_;
    std::shared_ptr<VoruzaColorCMYK> cmyk_;
    std::shared_ptr<VoruzaColorHSV> hsv_;
    std::shared_ptr<VoruzaColorLAB> lab_;
    std::shared_ptr<VoruzaColorXYZ> xyz_;
};
