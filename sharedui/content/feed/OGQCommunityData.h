#pragma once

#include "platform/foundation/objects/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OGQCommunityAsset;

// A growing list of community records in arrival order; "assetCount" is observable. Main thread.
class OGQCommunityData : public ns::Object {
public:
    const std::vector<std::shared_ptr<OGQCommunityAsset>>& assets() const { return assets_; }
    std::int64_t assetCount() const { return std::int64_t(assets_.size()); }
    void addAsset(const std::shared_ptr<OGQCommunityAsset>& asset);
    // nullptr, and a log line, past the end.
    std::shared_ptr<OGQCommunityAsset> assetAtIndex(std::uint64_t index) const;
    // By identity; kNotFound when absent.
    std::uint64_t indexOfAsset(const std::shared_ptr<OGQCommunityAsset>& asset) const;
    static constexpr std::uint64_t kNotFound = UINT64_MAX;
    virtual std::string description() const;

protected:
    // The class name the log line and the description give: the organizer keeps its own.
    virtual const char* listName() const { return "OGQCommunityData"; }

private:
    std::vector<std::shared_ptr<OGQCommunityAsset>> assets_;
};
