#pragma once

#include <array>
#include <memory>
#include <string>

class AppSettingsStorage;

// Tuning values of the drawing media. Every reader asks the user defaults when called, so the next
// media configuration or stroke picks a changed preference up.

class PencilSettings {
public:
    explicit PencilSettings(std::shared_ptr<AppSettingsStorage> storage) : storage_(std::move(storage)) {}
    double widthMax() const;
    std::string tipShape() const;
    std::array<float, 2> edgeWidth() const;
    double flowRate() const;
    double gamma() const;
    // The resource path "pelloc.bundle/pencil_<name>.png".
    std::string paperTextureName() const;
    double velocityMinWidth() const;
    double velocityMaxWidth() const;
    double pressureMinWidth() const;
    double pressureMaxWidth() const;
    double velocityMinFlow() const;
    double velocityMaxFlow() const;
    double pressureMinFlow() const;
    double pressureMaxFlow() const;
    double pressureMinDotFlow() const;
    double pressureMaxDotFlow() const;
    std::string tailShape() const;

private:
    std::shared_ptr<AppSettingsStorage> storage_;
};

class PenSettings {
public:
    explicit PenSettings(std::shared_ptr<AppSettingsStorage> storage) : storage_(std::move(storage)) {}
    double widthMax() const;
    double flowRate() const;
    double gamma() const;
    double velocityMinWidth() const;
    double velocityMaxWidth() const;
    double pressureMinWidth() const;
    double pressureMaxWidth() const;
    double velocityMinFlow() const;
    double velocityMaxFlow() const;
    double pressureMinFlow() const;
    double pressureMaxFlow() const;
    double pressureMinDotFlow() const;
    double pressureMaxDotFlow() const;
    // Blank text switches the bulb off.
    std::string bulbShape() const;
    std::string bulbFlow() const;

private:
    std::shared_ptr<AppSettingsStorage> storage_;
};

class MarkerSettings {
public:
    static constexpr std::size_t kCornerListCapacity = 32;
    using CornerList = std::array<float, kCornerListCapacity>;

    explicit MarkerSettings(std::shared_ptr<AppSettingsStorage> storage) : storage_(std::move(storage)) {}
    std::string tip1Shape() const;
    double tip1Scale() const;
    double tip1Angle() const;
    double tip1FlowRate() const;
    double tip1StartDuration() const;
    double tip1StartDilation() const;
    double tip1StartFlowFactor() const;
    double tip1VelocityMinWidth() const;
    double tip1VelocityMaxWidth() const;
    double tip1VelocityMinFlow() const;
    double tip1VelocityMaxFlow() const;
    double tip1PressureMinWidth() const;
    double tip1PressureMaxWidth() const;
    double tip1PressureMinFlow() const;
    double tip1PressureMaxFlow() const;
    double tip1PressureMinDotFlow() const;
    double tip1PressureMaxDotFlow() const;
    // Up to 32 numbers; the slot where scanning stopped holds -1, which ends the list.
    CornerList tip1CornerPatchAspectRatios() const;
    CornerList tip1CornerPatchWidthFactors() const;
    CornerList tip1CornerPatchPressureFactors() const;
    std::string tip2Shape() const;
    double tip2Scale() const;
    double tip2Angle() const;
    double tip2FlowRate() const;
    std::string tip2StartWidth() const;
    std::string tip2StartDuration() const;
    double tip2StartDilation() const;
    double tip2EndMomentum() const;
    double tip2EndScale() const;
    double tip2EndPower() const;
    double tip2VelocityMinWidth() const;
    double tip2VelocityMaxWidth() const;
    double tip2VelocityMinFlow() const;
    double tip2VelocityMaxFlow() const;
    double tip2PressureMinWidth() const;
    double tip2PressureMaxWidth() const;
    double tip2PressureMinFlow() const;
    double tip2PressureMaxFlow() const;
    double tip2PressureMinDotFlow() const;
    double tip2PressureMaxDotFlow() const;
    // "pelloc.bundle" joined with the texture file name.
    std::string paper() const;
    double gamma() const;
    long mixingMethod() const;
    std::array<float, 4> kappa() const;
    std::array<float, 26> lambda() const;

private:
    CornerList cornerList(const std::string& key, const std::string& defaultText) const;

    std::shared_ptr<AppSettingsStorage> storage_;
};

class WatercolorSettings {
public:
    explicit WatercolorSettings(std::shared_ptr<AppSettingsStorage> storage) : storage_(std::move(storage)) {}
    // The parameter text the watercolour medium parses over its own defaults; values not given (negative)
    // are left out.
    std::string asJSONString() const;

private:
    std::shared_ptr<AppSettingsStorage> storage_;
};

class EraserSettings {
public:
    explicit EraserSettings(std::shared_ptr<AppSettingsStorage> storage) : storage_(std::move(storage)) {}
    double minimumVelocity() const;
    double edgeWidth() const;
    double velocityMinWidth() const;
    double velocityMaxWidth() const;
    double velocityDotWidth() const;
    double pressureMinWidth() const;
    double pressureMaxWidth() const;
    double pressureDotMinWidth() const;
    double pressureDotMaxWidth() const;

private:
    std::shared_ptr<AppSettingsStorage> storage_;
};
