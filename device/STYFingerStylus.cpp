#include "device/STYFingerStylus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Single-precision constants: the floor is 0.05f and the scale what is left of 1, so the top of the
// range is exactly 1.
const double kPressureFloor = double(0.05f);
const double kPressureScale = 1.0 - kPressureFloor;
} // namespace

STYFingerStylus::STYFingerStylus() : timeStamp_(kNaN), velocity_(kNaN)
{
    setBrand(STYStylusBrandFinger);
    setName(std::string("Finger"));
    setModelID(std::string("Finger"));
    setModelName(std::string("Finger"));
    setIsPressureStylus(false);
    setRawPressure(1.0);
    setPressure(1.0);
    setIdlePressure(0);
    setMaxPressure(1.0);
    changeIsApplyingPressure(false);
    changeStylusButton(1, false);
    changeStylusButton(2, false);
    changeStylusState(STYStylusStateStarted);
}

std::shared_ptr<STYFingerStylus> STYFingerStylus::create()
{
    return std::make_shared<STYFingerStylus>();
}

void STYFingerStylus::setVelocity(double v)
{
    setObservedValue("velocity", velocity_, v);
    if (std::isnan(v)) {
        velocityCount_ = 0;
        velocitiesSum_ = 0;
    } else {
        ++velocityCount_;
        velocitiesSum_ += v;
    }
}

void STYFingerStylus::beginStroke(ui::Point)
{
    timeStamp_ = kNaN;
    setVelocity(kNaN);
    isFirstFilteredSample_ = true;
    lowPassFilter_->setRC(velocityFilterLevel_);
}

double STYFingerStylus::getFilteredPressure(ui::Point point, double timestamp, bool isNewStroke, bool useFilter)
{
    double result = 1.0;
    if (velocityType_ != 0) {
        if (isNewStroke)
            beginStroke(point);
        const double ms = timestamp * 1000;
        if (std::isnan(timeStamp_)) {
            setVelocity(velocity_);
            touchPoint_ = point;
            timeStamp_ = ms;
            return kNaN;
        }
        const double dt = ms - timeStamp_;
        if (isFirstFilteredSample_ && dt < 1)
            return kNaN;
        // A sample at the very time of the last one has no speed to measure; it carries no pressure.
        if (dt == 0)
            return kNaN;
        const double dist = std::hypot(point.x - touchPoint_.x, point.y - touchPoint_.y);
        if (dist == 0 && velocity_ > 0) {
            setVelocity(0);
            return kNaN;
        }
        double speed = dist / dt;
        if (isFirstFilteredSample_) {
            double k = std::clamp((speed - 0.5) * 0.5, 0.0, 1.0);
            speed *= std::pow(k, 2.2) * 0.95 + 0.05;
        }
        setVelocity(speed);
        touchPoint_ = point;
        timeStamp_ = ms;
        result = mapVelocity(speed, dt, isFirstFilteredSample_, useFilter);
        isFirstFilteredSample_ = false;
    }
    setRawPressure(result);
    setPressure(result);
    return result;
}

double STYFingerStylus::mapVelocity(double v, double deltaT, bool isFirstSample, bool applyFilter)
{
    double c = (v - minVelocity_) / (maxVelocity_ - minVelocity_);
    if (!isFirstFilteredSample_)
        c = (c + canonicalVelocity_) / 2;
    canonicalVelocity_ = c;
    c = std::isnan(c) ? 0 : std::clamp(c, 0.0, 1.0);
    if (velocityType_ == 2)
        c = 1 - c;
    double p = c * kPressureScale + kPressureFloor;
    if (applyFilter)
        p = lowPassFilter_->applyFilter(p, std::min(deltaT / 20, 1.0), isFirstSample);
    return p;
}
