#pragma once

#include "brushdata/BrushesManager.h"

#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace brushdata::testing {

// The brush library as its callers ask it: the brush list, descriptions and archives from tables, with a
// record of what was asked. Its own store sits over a folder that is never made unless one is given, so
// it holds no brush of its own.
class BrushesManagerDouble : public BrushesManager {
public:
    BrushesManagerDouble();
    explicit BrushesManagerDouble(const std::string& dataDirectory);

    // `guids` in order, whatever `all` asks.
    ns::ArrayPtr getBrushList(bool all) override;
    // A copy of the brush's row of `infos`, empty for any other; recorded in `infoRequests`.
    ns::DictionaryPtr getBrushInfo(const std::optional<std::string>& guid) override;
    // Fills nothing; recorded in `warmed`, and the first one ends `firstWarmUp`.
    void setParams(BrushEngine::Parameters& params, const std::optional<std::string>& guid) override;
    // The file of the brush's row of `archives`, nothing for any other; recorded in `archiveRequests`.
    std::optional<ns::URL> archiveForGUID(const std::string& guid) override;

    // Puts the brush at the end of the list with its description.
    void add(const std::string& guid, ns::DictionaryPtr info);
    // Ready once the first brush has been warmed up (a nothing GUID reads "<nil>").
    [[nodiscard]] std::shared_future<void> firstWarmUp() const { return firstWarmUp_; }

    // Guards every table and record below: the code under test calls in from worker threads too.
    std::mutex mutex;
    std::vector<std::string> guids;
    std::map<std::string, ns::DictionaryPtr> infos;
    std::map<std::string, std::string> archives; // GUID to the path of its ".brush" archive
    std::vector<std::string> infoRequests;
    std::vector<std::string> warmed;
    std::vector<std::string> archiveRequests;

private:
    std::promise<void> warmedOnce_;
    bool warmedOnceSet_ = false;
    std::shared_future<void> firstWarmUp_ = warmedOnce_.get_future().share();
};

} // namespace brushdata::testing
