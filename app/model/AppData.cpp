/*
 * Owns the settings and the state side by side, passes load, save and resume on to them, and
 * answers a key for either object.
 */
#include "app/model/AppData.h"

#include "app/model/AppSettings.h"
#include "app/model/AppState.h"

// The settings member is declared first, so it exists before the state is built from it.
AppData::AppData() : appSettings_(AppSettings::create()), appState_(AppState::initWithAppSettings(appSettings_)) {}

AppData::~AppData() = default;

std::shared_ptr<AppData> AppData::create()
{
    return std::make_shared<AppData>();
}

void AppData::load()
{
    appState_->load();
}

void AppData::save()
{
    appState_->save();
}

void AppData::resume()
{
    // Settings go first: they synchronise the user defaults from which the state then reads its
    // width maxima.
    appSettings_->resume();
    appState_->resume();
}

std::shared_ptr<ns::Object> AppData::objectValueForKey(const std::string& key) const
{
    if (key == "appSettings")
        return appSettings_;
    if (key == "appState")
        return appState_;
    return nullptr;
}
