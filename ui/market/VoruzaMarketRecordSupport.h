#pragma once

// What the market's records share: reading the service's JSON, the market cache's disk level and image decoding.
// Used by the records' sources only.

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace voruza::market {

// Runs the block on the main queue, after the current turn.
void onMain(std::function<void()> block);

// The value at a path of keys; null where a level is missing or no dictionary.
ns::Value member(const ns::DictionaryPtr& dictionary, std::initializer_list<const char*> path);
// A string value, or none for any other kind.
std::optional<std::string> text(const ns::Value& value);
// A number's value, or 0 for any other kind.
std::int64_t integer(const ns::Value& value);
double real(const ns::Value& value);

// The error block's error for a request the caller's arguments rule out.
ns::ErrorPtr networkError(long code, const std::string& details);

// The bytes as an image; a null image when they are none.
cg::Image decoded(const ns::Data& data);

enum class CacheRead { Started, Absent, Failed };
// When the market cache holds the entry, starts reading it from the disk level: `onHit` gets the bytes on the
// main queue, or `onMiss` runs there when the entry went away meanwhile. Absent when the cache holds no such
// entry (or is not configured); Failed, with `error` set, when the read could not start.
CacheRead readCached(const std::string& guid, const std::string& key, std::function<void(const ns::Data&)> onHit,
                     std::function<void()> onMiss, ns::ErrorPtr* error);
// Stores into the disk level; a failed store only costs a later fetch.
void storeCached(const ns::Data& data, const std::string& guid, const std::string& key);

} // namespace voruza::market
