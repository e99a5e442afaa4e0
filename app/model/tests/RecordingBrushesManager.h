#pragma once

#include "brushdata/BrushesManager.h"

#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

// Answers descriptions from a table and records the warm-up calls. Its own store sits over a folder that
// is never made, so it holds no brush.
class RecordingBrushesManager : public BrushesManager {
public:
    RecordingBrushesManager()
        : BrushesManager(
              (std::filesystem::temp_directory_path() / ("pelloc-recording-brushes-" + std::to_string(::getpid())))
                  .string())
    {
    }

    ns::DictionaryPtr getBrushInfo(const std::optional<std::string>& guid) override
    {
        std::lock_guard lock(mutex);
        infoRequests.push_back(guid.value_or("<nil>"));
        auto it = guid ? infos.find(*guid) : infos.end();
        return it == infos.end() ? ns::Dictionary::create() : it->second->deepCopy();
    }
    void setParams(BrushEngine::Parameters&, const std::optional<std::string>& guid) override
    {
        std::lock_guard lock(mutex);
        warmed.push_back(guid.value_or("<nil>"));
        warmedOnce.set_value();
    }

    std::mutex mutex;
    std::map<std::string, ns::DictionaryPtr> infos;
    std::vector<std::string> infoRequests;
    std::vector<std::string> warmed;
    std::promise<void> warmedOnce;
};
