#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>

namespace artwork {
class Artwork;
}

// The loaded page: its artwork, its load status and the page tasks running on it. Main thread.
class PageContents : public ns::Object {
public:
    enum Status : std::int32_t { Loading = 0, Loaded = 1, Closed = 2 };

    static std::shared_ptr<PageContents> create() { return std::make_shared<PageContents>(); }

    // Null while there is none.
    const std::shared_ptr<artwork::Artwork>& artwork() const { return artwork_; }
    void setArtwork(std::shared_ptr<artwork::Artwork> artwork) { setObservedValue("artwork", artwork_, std::move(artwork)); }
    std::int32_t status() const { return status_; }
    void setStatus(std::int32_t status) { setObservedValue("status", status_, status); }
    std::int64_t taskCount() const { return taskCount_; }
    void setTaskCount(std::int64_t count) { setObservedValue("taskCount", taskCount_, count); }

private:
    std::shared_ptr<artwork::Artwork> artwork_;
    std::int32_t status_ = Loading;
    std::int64_t taskCount_ = 0;
};
