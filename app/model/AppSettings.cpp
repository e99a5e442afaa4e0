/*
 * Reads preferences through one storage object, which the five tool settings share, and gives each
 * a default for when the key is missing. The getters go to the storage on each call; only the
 * stroke trigger distance also has a member, used to notify observers. After preferences may have
 * changed, resume() has to run for those observers to hear of it.
 */
#include "app/model/AppSettings.h"

#include "app/model/AppSettingsStorage.h"
#include "app/model/ToolSettings.h"
#include "platform/foundation/files/UserDefaults.h"

// storage_ is declared before the tool settings, so it is already built when they receive it.
AppSettings::AppSettings()
    : storage_(std::make_shared<AppSettingsStorage>()), pencil_(std::make_shared<PencilSettings>(storage_)),
      pen_(std::make_shared<PenSettings>(storage_)), marker_(std::make_shared<MarkerSettings>(storage_)),
      watercolor_(std::make_shared<WatercolorSettings>(storage_)), eraser_(std::make_shared<EraserSettings>(storage_))
{
}

AppSettings::~AppSettings() = default;

double AppSettings::maxVelocity() const
{
    return storage_->parseStringSettingToFloat("prefMaxVelocity", 4.0);
}

std::string AppSettings::inputSmoothing() const
{
    // With no stored value this gives "dyna 0.2 0.05 50 20 0 1". A stored empty text is not
    // replaced by the default and leaves just the prefix.
    return "dyna " + storage_->stringSettingForKey("prefInputSmoothing1", "0.2 0.05 50 20 0 1");
}

double AppSettings::strokeTriggerDistance() const
{
    return storage_->parseStringSettingToFloat("prefStrokeTriggerDistance", 6.0);
}

void AppSettings::setStrokeTriggerDistance(double value)
{
    // Changes the member alone: strokeTriggerDistance() still returns the preference, whatever
    // value is passed here.
    setObservedValue("strokeTriggerDistance", strokeTriggerDistance_, value);
}

bool AppSettings::enableWatercolor() const
{
    return storage_->boolSettingForKey("prefEnableWatercolor", false);
}

bool AppSettings::visualizeTouches() const
{
    return storage_->boolSettingForKey("prefVisualizeTouches", false);
}

bool AppSettings::showPoorMansPenTipMenu() const
{
    return storage_->boolSettingForKey("prefPoorMansPenTipMenu", false);
}

bool AppSettings::logSyncMessages() const
{
    return storage_->boolSettingForKey("prefLogSyncMessages", false);
}

void AppSettings::resume()
{
    // Synchronising comes first, so that the getter on the next line reads the refreshed
    // preference and the setter passes that value on.
    ns::UserDefaults::standardUserDefaults()->synchronize();
    setStrokeTriggerDistance(strokeTriggerDistance());
}
