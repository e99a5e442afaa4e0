/*
 * Gives a new outline asset its definition in the cache.
 */
#include "brushdata/SVG.h"

#include "brushdata/Brush.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/Templates.h"

namespace brushdata {

SVG::SVG(ResolverCache* cache, std::string guid) : Asset(cache, std::move(guid))
{
    if (GUID().empty()) {
        ns::DictionaryPtr node = templates::asset("SVG");
        // The GUID must be set first, since the next line copies it into the node.
        setNewGUID(createGuid());
        node->setObject(GUID(), "GUID");
        cache->addSVGNode(node);
    }
}

} // namespace brushdata
