#pragma once

#include "platform/foundation/objects/Object.h"

#include <memory>
#include <string>

class AppSettingsStorage;
class PencilSettings;
class PenSettings;
class MarkerSettings;
class WatercolorSettings;
class EraserSettings;

// The application's preferences: the "pref" keys of the user defaults, read afresh at every use and never
// written by the application.
class AppSettings : public ns::Object {
public:
    AppSettings();
    ~AppSettings() override;
    static std::shared_ptr<AppSettings> create() { return std::make_shared<AppSettings>(); }

    const std::shared_ptr<AppSettingsStorage>& storage() const { return storage_; }
    const std::shared_ptr<PencilSettings>& pencil() const { return pencil_; }
    const std::shared_ptr<PenSettings>& pen() const { return pen_; }
    const std::shared_ptr<MarkerSettings>& marker() const { return marker_; }
    const std::shared_ptr<WatercolorSettings>& watercolor() const { return watercolor_; }
    const std::shared_ptr<EraserSettings>& eraser() const { return eraser_; }

    double maxVelocity() const;
    // "dyna " and the stored filter text.
    std::string inputSmoothing() const;
    // Always the preference; the stored copy exists only so that setting it notifies observers.
    double strokeTriggerDistance() const;
    void setStrokeTriggerDistance(double value);
    bool enableWatercolor() const;
    bool visualizeTouches() const;
    bool showPoorMansPenTipMenu() const;
    bool logSyncMessages() const;

    // Takes in preferences changed outside the application and tells the observers of
    // "strokeTriggerDistance" to read it again.
    void resume();

private:
    std::shared_ptr<AppSettingsStorage> storage_;
    std::shared_ptr<PencilSettings> pencil_;
    std::shared_ptr<PenSettings> pen_;
    std::shared_ptr<MarkerSettings> marker_;
    std::shared_ptr<WatercolorSettings> watercolor_;
    std::shared_ptr<EraserSettings> eraser_;
    double strokeTriggerDistance_ = 0;
};
