/*
 * Answers list, description, warm-up and archive calls from in-memory tables, and logs the last
 * three. Those methods and add() hold the one mutex for their whole body, so a lookup and its log
 * entry stay together.
 */
#include "brushdata/testing/BrushesManagerDouble.h"

#include <filesystem>

#include <unistd.h>

namespace brushdata::testing {

// The process id gives each running test process its own path; doubles within one process share
// it.
BrushesManagerDouble::BrushesManagerDouble()
    : BrushesManagerDouble(
          (std::filesystem::temp_directory_path() / ("pelloc-brushes-double-" + std::to_string(::getpid()))).string())
{
}

BrushesManagerDouble::BrushesManagerDouble(const std::string& dataDirectory) : BrushesManager(dataDirectory) {}

ns::ArrayPtr BrushesManagerDouble::getBrushList(bool)
{
    std::lock_guard lock(mutex);
    auto list = ns::Array::create();
    for (const auto& guid : guids)
        list->addObject(guid);
    return list;
}

ns::DictionaryPtr BrushesManagerDouble::getBrushInfo(const std::optional<std::string>& guid)
{
    std::lock_guard lock(mutex);
    infoRequests.push_back(guid.value_or("<nil>"));
    auto it = guid ? infos.find(*guid) : infos.end();
    // The deep copy lets a caller change its answer after the lock is gone without altering the
    // table.
    return it == infos.end() ? ns::Dictionary::create() : it->second->deepCopy();
}

void BrushesManagerDouble::setParams(BrushEngine::Parameters&, const std::optional<std::string>& guid)
{
    std::lock_guard lock(mutex);
    warmed.push_back(guid.value_or("<nil>"));
    // A promise throws if it is set twice, so the flag lets the first warm-up alone through.
    if (!warmedOnceSet_) {
        warmedOnceSet_ = true;
        warmedOnce_.set_value();
    }
}

std::optional<ns::URL> BrushesManagerDouble::archiveForGUID(const std::string& guid)
{
    std::lock_guard lock(mutex);
    archiveRequests.push_back(guid);
    auto it = archives.find(guid);
    if (it == archives.end())
        return std::nullopt;
    return ns::URL::fileURLWithPath(it->second);
}

void BrushesManagerDouble::add(const std::string& guid, ns::DictionaryPtr info)
{
    std::lock_guard lock(mutex);
    // Adding a GUID twice lists it twice but keeps just the later description.
    guids.push_back(guid);
    infos[guid] = std::move(info);
}

} // namespace brushdata::testing
