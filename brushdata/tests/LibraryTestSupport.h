#pragma once

#include "brushdata/LocalClient.h"
#include "brushdata/ResolverCache.h"

#include "StoreTestSupport.h"

#include <string>
#include "platform/foundation/testing/RemoveTree.h"

// Brushes as a design library hands them over: ".brush" archives of brush folders written by hand.
namespace librarytest {

using namespace storetest;

struct BrushSpec {
    std::string cls = "ribbonBrush";
    std::string guid;
    std::string name = "Stored name";
    std::string created = "2024-01-01T00:00:00Z";
    // The brush texture: "rgba", "grey" or none.
    std::string texture = "rgba";
    bool thumbnail = true;
    bool emptyThumbnail = false;
    std::string memberOf;
    // More members of the tip, as JSON members text.
    std::string tip;
};

// Asset GUIDs of a brush: its own GUID with the first digit replaced, so brushes never share assets.
inline std::string assetGUID(const std::string& guid, char kind)
{
    std::string id = guid;
    id[0] = kind;
    return id;
}

inline void writeBrushFolder(const fs::path& brushes, const BrushSpec& b)
{
    const fs::path folder = brushes / b.guid;
    fs::create_directories(folder);
    const std::string texture = b.texture.empty() ? "" : assetGUID(b.guid, 'A');
    const std::string thumbnail = b.thumbnail ? assetGUID(b.guid, 'B') : "";
    std::string tip = R"("name": )" + chr(b.name) + R"(, "diameter": )" + unit("pixel", 12.5);
    if (!b.tip.empty())
        tip += ", " + b.tip;
    writeFile(folder / "brush.json",
              preset(b.cls, b.guid, b.memberOf, texture, thumbnail, "", tip, R"("creationDate": )" + chr(b.created)));
    if (!texture.empty()) {
        const bool rgba = b.texture == "rgba";
        writeFile(folder / (texture + ".json"), assetJSON(texture, 0, 0, 4, 4, rgba ? "rgba" : "grey", rgba ? 3 : 0));
        writeFile(folder / (texture + (rgba ? ".png" : ".c55.png")), noisyPNG(4, 4, rgba, 7));
    }
    if (!thumbnail.empty()) {
        writeFile(folder / (thumbnail + ".json"), assetJSON(thumbnail, 0, 0, 2, 2, "rgba", 3));
        if (b.emptyThumbnail)
            writeFile(folder / (thumbnail + ".png"), std::string());
        else
            writeFile(folder / (thumbnail + ".png"), noisyPNG(2, 2, true, 8));
    }
}

// The brush's ".brush" archive in `dir`, made by a store of its own.
inline fs::path makeArchive(const fs::path& dir, const BrushSpec& b)
{
    const fs::path work = dir / ("make-" + b.guid);
    writeBrushFolder(work / "Brushes", b);
    const fs::path archive = dir / (b.guid + ".brush");
    {
        brushdata::ResolverCache cache;
        brushdata::LocalClient store(&cache, false);
        store.setDataDirectory(work.string());
        store.LoadAll();
        store.ArchiveBrush(b.guid, archive.string());
    }
    (void)ns::testing::removeTree(work);
    return archive;
}

} // namespace librarytest
