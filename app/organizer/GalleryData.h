#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GalleryAsset;

// An ordered list of gallery assets in arrival order; "assetCount" is observable. Main thread.
class GalleryData : public ns::Object {
public:
    const std::vector<std::shared_ptr<GalleryAsset>>& assets() const { return assets_; }
    std::int64_t assetCount() const { return std::int64_t(assets_.size()); }
    void addAsset(const std::shared_ptr<GalleryAsset>& asset);
    // nullptr, and a log line, past the end.
    std::shared_ptr<GalleryAsset> assetAtIndex(std::uint64_t index) const;
    // By identity; kNotFound when absent.
    std::uint64_t indexOfAsset(const std::shared_ptr<GalleryAsset>& asset) const;
    static constexpr std::uint64_t kNotFound = UINT64_MAX;
    virtual std::string description() const;

private:
    std::vector<std::shared_ptr<GalleryAsset>> assets_;
};
