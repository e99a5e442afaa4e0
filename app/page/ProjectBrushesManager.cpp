/*
 * Holds two process-wide callbacks that the editing tools install, and forwards to them if they
 * are set: one makes a project's manager, the other registers a brush resolver.
 */
#include "app/page/ProjectBrushesManager.h"

#include "engine/shapes/BrushesShading.h"

namespace {
ProjectBrushesManager::Maker& maker()
{
    // Built on first use, so a setter may run during static initialisation of another source file.
    static ProjectBrushesManager::Maker m;
    return m;
}
} // namespace

std::shared_ptr<ProjectBrushesManager>
ProjectBrushesManager::initForProject(const std::shared_ptr<TWKProjectAsset>& project)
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

namespace {
std::function<void()>& registrar()
{
    static std::function<void()> r;
    return r;
}
} // namespace

void ProjectBrushesManager::registerPellocLibraryBrushResolver()
{
    if (registrar())
        registrar()();
}

void ProjectBrushesManager::setBrushResolverRegistrar(std::function<void()> r)
{
    registrar() = std::move(r);
}
