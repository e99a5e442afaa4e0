#pragma once

#include "platform/foundation/dates/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ns {

// The dates of a file as the disk cache needs them.
struct FileTimes {
    bool isRegular = false;
    bool isDirectory = false;
    std::uint64_t size = 0;
    // The birth time where the file system keeps one, else the modification time.
    Date creation;
    Date access;
    Date modification;
};

// The item itself (a link is not followed); nullopt when it cannot be read.
std::optional<FileTimes> fileTimesAtPath(const std::string& path);

// Sets the access date alone. Mounts with relatime or noatime do not keep access dates up to date, so a
// caller that orders files by use records each use itself.
bool setFileAccessDate(const std::string& path, Date date);

} // namespace ns
