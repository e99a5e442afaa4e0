#include "app/page/ProjectBrushesManager.h"

#include "engine/shapes/BrushesShading.h"

namespace {
ProjectBrushesManager::Maker& maker()
{
    static ProjectBrushesManager::Maker m;
    return m;
}
} // namespace

std::shared_ptr<ProjectBrushesManager> ProjectBrushesManager::initForProject(const std::shared_ptr<TWKProjectAsset>& project)
{
    return maker() ? maker()(project) : nullptr;
}

void ProjectBrushesManager::setMaker(Maker m)
{
    maker() = std::move(m);
}

shapes::BrushesShading ProjectBrushesManager::brushWithGUID(const std::string&)
{
    return shapes::BrushesShading("", "");
}
