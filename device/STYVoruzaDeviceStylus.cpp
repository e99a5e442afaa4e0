/*
 * Adapts the pen library to the stylus interface used by the recognisers. Raw pressure from a
 * touch is turned into a value from 0 to 1, and crossing the library's unconnected pressure starts
 * or ends the applying state. Touch types from the library decide which touch is the pen and
 * whether it erases. Name, model and writing preference are read from the connected pen, with
 * fixed substitutes when there is none.
 */
#include "device/STYVoruzaDeviceStylus.h"

#include "device/STYStylusManager.h"
#include "device/kit/VoruzaDevice.h"
#include "device/pen/VoruzaDevicePenTouch.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenModelIDs.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>

namespace {
std::shared_ptr<VoruzaDevicePenManager> penManager()
{
    return VoruzaDevice::sharedInstance()->penManager();
}
// The result can be null, so the callers test it before use.
std::shared_ptr<VoruzaDevicePen> connectedPen()
{
    return penManager()->connectedPen();
}
} // namespace

STYVoruzaDeviceStylus::STYVoruzaDeviceStylus()
{
    setBrand(STYStylusBrandVoruzaDevice);
    setIsPressureStylus(true);
    setIdlePressure(0.25);
    setMaxPressure(1.0);
    setRawPressure(0.001);
    setPressure(0.001);
    setIsIdlePressure(true);
    setBatteryLevel(-1);
    setSupportsPalmRejection(true);
    // An absent value makes setName fall back to the model text, so the name is filled in from the
    // start.
    setName(std::nullopt);
    changeStylusState(STYStylusStateDisconnected);
    // The filter takes the level once; later changes of the level do not reach it.
    lowPassFilter_ = STYLowPassFilter::create();
    lowPassFilter_->setRC(lowPassFilterLevel());
}

std::shared_ptr<STYVoruzaDeviceStylus> STYVoruzaDeviceStylus::create()
{
    return std::make_shared<STYVoruzaDeviceStylus>();
}

// Maps pressure from 0..1 to 0.001..1, so even zero pressure gives a small positive value: 0
// becomes 0.001 and 0.5 becomes 0.5005. The filter, if asked for, is weighted by the time since
// the last call.
double STYVoruzaDeviceStylus::getFilteredPressure(ui::Point, double timestamp, bool isNewStroke, bool useFilter)
{
    double p = pressure() * 0.999 + 0.001;
    double previous = timeStamp_;
    // Stored even when the filter is off, so the next filtered call measures from the latest
    // sample.
    timeStamp_ = timestamp * 1000;
    // Timestamps 1.00 and 1.01 are stored as 1000 and 1010; the gap of 10 over 20 gives a weight
    // of 0.5. Gaps of 20 or more count as 1.
    if (useFilter)
        p = lowPassFilter_->applyFilter(p, std::min((timeStamp_ - previous) / 20, 1.0), isNewStroke);
    filteredPressure_ = p;
    return p;
}

// Turns a touch's raw pressure into the scaled value, one sample behind: the scaling uses the
// previous raw reading.
void STYVoruzaDeviceStylus::updatePressure(const ui::Touch& touch)
{
    double raw = VoruzaDevicePenTouch::voruzaDevicePenPressure(touch);
    // The first reading above the threshold has no predecessor in this contact, so it serves as
    // its own and a value left from an earlier contact is not used.
    if (isIdlePressure_ && raw > penManager()->unconnectedPressure()) {
        previousStylusPressure_ = raw;
        setIsIdlePressure(false);
    }
    updateRawPressure(raw);
    // With idle 0.25 and maximum 1.0, a previous reading of 0.625 gives 0.375 / 0.75 = 0.5.
    // Readings below idle give 0, and those above the maximum give 1. The two limits must differ,
    // as their difference is the divisor.
    setPressure(
        std::min(std::max(previousStylusPressure_ - idlePressure(), 0.0) / (maxPressure() - idlePressure()), 1.0));
    previousStylusPressure_ = raw;
}

// Started can be entered from Connected alone, so a call while disconnected changes nothing; stop
// is the reverse step.
void STYVoruzaDeviceStylus::start()
{
    if (stylusState() == STYStylusStateConnected)
        changeStylusState(STYStylusStateStarted);
}

void STYVoruzaDeviceStylus::stop()
{
    if (stylusState() == STYStylusStateStarted)
        changeStylusState(STYStylusStateConnected);
}

ui::Point STYVoruzaDeviceStylus::location(const ui::Touch& touch, const ui::View* inView) const
{
    return VoruzaDevicePenTouch::voruzaDevicePenLocationInView(touch, inView);
}

ui::Point STYVoruzaDeviceStylus::previousLocation(const ui::Touch& touch, const ui::View* inView) const
{
    return VoruzaDevicePenTouch::voruzaDevicePenPreviousLocationInView(touch, inView);
}

// Returns the first touch typed as pen or eraser, in set order. Null means that there is no
// manager, that palm rejection is off, or that no touch has such a type yet, which is why the
// recognisers ask again later.
std::shared_ptr<ui::Touch> STYVoruzaDeviceStylus::getPalmRejectionStylusTouch(const ui::TouchSet& touches) const
{
    auto manager = STYStylusManager::instance();
    if (!manager || !manager->palmRejectionEnabled())
        return nullptr;
    for (auto& touch : touches) {
        if (!touch)
            continue;
        auto type = VoruzaDevicePenTouch::voruzaDevicePenTouchType(*touch);
        if (type == VoruzaDevicePenTouchTypePen || type == VoruzaDevicePenTouchTypeEraser)
            return touch;
    }
    return nullptr;
}

// A null touch is not an eraser, so a recogniser may ask before it has chosen one.
bool STYVoruzaDeviceStylus::isTouchEraserType(const ui::Touch* touch) const
{
    return touch && VoruzaDevicePenTouch::voruzaDevicePenTouchType(*touch) == VoruzaDevicePenTouchTypeEraser;
}

bool STYVoruzaDeviceStylus::isButton1Pressed() const
{
    auto pen = connectedPen();
    return pen && pen->isButtonDown(1);
}

// A missing or empty name is replaced by the model text. The base setter is called just for a real
// change, so repeated reads of the same pen do not set the name again.
void STYVoruzaDeviceStylus::setName(std::optional<std::string> value)
{
    if (!value || value->empty())
        value = modelFromPenType();
    if (value != name())
        STYStylus::setName(std::move(value));
}

void STYVoruzaDeviceStylus::setBatteryLevel(std::int64_t level)
{
    if (level != batteryLevel())
        STYStylus::setBatteryLevel(level);
}

// Copies the connected pen's details. With no pen, the ID becomes "UNKNOWN", the name falls back
// to "NO PEN CONNECTED" and style 0 gives an unknown writing preference.
void STYVoruzaDeviceStylus::readPropertiesFromPen()
{
    setModelName(modelFromPenType());
    auto id = modelIDFromPenType();
    setModelID(id);
    // Pressure support is assumed unless the ID is one of the two listed as having none.
    setIsPressureStylus(id != kSTYStylusKnownModelIDNoPressurePencil && id != kSTYStylusKnownModelIDNoPressureScript);
    auto pen = connectedPen();
    setName(pen ? pen->identityNameOrVendorModelName() : std::nullopt);
    updateWritingPreference(pen ? pen->penWritingStyle() : 0);
}

std::string STYVoruzaDeviceStylus::modelFromPenType() const
{
    auto pen = connectedPen();
    if (!pen)
        return "NO PEN CONNECTED";
    // A pen that gives no model name yields an empty text, which keeps it distinct from having no
    // pen.
    return pen->vendorModelName().value_or("");
}

std::string STYVoruzaDeviceStylus::modelIDFromPenType() const
{
    auto pen = connectedPen();
    if (!pen || !pen->vendorModelID())
        return "UNKNOWN";
    return *pen->vendorModelID();
}

// 8, 16 and 32 mean left and 0 means unknown; other values count as right, so 16 gives left and 4
// gives right.
void STYVoruzaDeviceStylus::updateWritingPreference(unsigned long style)
{
    if (style == 8 || style == 16 || style == 32)
        setWritingPreference(STYStylusWritingPreferenceLeft);
    else if (style != 0)
        setWritingPreference(STYStylusWritingPreferenceRight);
    else
        setWritingPreference(STYStylusWritingPreferenceUnknown);
}

void STYVoruzaDeviceStylus::updateRawPressure(double value)
{
    setRawPressure(value);
    // The comparison is strict: a reading equal to the unconnected pressure counts as no contact.
    updateIsApplyingPressureIfNeeded(value > penManager()->unconnectedPressure());
}

// Acts on changes alone, so a run of readings on the same side of the threshold is reported once.
// The change to not applying also returns the pressure to idle.
void STYVoruzaDeviceStylus::updateIsApplyingPressureIfNeeded(bool applying)
{
    if (applying == isApplyingPressure())
        return;
    changeIsApplyingPressure(applying);
    if (!applying)
        resetPressureToIdle();
}

void STYVoruzaDeviceStylus::resetPressureToIdle()
{
    // Raw pressure is set first because the next line copies it. The idle flag then tells
    // updatePressure to treat the next contact as a new one.
    setRawPressure(penManager()->unconnectedPressure());
    setPressure(rawPressure());
    setIsIdlePressure(true);
}

// Goes through the same change check, so it has no effect if pressure is not being applied.
void STYVoruzaDeviceStylus::clearOutPressureAndCleanUp()
{
    updateIsApplyingPressureIfNeeded(false);
}
