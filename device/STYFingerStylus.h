#pragma once

#include "device/STYLowPassFilter.h"
#include "device/STYStylus.h"

// The finger: pressure from the speed of the touch.
class STYFingerStylus : public STYStylus {
public:
    STYFingerStylus();
    static std::shared_ptr<STYFingerStylus> create();

    std::int32_t velocityType() const { return velocityType_; }
    void setVelocityType(std::int32_t v) { setObservedValue("velocityType", velocityType_, v); }
    double velocityFilterLevel() const { return velocityFilterLevel_; }
    void setVelocityFilterLevel(double v) { setObservedValue("velocityFilterLevel", velocityFilterLevel_, v); }
    double minVelocity() const { return minVelocity_; }
    void setMinVelocity(double v) { setObservedValue("minVelocity", minVelocity_, v); }
    double maxVelocity() const { return maxVelocity_; }
    void setMaxVelocity(double v) { setObservedValue("maxVelocity", maxVelocity_, v); }
    ui::Point touchPoint() const { return touchPoint_; }
    double timeStamp() const { return timeStamp_; }
    double velocity() const { return velocity_; }
    // Not-a-number resets the running figures; anything else adds to them.
    void setVelocity(double v);
    double canonicalVelocity() const { return canonicalVelocity_; }
    bool isFirstFilteredSample() const { return isFirstFilteredSample_; }
    const std::shared_ptr<STYLowPassFilter>& lowPassFilter() const { return lowPassFilter_; }
    double velocitiesSum() const { return velocitiesSum_; }
    std::int64_t velocityCount() const { return velocityCount_; }

    using STYStylus::getFilteredPressure;
    double getFilteredPressure(ui::Point point, double timestamp, bool isNewStroke, bool useFilter) override;
    virtual void beginStroke(ui::Point point);
    virtual double mapVelocity(double velocity, double deltaT, bool isFirstSample, bool applyFilter);

private:
    std::int32_t velocityType_ = 0;
    double velocityFilterLevel_ = 0.6;
    double minVelocity_ = 0.1;
    double maxVelocity_ = 2.2;
    ui::Point touchPoint_{0, 0};
    double timeStamp_;
    double velocity_;
    double canonicalVelocity_ = 0;
    bool isFirstFilteredSample_ = true;
    std::shared_ptr<STYLowPassFilter> lowPassFilter_ = STYLowPassFilter::create();
    double velocitiesSum_ = 0;
    std::int64_t velocityCount_ = 0;
};
