#pragma once

// What the market's records share: reading the service's JSON, the market cache's disk level and image decoding.
// Used by the records' sources only.

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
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

// The name under which the image download cache keeps the decoded picture of a market cache entry.
std::string imageKey(const std::string& guid, const std::string& key);

// A picture and the bytes it came from; the picture is null, with the decoder's error, when they are none.
using PictureBlock = std::function<void(const ns::Data& data, const cg::Image& image)>;
using NoPictureBlock = std::function<void(const ns::ErrorPtr& error)>;

enum class CacheRead { Started, Absent, Failed };
// When the market cache holds the entry, starts reading it from the disk level and decoding it on a worker
// (the image download cache's, at the picture's own size): `onHit` gets the bytes and the picture on the main
// queue. `onMiss` runs there instead when the entry went away meanwhile, or when it no longer decodes, in which
// case it is removed first: the caller fetches it again either way. Absent when the cache holds no such entry (or
// is not configured); Failed, with `error` set, when the read could not start.
CacheRead readCached(const std::string& guid, const std::string& key, PictureBlock onHit, std::function<void()> onMiss,
                     ns::ErrorPtr* error);
// Bytes the service sent: decoded on a worker, stored into the disk level only when they decode (a failed store
// only costs a later fetch), then `onPicture` on the main queue; bytes that are no picture are kept nowhere and
// reach `onNoPicture`.
void storeDecoded(const ns::Data& data, const std::string& guid, const std::string& key, PictureBlock onPicture,
                  NoPictureBlock onNoPicture);

} // namespace voruza::market
