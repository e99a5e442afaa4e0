/*
 * Holds the persistent state in memory and announces changes to it by name. Each setter goes
 * through setObservedValue with the property's key, so code that assigns a member directly
 * bypasses the observers. The owner constructs the object, calls load(), and calls
 * loadAssetContextInfo() once the model has its asset context; save() then writes everything back.
 * The settings are borrowed and not owned, so whoever creates the state has to keep them alive for
 * resume() to have an effect.
 */
#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class AppSettings;
class ColorData;
class MarkingTool;

// What the user changes by using the application: the seven tools and the current one, the colour data,
// coaching and tooltip flags and a few counters. Stored whole under the user default "appState".
class AppState : public ns::Object {
public:
    using ToolMap = std::map<std::uint32_t, std::shared_ptr<MarkingTool>>;

    // Leaves the user defaults unread apart from the width maxima taken through the settings; call
    // load() to restore the saved state.
    explicit AppState(const std::shared_ptr<AppSettings>& settings);
    ~AppState() override;
    static std::shared_ptr<AppState> initWithAppSettings(const std::shared_ptr<AppSettings>& settings);

    // Writes the stored form and flushes the user defaults at once.
    void save();
    // Reads the stored form, except the parts that need the asset context.
    void load();
    // The current project and the mobile-data choice; needs the model's asset context.
    void loadAssetContextInfo();
    // Follows the pen and pencil width maxima of the preferences.
    void resume();

    // The stored form as save() writes it.
    ns::DictionaryPtr toDictionary() const;

    // Keyed by marking type. The map is filled at construction and has no setter, though the tools
    // in it can be changed through their pointers.
    const ToolMap& availableMarkingTools() const { return availableMarkingTools_; }
    // Null once the owner has released the settings, so test the result before use.
    std::shared_ptr<AppSettings> appSettings() const { return appSettings_.lock(); }
    const std::shared_ptr<MarkingTool>& currentMarkingTool() const { return currentMarkingTool_; }
    // Pass a tool from availableMarkingTools(): saving records just the current tool's type beside
    // the settings of the tools in the map, so changes to a tool outside it would be lost. Null is
    // not allowed, because toDictionary() uses the pointer untested.
    void setCurrentMarkingTool(std::shared_ptr<MarkingTool> v)
    {
        setObservedValue("currentMarkingTool", currentMarkingTool_, std::move(v));
    }
    const std::shared_ptr<ColorData>& colorData() const { return colorData_; }
    // Must not be given null, for the same reason as the current tool.
    void setColorData(std::shared_ptr<ColorData> v) { setObservedValue("colorData", colorData_, std::move(v)); }
    // After load() this is the version stored by an earlier save, if there was one; before that,
    // the running version.
    const std::string& lastVersionLaunched() const { return lastVersionLaunched_; }
    void setLastVersionLaunched(std::string v)
    {
        setObservedValue("lastVersionLaunched", lastVersionLaunched_, std::move(v));
    }
    // Hands out the dictionary itself. Entries changed through it are saved, but without passing
    // through the setter and its notice. A null dictionary is saved as an empty one.
    const ns::DictionaryPtr& analytics() const { return analytics_; }
    void setAnalytics(ns::DictionaryPtr v) { setObservedValue("analytics", analytics_, std::move(v)); }

    // The key in each of the setters below is also the name under which the flag is stored, so
    // renaming one concerns both observers and saved data.
    bool hasSeenProjectCoachingView() const { return hasSeenProjectCoachingView_; }
    void setHasSeenProjectCoachingView(bool v)
    {
        setObservedValue("hasSeenProjectCoachingView", hasSeenProjectCoachingView_, v);
    }
    bool hasSeenBrushesCoachingView() const { return hasSeenBrushesCoachingView_; }
    void setHasSeenBrushesCoachingView(bool v)
    {
        setObservedValue("hasSeenBrushesCoachingView", hasSeenBrushesCoachingView_, v);
    }
    bool hasSeenWIPCoachingView() const { return hasSeenWIPCoachingView_; }
    void setHasSeenWIPCoachingView(bool v) { setObservedValue("hasSeenWIPCoachingView", hasSeenWIPCoachingView_, v); }
    bool hasSeenPellocModeVideoTutorialView() const { return hasSeenPellocModeVideoTutorialView_; }
    void setHasSeenPellocModeVideoTutorialView(bool v)
    {
        setObservedValue("hasSeenPellocModeVideoTutorialView", hasSeenPellocModeVideoTutorialView_, v);
    }
    bool hasSeenNewProjectTooltip() const { return hasSeenNewProjectTooltip_; }
    void setHasSeenNewProjectTooltip(bool v)
    {
        setObservedValue("hasSeenNewProjectTooltip", hasSeenNewProjectTooltip_, v);
    }
    bool hasSeenToolSizeTooltip() const { return hasSeenToolSizeTooltip_; }
    void setHasSeenToolSizeTooltip(bool v) { setObservedValue("hasSeenToolSizeTooltip", hasSeenToolSizeTooltip_, v); }
    bool hasSeenEyedropperTooltip() const { return hasSeenEyedropperTooltip_; }
    void setHasSeenEyedropperTooltip(bool v)
    {
        setObservedValue("hasSeenEyedropperTooltip", hasSeenEyedropperTooltip_, v);
    }
    bool stravenEnabled() const { return stravenEnabled_; }
    void setStravenEnabled(bool v) { setObservedValue("stravenEnabled", stravenEnabled_, v); }
    bool hasLaunchedApplication() const { return hasLaunchedApplication_; }
    void setHasLaunchedApplication(bool v) { setObservedValue("hasLaunchedApplication", hasLaunchedApplication_, v); }
    bool doNotShowAppRatingAlert() const { return doNotShowAppRatingAlert_; }
    void setDoNotShowAppRatingAlert(bool v)
    {
        setObservedValue("doNotShowAppRatingAlert", doNotShowAppRatingAlert_, v);
    }

    // The count is only kept here; raising and resetting it is left to callers of the setter.
    std::uint64_t numberOfPageSavesSinceLastAppRatingAlert() const { return numberOfPageSaves_; }
    void setNumberOfPageSavesSinceLastAppRatingAlert(std::uint64_t v)
    {
        setObservedValue("numberOfPageSavesSinceLastAppRatingAlert", numberOfPageSaves_, v);
    }
    // Empty until a value is loaded or set.
    const std::string& currentBrushesLibraryGUID() const { return currentBrushesLibraryGUID_; }
    void setCurrentBrushesLibraryGUID(std::string v)
    {
        setObservedValue("currentBrushesLibraryGUID", currentBrushesLibraryGUID_, std::move(v));
    }

    // Answers for the two properties that are objects, under the keys their setters announce.
    // Other keys, including those of the flags and counters, give null.
    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;

private:
    // These run once, from the constructor. The first needs appSettings_ to be set already; the
    // others do not depend on one another.
    void initializeMarkingTools();
    void initializeColorData();
    void initializeLastVersionLaunched();
    void initializeAnalytics();
    void initializeLibraryGUID();
    void initializeStravenSettings();

    ToolMap availableMarkingTools_;
    // Weak, so the state does not prolong the life of the settings; AppData holds both.
    std::weak_ptr<AppSettings> appSettings_;
    // Shares ownership with the map entry of the same tool, so a change to the current tool shows
    // in the map as well.
    std::shared_ptr<MarkingTool> currentMarkingTool_;
    std::shared_ptr<ColorData> colorData_;
    std::string lastVersionLaunched_;
    ns::DictionaryPtr analytics_;
    // The flags start as false, which is what a first launch sees, since load() returns early when
    // nothing is stored.
    bool hasSeenProjectCoachingView_ = false;
    bool hasSeenBrushesCoachingView_ = false;
    bool hasSeenWIPCoachingView_ = false;
    bool hasSeenPellocModeVideoTutorialView_ = false;
    bool hasSeenNewProjectTooltip_ = false;
    bool hasSeenToolSizeTooltip_ = false;
    bool hasSeenEyedropperTooltip_ = false;
    bool stravenEnabled_ = false;
    bool hasLaunchedApplication_ = false;
    bool doNotShowAppRatingAlert_ = false;
    // Saved under "numberOfPageSavesSinceLastAppRatingAlert", the name its accessors carry.
    std::uint64_t numberOfPageSaves_ = 0;
    std::string currentBrushesLibraryGUID_;
};
