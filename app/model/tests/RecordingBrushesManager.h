#pragma once

#include "brushdata/BrushesManager.h"

#include <future>
#include <map>
#include <mutex>
#include <vector>

// Answers descriptions from a table and records the warm-up calls.
class RecordingBrushesManager : public BrushesManager {
public:
    ns::DictionaryPtr getBrushInfo(const std::optional<std::string>& guid) override
    {
        std::lock_guard lock(mutex);
        infoRequests.push_back(guid.value_or("<nil>"));
        auto it = guid ? infos.find(*guid) : infos.end();
        return it == infos.end() ? ns::Dictionary::create() : it->second->deepCopy();
    }
    void setParams(const ns::DictionaryPtr& params, const std::string& guid) override
    {
        std::lock_guard lock(mutex);
        warmed.push_back(guid);
        if (params)
            warmedOnce.set_value();
    }

    std::mutex mutex;
    std::map<std::string, ns::DictionaryPtr> infos;
    std::vector<std::string> infoRequests;
    std::vector<std::string> warmed;
    std::promise<void> warmedOnce;
};
