#pragma once

#include "device/STYLowPassFilter.h"
#include "device/STYStylus.h"

// The maker's pen as a stylus: its raw pressure normalised and filtered, read through the device kit.
class STYVoruzaDeviceStylus : public STYStylus {
public:
    STYVoruzaDeviceStylus();
    static std::shared_ptr<STYVoruzaDeviceStylus> create();

    const std::shared_ptr<STYLowPassFilter>& lowPassFilter() const { return lowPassFilter_; }
    double previousStylusPressure() const { return previousStylusPressure_; }
    double filteredPressure() const { return filteredPressure_; }
    double timeStamp() const { return timeStamp_; }
    bool isIdlePressure() const { return isIdlePressure_; }
    void setIsIdlePressure(bool v) { setObservedValue("isIdlePressure", isIdlePressure_, v); }

    using STYStylus::getFilteredPressure;
    double getFilteredPressure(ui::Point point, double timestamp, bool isNewStroke, bool useFilter) override;
    void updatePressure(const ui::Touch& touch) override;
    bool isConnectedOrPairing() const override { return true; }
    void start() override;
    void stop() override;
    ui::Point location(const ui::Touch& touch, const ui::View* inView) const override;
    ui::Point previousLocation(const ui::Touch& touch, const ui::View* inView) const override;
    std::shared_ptr<ui::Touch> getPalmRejectionStylusTouch(const ui::TouchSet& touches) const override;
    bool isTouchEraserType(const ui::Touch* touch) const override;
    bool isButton1Pressed() const override;
    void setName(std::optional<std::string> name) override;
    void setBatteryLevel(std::int64_t level) override;

    virtual void readPropertiesFromPen();
    virtual std::string modelFromPenType() const;
    virtual std::string modelIDFromPenType() const;
    virtual void updateWritingPreference(unsigned long style);
    virtual void updateRawPressure(double value);
    virtual void updateIsApplyingPressureIfNeeded(bool applying);
    virtual void resetPressureToIdle();
    virtual void clearOutPressureAndCleanUp();

private:
    std::shared_ptr<STYLowPassFilter> lowPassFilter_;
    double previousStylusPressure_ = 0;
    double filteredPressure_ = 0;
    double timeStamp_ = 0;
    bool isIdlePressure_ = true;
};
