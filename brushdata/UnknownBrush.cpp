/*
 * Registers a minimal placeholder preset in the cache as soon as the brush is constructed, under
 * the given GUID or a new one.
 */
#include "brushdata/UnknownBrush.h"

#include "brushdata/ResolverCache.h"
#include "brushdata/TypedValue.h"

namespace brushdata {

UnknownBrush::UnknownBrush(ResolverCache* cache, std::string guid) : Brush(cache, guid.empty() ? createGuid() : guid)
{
    // GUID() is used because the argument may be empty, with the real identifier generated for the
    // base class.
    auto preset = ns::Dictionary::create({{"class", "brushPreset"},
                                          {"name", typed::makeChar("UnkownBrush")},
                                          {"brush", ns::Dictionary::create({{"class", "unknownBrush"}})},
                                          {"creationDate", typed::makeChar("")},
                                          {"GUID", typed::makeChar(GUID())}});
    cache->addBrushNode(preset);
}

} // namespace brushdata
