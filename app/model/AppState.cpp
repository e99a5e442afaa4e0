/*
 * Builds the tools and colour data with their starting values, then converts the whole state to
 * and from one dictionary in the user defaults. Restoring takes two steps: load() handles what
 * stands alone, and loadAssetContextInfo() handles the project and the mobile-data choice once the
 * model can supply its collection and context. Saving writes the complete dictionary anew, so
 * parts whose source object is absent are copied over from the previous one. The key strings in
 * the writer and the two readers have to agree.
 */
#include "app/model/AppState.h"

#include "app/model/AppDataConstants.h"
#include "app/model/AppSettings.h"
#include "app/model/ColorData.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ToolSettings.h"
#include "device/STYStylusManager.h"
#include "platform/foundation/files/UserDefaults.h"

namespace {

constexpr const char kAppStateKey[] = "appState";

struct ToolKey {
    const char* key;
    std::uint32_t type;
};
// Pairs each tool's stored name with its marking type, for both saving and loading. Renaming a key
// makes settings saved under the old name unreachable. Each type listed must also be in
// availableMarkingTools_, because the lookups use at(), which throws for an absent key.
constexpr ToolKey kToolKeys[] = {
    {"pencil", kMarkingTypePencil},         {"pen", kMarkingTypePen},
    {"digitalEraser", kMarkingTypeEraser},  {"largeCopic", kMarkingTypeLargeCopic},
    {"smallCopic", kMarkingTypeSmallCopic}, {"brush", kMarkingTypeBrush},
    {"watercolor", kMarkingTypeWatercolor},
};

// Fetches the dictionary afresh on each call; callers test the result for null, as when nothing
// has been saved yet.
ns::DictionaryPtr storedState()
{
    return ns::UserDefaults::standardUserDefaults()->dictionaryForKey(kAppStateKey);
}

} // namespace

// Sets starting values only; stored ones arrive when load() is called. The settings pointer is set
// before the body runs because initializeMarkingTools() already uses it through resume().
AppState::AppState(const std::shared_ptr<AppSettings>& settings) : appSettings_(settings)
{
    initializeMarkingTools();
    initializeColorData();
    initializeLastVersionLaunched();
    initializeAnalytics();
    initializeLibraryGUID();
    initializeStravenSettings();
}

AppState::~AppState() = default;

std::shared_ptr<AppState> AppState::initWithAppSettings(const std::shared_ptr<AppSettings>& settings)
{
    return std::make_shared<AppState>(settings);
}

void AppState::initializeMarkingTools()
{
    availableMarkingTools_ = {
        {kMarkingTypePencil, MarkingTool::createPencil()},
        {kMarkingTypePen, MarkingTool::createPen()},
        {kMarkingTypeEraser, MarkingTool::createEraser()},
        {kMarkingTypeLargeCopic, MarkingTool::createLargeCopic()},
        {kMarkingTypeSmallCopic, MarkingTool::createSmallCopic()},
        {kMarkingTypeBrush, MarkingTool::createBrush()},
        {kMarkingTypeWatercolor, MarkingTool::createWatercolor()},
    };
    // The pencil is the current tool until load() or the setter chooses another, so the pointer is
    // not null after construction.
    currentMarkingTool_ = availableMarkingTools_.at(kMarkingTypePencil);
    // Must follow the filling of the map, since resume() looks up the pen and the pencil with
    // at().
    resume();
}

void AppState::initializeColorData()
{
    colorData_ = ColorData::create();
}

void AppState::initializeLastVersionLaunched()
{
    // The running version stands here until load() finds a stored one, so on a first launch the
    // two are the same.
    lastVersionLaunched_ = AppDataConstants::version();
}

void AppState::initializeAnalytics()
{
    analytics_ = ns::Dictionary::create();
}

void AppState::initializeLibraryGUID()
{
    currentBrushesLibraryGUID_.clear();
}

void AppState::initializeStravenSettings()
{
    stravenEnabled_ = false;
}

void AppState::resume()
{
    // The settings are held weakly; once they are gone the tools keep the widths they have.
    auto settings = appSettings();
    if (!settings)
        return;
    availableMarkingTools_.at(kMarkingTypePen)->setMaximumWidth(settings->pen()->widthMax());
    availableMarkingTools_.at(kMarkingTypePencil)->setMaximumWidth(settings->pencil()->widthMax());
}

// Collects the stored form from the model, the tools, the stylus manager and the members. With an
// asset context, the project index comes from the model's present project and not from the earlier
// save, so loadAssetContextInfo() has to run before such a save if the stored project is still
// wanted.
ns::DictionaryPtr AppState::toDictionary() const
{
    auto d = ns::Dictionary::create();
    auto model = Model::instance();
    auto context = model ? model->assetContext() : nullptr;
    if (context) {
        auto root = context->rootCollection();
        std::int64_t index = root ? root->indexOfAsset(model->project()) : kTWKNotFound;
        // The not-found constant is stored as -1, so a missing root collection or a project
        // outside it reads back as no project.
        d->setObject(std::int64_t(index == kTWKNotFound ? -1 : index), "currentProjectIndex");
        // The network state is reduced to a yes or no: 2 is stored as true, any other value as
        // false. loadAssetContextInfo() turns it back into 2 or 1.
        d->setObject(context->minimumNetworkStateForSynchronizing() == 2, "syncOverMobile");
    } else {
        // Without a context there is nothing to learn them from: keep what an earlier save stored.
        auto previous = storedState();
        for (const char* key : {"currentProjectIndex", "syncOverMobile"})
            if (previous && previous->containsKey(key))
                d->setObject(previous->objectForKey(key), key);
        // Nothing was saved earlier either, so both keys get a neutral value: no project, and no
        // syncing over mobile data.
        if (!d->containsKey("currentProjectIndex"))
            d->setObject(std::int64_t(-1), "currentProjectIndex");
        if (!d->containsKey("syncOverMobile"))
            d->setObject(false, "syncOverMobile");
    }

    for (const ToolKey& tool : kToolKeys)
        d->setObject(availableMarkingTools_.at(tool.type)->toDictionary(), tool.key);
    // The current tool and the colour data are used without a null test, so neither setter may be
    // given null before a save.
    d->setObject(currentMarkingTool_->markingTypeToPersistedValue(), "currentTool");
    d->setObject(colorData_->toDictionary(), "colorData");
    if (auto stylus = STYStylusManager::instance()) {
        d->setObject(stylus->toDictionary(), "stylusManagerData");
    } else {
        // Without a stylus manager the data saved earlier is carried over; otherwise this save
        // would erase it, since the dictionary is replaced whole.
        auto previous = storedState();
        auto kept = previous ? previous->objectForKey("stylusManagerData").dictionary() : nullptr;
        d->setObject(kept ? kept : ns::Dictionary::create(), "stylusManagerData");
    }
    d->setObject(lastVersionLaunched_, "lastVersionLaunched");
    d->setObject(analytics_ ? analytics_ : ns::Dictionary::create(), "analytics");
    d->setObject(hasSeenProjectCoachingView_, "hasSeenProjectCoachingView");
    d->setObject(hasSeenBrushesCoachingView_, "hasSeenBrushesCoachingView");
    d->setObject(hasSeenWIPCoachingView_, "hasSeenWIPCoachingView");
    d->setObject(hasSeenPellocModeVideoTutorialView_, "hasSeenPellocModeVideoTutorialView");
    d->setObject(hasSeenNewProjectTooltip_, "hasSeenNewProjectTooltip");
    d->setObject(hasSeenToolSizeTooltip_, "hasSeenToolSizeTooltip");
    d->setObject(hasSeenEyedropperTooltip_, "hasSeenEyedropperTooltip");
    d->setObject(hasLaunchedApplication_, "hasLaunchedApplication");
    // The stored key is longer than the member's name and matches the one load() reads and the
    // setter announces.
    d->setObject(numberOfPageSaves_, "numberOfPageSavesSinceLastAppRatingAlert");
    d->setObject(doNotShowAppRatingAlert_, "doNotShowAppRatingAlert");
    d->setObject(currentBrushesLibraryGUID_, "currentBrushesLibraryGUID");
    d->setObject(stravenEnabled_, "stravenEnabled");
    return d;
}

void AppState::save()
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Replaces the whole entry: a key that toDictionary() does not write is gone after this.
    defaults->setObject(toDictionary(), kAppStateKey);
    defaults->synchronize();
}

void AppState::load()
{
    auto d = storedState();
    // With nothing stored, the values from the constructor stay and no setter runs.
    if (!d)
        return;
    // A tool with no stored dictionary keeps its present settings.
    for (const ToolKey& tool : kToolKeys)
        if (auto stored = d->objectForKey(tool.key).dictionary())
            availableMarkingTools_.at(tool.type)->fromDictionary(stored);

    std::int32_t type = MarkingTool::markingTypeFromPersistedValue(d->objectForKey("currentTool").integerValue());
    // A type with no tool in the map is ignored and the current tool stays. The pointer comes from
    // the map, so the current tool and its map entry are one object.
    if (auto it = availableMarkingTools_.find(std::uint32_t(type)); it != availableMarkingTools_.end())
        setCurrentMarkingTool(it->second);

    if (auto colors = d->objectForKey("colorData").dictionary())
        colorData_->fromDictionary(colors);
    if (auto stylus = d->objectForKey("stylusManagerData").dictionary())
        if (auto manager = STYStylusManager::instance())
            manager->fromDictionary(stylus);

    // This and the values below are set only if stored, so a state saved without the key keeps
    // what the constructor gave. Here the stored version replaces the running one, and it is saved
    // again as it stands until the setter is called.
    if (const auto& v = d->objectForKey("lastVersionLaunched"); !v.isNull())
        setLastVersionLaunched(v.stringOr());
    if (const auto& v = d->objectForKey("currentBrushesLibraryGUID"); !v.isNull())
        setCurrentBrushesLibraryGUID(v.stringOr());
    if (auto analytics = d->objectForKey("analytics").dictionary())
        setAnalytics(analytics->deepCopy());
    if (const auto& v = d->objectForKey("numberOfPageSavesSinceLastAppRatingAlert"); !v.isNull())
        setNumberOfPageSavesSinceLastAppRatingAlert(v.unsignedValue());
    if (const auto& v = d->objectForKey("stravenEnabled"); !v.isNull())
        setStravenEnabled(v.boolValue());

    // Unlike the values above, the flags are assigned whether or not their key is stored, so what
    // they held before load() is overwritten.
    auto flag = [&](const char* key) { return d->objectForKey(key).boolValue(); };
    setHasSeenProjectCoachingView(flag("hasSeenProjectCoachingView"));
    setHasSeenBrushesCoachingView(flag("hasSeenBrushesCoachingView"));
    setHasSeenWIPCoachingView(flag("hasSeenWIPCoachingView"));
    setHasSeenPellocModeVideoTutorialView(flag("hasSeenPellocModeVideoTutorialView"));
    setHasSeenNewProjectTooltip(flag("hasSeenNewProjectTooltip"));
    setHasSeenToolSizeTooltip(flag("hasSeenToolSizeTooltip"));
    setHasSeenEyedropperTooltip(flag("hasSeenEyedropperTooltip"));
    setHasLaunchedApplication(flag("hasLaunchedApplication"));
    setDoNotShowAppRatingAlert(flag("doNotShowAppRatingAlert"));
}

void AppState::loadAssetContextInfo()
{
    auto d = storedState();
    if (!d)
        return;
    auto model = Model::instance();
    if (!model)
        return;
    // Without a stored index the model's project is left alone.
    if (const auto& v = d->objectForKey("currentProjectIndex"); !v.isNull()) {
        std::int64_t index = v.integerValue();
        auto root = model->rootCollection();
        std::int64_t count = root ? root->assetCount() : 0;
        // The index is checked against the present collection, which may have shrunk since the
        // save: index 3 with three assets, or -1, selects no project. Without a root the count is
        // 0, so the null root is never used.
        model->setProject(index >= 0 && index < count ? root->assetAtIndex(index) : nullptr);
    }
    // Runs even if no project was restored, but only when there is a context to set.
    if (auto context = model->assetContext())
        context->setMinimumNetworkStateForSynchronizing(d->objectForKey("syncOverMobile").boolValue() ? 2 : 1);
}

std::shared_ptr<ns::Object> AppState::objectValueForKey(const std::string& key) const
{
    if (key == "currentMarkingTool")
        return currentMarkingTool_;
    if (key == "colorData")
        return colorData_;
    return nullptr;
}
