// The parser's steps in the local theme store. Contexts are confined to their thread, so every step that
// looks up, writes or deletes a record runs on the main thread with the main thread's context; the range
// query and the reading of all explore themes run on the calling thread with a context of their own.
#include "color/service/VoruzaColorThemeParser.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorLocalStore.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <limits>
#include <set>

namespace {

using VoruzaColorLocalStore::kBaseThemeEntity;

// At once on the main thread, else waiting for it.
void onMain(std::function<void()> block)
{
    if (ns::RunLoop::isMainThread())
        block();
    else
        ns::dispatch::sync(ns::dispatch::mainQueue(), std::move(block));
}

ns::ManagedObjectPtr firstRecord(const ns::ManagedObjectContextPtr& context, ns::PredicatePtr predicate)
{
    auto found = context->executeFetchRequest(ns::FetchRequest(kBaseThemeEntity, std::move(predicate)));
    return found && !found->empty() ? found->front() : nullptr;
}

// Main thread only.
ns::ManagedObjectPtr recordWithIdentifier(const std::string& identifier)
{
    ns::ManagedObjectContextPtr context;
    if (!VoruzaColorSyncManager::sharedManager().localStorageContext(context))
        return nullptr;
    return firstRecord(context, ns::Predicate::equal("identifier", identifier));
}

ns::ManagedObjectPtr recordWithThemeID(std::int64_t themeID)
{
    ns::ManagedObjectContextPtr context;
    if (themeID == 0 || !VoruzaColorSyncManager::sharedManager().localStorageContext(context))
        return nullptr;
    return firstRecord(context, ns::Predicate::equal("themeID", themeID));
}

VoruzaColorThemeModelPtr modelFromRecord(const ns::ManagedObject& record)
{
    auto model = VoruzaColorThemeModel::create();
    model->setSort_order(record.valueForKey("sort_order").doubleValue());
    if (const std::string* identifier = record.valueForKey("identifier").string())
        model->setGuid(*identifier);
    model->setHarmonyRule(std::int32_t(record.valueForKey("harmonyRule").integerValue()));
    model->setBaseColorIndex(record.valueForKey("baseColorIndex").unsignedValue());
    model->setLabel(record.valueForKey("themeTitle").stringOr());
    model->setThemeID(record.valueForKey("themeID").integerValue());
    model->setIsPublic(record.valueForKey("isPublic").boolValue());
    model->setAuthorName(record.valueForKey("themeAuthor").stringOr());
    model->setColors(std::make_shared<std::vector<std::shared_ptr<VoruzaColor>>>(
        VoruzaColorLocalStore::colorsFromColorList(record.valueForKey("colors").stringOr())));
    return model;
}

// Main thread only. Puts the theme into the explore collection and its record into the main context, and
// answers the record, whose changes are not saved yet; none without a store.
ns::ManagedObjectPtr recordExploreTheme(const VoruzaColorThemeModelPtr& theme)
{
    auto explore = VoruzaColorAppModel::sharedModel().exploreThemeCollection();
    if (theme->label().empty())
        theme->setLabel(VoruzaColorAppModel::localizedString("Theme ") +
                        std::to_string(explore->collection()->count() + 1));
    ns::ManagedObjectPtr record;
    const bool known = theme->guid().has_value();
    if (known) {
        record = recordWithIdentifier(*theme->guid());
    } else {
        ns::ManagedObjectContextPtr context;
        if (VoruzaColorSyncManager::sharedManager().localStorageContext(context))
            record = context->insertNewObjectForEntityForName(kBaseThemeEntity);
    }
    theme->setExploreTheme(record ? std::make_shared<VoruzaColorBaseThemeRecord>(record) : nullptr);
    if (theme->sort_order() == 0)
        theme->setSort_order(ns::Date::now().timeIntervalSince1970());
    if (known) {
        explore->updateCollectionThemeWithTheme(theme);
    } else {
        theme->setGuid(VoruzaColorThemeModel::guidString());
        explore->addTheme(theme);
    }
    if (!record)
        return nullptr;
    record->setValue(*theme->guid(), "identifier");
    record->setValue(theme->sort_order(), "sort_order");
    record->setValue(theme->themeID(), "themeID");
    record->setValue(theme->isPublic(), "isPublic");
    record->setValue(theme->label(), "themeTitle");
    record->setValue(theme->authorName(), "themeAuthor");
    record->setValue(std::int64_t(theme->baseColorIndex()), "baseColorIndex");
    record->setValue(std::int64_t(theme->harmonyRule()), "harmonyRule");
    record->setValue(VoruzaColorLocalStore::colorListFromColors(*theme->colors()), "colors");
    return record;
}

// A failed save keeps the models and the collection as they are.
void saveExploreRecords(ns::ManagedObjectContext& context)
{
    if (ns::ErrorPtr error; !context.save(&error))
        ns::logError("The explore theme could not be saved: " + (error ? error->description() : std::string()));
}

// Main thread only. Whether a received theme is to be recorded: not when the store holds it with an equal or
// greater view count. A theme it holds keeps its record's identifier.
bool takesReceivedTheme(VoruzaColorThemeModel& theme)
{
    auto stored = recordWithThemeID(theme.themeID());
    if (!stored)
        return true;
    if (stored->valueForKey("sort_order").doubleValue() >= theme.sort_order())
        return false;
    if (const std::string* identifier = stored->valueForKey("identifier").string())
        theme.setGuid(*identifier);
    return true;
}

} // namespace

bool VoruzaColorThemeParser::removeExploreThemeFromDatabaseWithGUID(const std::string& identifier)
{
    onMain([&] {
        if (auto record = recordWithIdentifier(identifier)) {
            auto context = record->managedObjectContext();
            context->deleteObject(record);
            if (ns::ErrorPtr error; !context->save(&error))
                ns::logError("The explore theme could not be removed from the store: " +
                             (error ? error->description() : std::string()));
        }
    });
    return true;
}

std::optional<std::vector<ns::ManagedObjectPtr>>
VoruzaColorThemeParser::localDBThemesWithstartTime(double start, double end, bool isMyThemes)
{
    ns::ManagedObjectContextPtr context;
    if (!VoruzaColorSyncManager::sharedManager().localStorageContext(context))
        return std::nullopt;
    ns::FetchRequest request(
        isMyThemes ? VoruzaColorLocalStore::kMyThemeEntity : kBaseThemeEntity,
        ns::Predicate::andPredicate({ns::Predicate::greaterOrEqual("sort_order", start),
                                     ns::Predicate::less("sort_order", end), ns::Predicate::notEqual("themeID", 0)}));
    return context->executeFetchRequest(request);
}

void VoruzaColorThemeParser::getLocalExploreThemeWithGUID(const std::string& identifier,
                                                          std::function<void(ns::ManagedObjectPtr)> completion)
{
    onMain([&] { completion(recordWithIdentifier(identifier)); });
}

void VoruzaColorThemeParser::getExploreThemeWithId(std::int64_t themeID,
                                                   std::function<void(ns::ManagedObjectPtr)> completion)
{
    onMain([&] { completion(recordWithThemeID(themeID)); });
}

void VoruzaColorThemeParser::getExploreThemesFromLocalStorage(std::function<void(VoruzaColorThemeSetPtr)> completion)
{
    auto read = [completion = std::move(completion)] {
        // A fresh set for every read: the one a caller installed as its collection is never emptied under it.
        auto themes = VoruzaColorThemeOrderedSet::create();
        ns::ManagedObjectContextPtr context;
        if (!VoruzaColorSyncManager::sharedManager().localStorageContext(context)) {
            completion(themes);
            return;
        }
        ns::FetchRequest request(kBaseThemeEntity);
        request.sortDescriptors = {{"sort_order", false}};
        if (!context->countForFetchRequest(request)) {
            completion(themes);
            return;
        }
        auto records = context->executeFetchRequest(request);
        if (!records) {
            completion(VoruzaColorThemeOrderedSet::create());
            return;
        }
        for (const auto& record : *records)
            themes->addObject(modelFromRecord(*record));
        completion(themes);
    };
    if (ns::RunLoop::isMainThread())
        ns::dispatch::async(ns::dispatch::globalQueue(), std::move(read));
    else
        read();
}

void VoruzaColorThemeParser::saveToDiskExploreTheme(const VoruzaColorThemeModelPtr& theme)
{
    onMain([&] {
        if (auto record = recordExploreTheme(theme))
            saveExploreRecords(*record->managedObjectContext());
    });
}

void VoruzaColorThemeParser::updateExploreDatabaseWithTheme(const VoruzaColorThemeModelPtr& theme) const
{
    // A theme without an id would be a new record at every answer, which pruning never removes.
    if (theme->themeID() == 0)
        return;
    ns::ManagedObjectContextPtr context;
    if (!VoruzaColorSyncManager::sharedManager().localStorageContext(context))
        return;
    bool record = true;
    onMain([&] { record = takesReceivedTheme(*theme); });
    if (!record)
        return;
    theme->setCurrentSaveState(3);
    theme->setExpectedSaveState(3);
    theme->saveToDiskExploreThemes();
}

void VoruzaColorThemeParser::parseExploreThemesFromDictionary(const ns::Value& answer,
                                                              std::vector<VoruzaColorThemeModelPtr>& into) const
{
    const std::size_t first = into.size();
    readExploreThemesFromDictionary(answer, into);
    std::set<std::int64_t> received;
    for (std::size_t i = first; i < into.size(); ++i)
        received.insert(into[i]->themeID());
    // The answer's themes are recorded in one visit to main and saved in one transaction: a save is synced,
    // and one sync for each theme kept main (and the request waiting on it) on the disk for the whole answer.
    // Without a store there is nothing to record, and main is not asked.
    if (ns::ManagedObjectContextPtr context; !VoruzaColorSyncManager::sharedManager().localStorageContext(context))
        return;
    onMain([&] {
        ns::ManagedObjectContextPtr context;
        if (!VoruzaColorSyncManager::sharedManager().localStorageContext(context))
            return;
        bool recorded = false;
        for (std::size_t i = first; i < into.size(); ++i) {
            const auto& theme = into[i];
            // A theme without an id would be a new record at every answer, which pruning never removes.
            if (theme->themeID() == 0 || !takesReceivedTheme(*theme))
                continue;
            theme->setCurrentSaveState(3);
            theme->setExpectedSaveState(3);
            recorded = recordExploreTheme(theme) || recorded;
        }
        if (recorded)
            saveExploreRecords(*context);
    });
    auto stored = localDBThemesWithstartTime(0, std::numeric_limits<double>::max(), false);
    if (!stored || stored->size() == into.size() - first)
        return;
    std::vector<std::pair<std::int64_t, std::string>> gone;
    for (const auto& record : *stored) {
        const std::int64_t themeID = record->valueForKey("themeID").integerValue();
        if (!received.count(themeID))
            gone.emplace_back(themeID, record->valueForKey("identifier").stringOr());
    }
    auto explore = VoruzaColorAppModel::sharedModel().exploreThemeCollection();
    for (const auto& [themeID, identifier] : gone) {
        removeExploreThemeFromDatabaseWithGUID(identifier);
        onMain([&, themeID = themeID] {
            if (auto member = explore->themeWithThemeID(themeID))
                explore->deleteTheme(member);
        });
    }
}
