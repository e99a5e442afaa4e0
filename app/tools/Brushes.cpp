/*
 * Stores brush shadings by GUID and hands them out by value.
 */
#include "app/tools/Brushes.h"

void Brushes::insertBrush(const std::string& guid, const std::string& path)
{
    // The first guid is the key; the second and the path construct the shading.
    brushes_.try_emplace(guid, guid, path);
}

void Brushes::getBrushMap(Map& map) const
{
    if (&map == &brushes_)
        return;
    map = brushes_;
}

shapes::BrushesShading Brushes::getBrush(const std::string& guid) const
{
    auto it = brushes_.find(guid);
    return it == brushes_.end() ? emptyShading() : it->second;
}
