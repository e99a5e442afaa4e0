#pragma once

#include "platform/foundation/objects/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OGQContentPageData;

// One of the host's projects; a bare one has no name, no pages and is not published.
class OGQContentProjectData : public ns::Object {
public:
    virtual std::optional<std::string> name() const { return std::nullopt; }
    virtual std::uint64_t numberOfPages() const { return 0; }
    virtual std::shared_ptr<OGQContentPageData> pageAtIndex(std::uint64_t) const { return nullptr; }
    // The project's id on the portfolio network, when published.
    virtual std::optional<std::string> folivoID() const { return std::nullopt; }

protected:
    // The host subclasses it.
    OGQContentProjectData() = default;
};
