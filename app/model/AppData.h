#pragma once

#include "platform/foundation/objects/Object.h"

#include <memory>

class AppSettings;
class AppState;

// The settings and the state of the application, as the model holds them.
class AppData : public ns::Object {
public:
    AppData();
    ~AppData() override;
    static std::shared_ptr<AppData> create();

    const std::shared_ptr<AppSettings>& appSettings() const { return appSettings_; }
    const std::shared_ptr<AppState>& appState() const { return appState_; }

    void load();
    void save();
    void resume();

    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;

private:
    std::shared_ptr<AppSettings> appSettings_;
    std::shared_ptr<AppState> appState_;
};
