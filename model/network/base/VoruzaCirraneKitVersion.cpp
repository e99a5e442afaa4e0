#include "model/network/base/VoruzaCirraneKitVersion.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/PropertyList.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kRecordKeys[] = {"Name", "Version", "BuildNumber", "Branch", "SHA"};
constexpr const char kFoundationName[] = "CirraneKitFoundation";
constexpr const char kDevelopmentBuild[] = "<development>";

[[noreturn]] void mismatch(std::string_view format, std::initializer_list<ns::FormatArg> args)
{
    ns::raise(VoruzaCirraneKitVersion::kVersionMismatchException, format, args);
}

bool hasRecordKeys(const ns::Dictionary& record)
{
    for (const char* key : kRecordKeys)
        if (record.objectForKey(key).isNull())
            return false;
    return true;
}

// The name for reasons: "nil" when there is none.
ns::Value nameOf(const ns::Dictionary& record)
{
    const ns::Value& name = record.objectForKey("Name");
    return name.isNull() ? ns::Value("nil") : name;
}

bool isDevelopmentBuild(const ns::Dictionary& record)
{
    const ns::Value& build = record.objectForKey("BuildNumber");
    return build.string() && *build.string() == kDevelopmentBuild;
}

ns::ArrayPtr dependenciesOf(const ns::Dictionary& record)
{
    const ns::Value& dependencies = record.objectForKey("Dependencies");
    if (dependencies.isNull())
        return ns::Array::create();
    if (!dependencies.isArray())
        mismatch("Invalid version record for %@", {nameOf(record)});
    return dependencies.array();
}

} // namespace

ns::ArrayPtr VoruzaCirraneKitVersion::readSDKVersionDictionaries(const std::string& resourceFolder)
{
    auto records = ns::Array::create();
    auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(resourceFolder);
    if (!names)
        return records;
    for (const std::string& name : *names) {
        if (!name.starts_with("VoruzaCirraneKit") || !name.ends_with("Resources.bundle"))
            continue;
        auto bundle = ns::Bundle::bundleWithPath(ns::path::appendingComponent(resourceFolder, name));
        if (!bundle)
            continue;
        auto file = bundle->pathForResource("framework-version", "plist");
        if (!file)
            continue;
        auto record = ns::PropertyListSerialization::propertyListWithContentsOfFile(*file);
        if (record && record->isDictionary())
            records->addObject(*record);
    }
    return records;
}

void VoruzaCirraneKitVersion::validateSDKVersionDictionaries(const ns::ArrayPtr& records)
{
    auto working = records ? records->deepCopy() : ns::Array::create();
    std::vector<ns::Value> seen;
    bool foundationFound = false;
    const std::size_t rounds = working->count();
    for (std::size_t round = 0; round < rounds; ++round) {
        ns::Value first = working->objectAtIndex(0);
        auto record = first.dictionary();
        if (!record)
            mismatch("Invalid version record for %@", {"nil"});
        const ns::Value& name = record->objectForKey("Name");
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            mismatch("Duplicate framework record for %@", {nameOf(*record)});
        seen.push_back(name);
        if (!foundationFound && name.string() && *name.string() == kFoundationName) {
            const ns::Value& dependencies = record->objectForKey("Dependencies");
            bool none = dependencies.isNull() || (dependencies.array() && dependencies.array()->empty());
            if (!none)
                mismatch("CirraneKitFoundation has illegal dependencies.", {});
            foundationFound = true;
        }
        working->removeObjectAtIndex(0);
        validateFrameworkAndDependencies(record, working);
        working->addObject(first);
    }
    if (!foundationFound)
        mismatch("No CirraneKitFoundation version found", {});
}

void VoruzaCirraneKitVersion::validateFrameworkAndDependencies(const ns::DictionaryPtr& record,
                                                               const ns::ArrayPtr& withOtherFrameworks)
{
    if (!record || !hasRecordKeys(*record))
        mismatch("Invalid version record for %@", {record ? nameOf(*record) : ns::Value("nil")});
    const ns::Value name = nameOf(*record);
    // Held here: a range over the temporary's array would outlive the array of a record without dependencies.
    const ns::ArrayPtr dependencies = dependenciesOf(*record);
    for (const ns::Value& entry : *dependencies) {
        auto dependency = entry.dictionary();
        if (!dependency || !hasRecordKeys(*dependency))
            mismatch("Invalid dependency record %@ for %@",
                     {dependency ? nameOf(*dependency) : ns::Value("nil"), name});
        const ns::Value& required = dependency->objectForKey("Name");
        ns::DictionaryPtr present;
        if (withOtherFrameworks)
            for (const ns::Value& other : *withOtherFrameworks)
                if (auto candidate = other.dictionary(); candidate && candidate->objectForKey("Name") == required) {
                    present = candidate;
                    break;
                }
        if (!present)
            mismatch("Framework %@ requires framework %@ but framework %@ is not present", {name, required, required});
        // A development build is checked only for what it needs to be present.
        if (isDevelopmentBuild(*record) || isDevelopmentBuild(*present))
            continue;
        static constexpr std::pair<const char*, const char*> checks[] = {
            {"Version", "Framework %@ requires version %@ of %@ but version %@ is present"},
            {"BuildNumber", "Framework %@ requires build %@ of %@ but build %@ is present"},
            {"Branch", "Framework %@ requires branch %@ of %@ but branch %@ is present"},
            {"SHA", "Framework %@ requires SHA %@ of %@ but SHA %@ is present"},
        };
        for (const auto& [key, reason] : checks) {
            const ns::Value& wanted = dependency->objectForKey(key);
            const ns::Value& found = present->objectForKey(key);
            if (!(wanted == found))
                mismatch(reason, {name, wanted, required, found});
        }
    }
}

ns::DictionaryPtr VoruzaCirraneKitVersion::publicRecord(const ns::DictionaryPtr& record)
{
    auto out = record->deepCopy();
    out->setObject(ns::format("%@.%@", {record->objectForKey("Version"), record->objectForKey("BuildNumber")}),
                   "Version");
    out->setObject(ns::format("%@/%@", {record->objectForKey("Branch"), record->objectForKey("SHA")}), "Branch");
    out->removeObjectForKey("Dependencies");
    out->removeObjectForKey("BuildNumber");
    out->removeObjectForKey("SHA");
    return out;
}

ns::ArrayPtr VoruzaCirraneKitVersion::getSDKVersionDictionariesWithDependencies()
{
    // Read and validated once; a failed check raises out of this first call and from every later one.
    static const ns::ArrayPtr records = [] {
        auto read = readSDKVersionDictionaries(ns::Bundle::mainBundle()->resourcePath());
        validateSDKVersionDictionaries(read);
        return read;
    }();
    return records;
}

ns::ArrayPtr VoruzaCirraneKitVersion::frameworkVersions()
{
    static const ns::ArrayPtr versions = [] {
        auto out = ns::Array::create();
        for (const ns::Value& record : *getSDKVersionDictionariesWithDependencies())
            out->addObject(publicRecord(record.dictionary()));
        return out;
    }();
    return versions;
}
