#pragma once

#include "engine/shapes/BrushesShading.h"

#include <map>
#include <string>

// The engine's side of a project's brushes: GUID to the brush's shading, whose definition is the path of the
// brush's archive in the project. Copies share the definitions.
class Brushes {
public:
    using Map = std::map<std::string, shapes::BrushesShading>;

    // Adds the brush when its GUID is new; a GUID already there keeps the path stored first.
    void insertBrush(const std::string& guid, const std::string& path);
    // Replaces the map's contents with a copy of every entry; nothing for the object's own map.
    void getBrushMap(Map& map) const;
    // A copy of the stored shading; the empty shading when the GUID is absent.
    shapes::BrushesShading getBrush(const std::string& guid) const;
    void eraseBrush(const std::string& guid) { brushes_.erase(guid); }
    bool contains(const std::string& guid) const { return brushes_.count(guid) != 0; }
    bool empty() const { return brushes_.empty(); }
    std::size_t size() const { return brushes_.size(); }
    void clear() { brushes_.clear(); }
    static shapes::BrushesShading emptyShading() { return shapes::BrushesShading("", ""); }

private:
    Map brushes_;
};
