/*
 * Keeps a project's brush components and an in-memory table of their archive files in step. A
 * refresh rebuilds the table from the project's component names; a lookup that misses the table
 * copies the archive from the brush library into the project and then records it; a collection
 * pass drops the components that no page lists. All three rely on the same component name, the
 * prefix followed by the GUID, so the name alone tells which brush a component holds.
 */
#include "app/tools/ProjectLibraryBrushes.h"

#include "app/tools/BrushResolver.h"
#include "brushdata/BrushesManager.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/UUID.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace {
// Must stay equal to the length of kComponentPrefix: brushWithGUID builds names from that prefix
// and guidOfComponent cuts them by this count, so "brushA1" gives back "A1".
constexpr std::size_t kPrefixLength = 5; // "brush"

std::string guidOfComponent(const std::string& name)
{
    return name.size() > kPrefixLength ? name.substr(kPrefixLength) : std::string();
}
} // namespace

std::shared_ptr<ProjectLibraryBrushes> ProjectLibraryBrushes::initForProject(std::shared_ptr<TWKProjectAsset> project)
{
    auto manager = std::make_shared<ProjectLibraryBrushes>();
    // The project has to be set before the refresh, which leaves the table empty when there is
    // none.
    manager->setProject(std::move(project));
    manager->refreshBrushes();
    return manager;
}

void ProjectLibraryBrushes::install()
{
    ProjectBrushesManager::setMaker([](const std::shared_ptr<TWKProjectAsset>& project) {
        return std::static_pointer_cast<ProjectBrushesManager>(initForProject(project));
    });
    ProjectBrushesManager::setBrushResolverRegistrar(&ProjectLibraryBrushes::registerPellocLibraryBrushResolver);
}

void ProjectLibraryBrushes::registerPellocLibraryBrushResolver()
{
    renderer::BrushesStroker::setBrushResolver(std::make_shared<BrushResolver>());
}

void ProjectLibraryBrushes::getBrushMap(BrushMap* map)
{
    if (map)
        brushes_.getBrushMap(*map);
}

void ProjectLibraryBrushes::refreshBrushes()
{
    // Cleared before the project is checked, so a manager without a project ends up empty instead
    // of keeping earlier entries.
    brushes_.clear();
    if (!project())
        return;
    for (const auto& name : project()->allComponentNamesWithPrefix(kComponentPrefix)) {
        auto component = project()->getComponent(name);
        auto path = component ? component->filePath() : std::nullopt;
        // A name without its component or file gives no entry: the page loader then says which brush is missing.
        if (!path || path->empty())
            continue;
        brushes_.insertBrush(guidOfComponent(name), *path);
    }
}

shapes::BrushesShading ProjectLibraryBrushes::brushWithGUID(const std::string& guid)
{
    // A brush already in the table needs neither the library nor the project, so it still draws
    // after the library has lost it.
    if (brushes_.contains(guid))
        return brushes_.getBrush(guid);
    if (!project())
        return Brushes::emptyShading();
    const std::string name = kComponentPrefix + guid;
    auto library = BrushesManager::instance();
    // The library is asked before the project is touched, so a GUID it does not know adds no
    // component.
    auto archive = library ? library->archiveForGUID(guid) : std::nullopt;
    if (!archive)
        return Brushes::emptyShading();
    // The component can exist although the table misses it, for instance when it had no file path
    // at the last refresh; then nothing is copied and only its path is read again.
    auto component = project()->getComponent(name);
    if (!component) {
        // The project takes the file it is given into the composite, so it gets a copy: the archive stays the
        // brush library's.
        const std::filesystem::path copy =
            std::filesystem::path(ns::FileManager::defaultManager()->temporaryDirectory()) /
            (ns::UUID::create().UUIDString() + ".brush");
        // With an error code the file calls report failure through the value instead of throwing,
        // so a failed copy ends in a log line and the empty shading.
        std::error_code error;
        std::filesystem::copy_file(archive->path(), copy, std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            ns::logError("brush archive not copied for the project: " + error.message());
            return Brushes::emptyShading();
        }
        component = project()->addComponentWithFile(copy.string(), kMimeType, name);
        std::filesystem::remove(copy, error); // left only when the project did not take it
    }
    auto path = component ? component->filePath() : std::nullopt;
    if (!path || path->empty()) {
        ns::logError("the project did not take the brush " + guid);
        return Brushes::emptyShading();
    }
    brushes_.insertBrush(guid, *path);
    // Reached only on a table miss; lookups answered from the table do not mark the project for
    // saving.
    project()->setNeedsSave(true);
    return brushes_.getBrush(guid);
}

void ProjectLibraryBrushes::collectUnused()
{
    if (!project())
        return;
    // The union over all pages: a brush stays as long as one page lists it.
    std::set<std::string> used;
    bool keepAll = false;
    for (std::int64_t i = 0; i < project()->documentCount(); ++i) {
        auto page = project()->documentAtIndex(i);
        auto metadata = page ? page->metadata() : nullptr;
        auto brushes = metadata ? metadata->objectForKey("brushes").dictionary() : nullptr;
        if (!brushes)
            continue;
        const ns::Value& list = brushes->objectForKey("used");
        if (list.isString()) {
            // "used" is either a string or an array of GUIDs. The string "all" on a single page
            // keeps every brush: with one page listing "A" and another saying "all", nothing is
            // removed.
            keepAll = keepAll || *list.string() == "all";
        } else if (auto array = list.array()) {
            for (const auto& guid : *array)
                if (guid.isString())
                    used.insert(*guid.string());
        }
    }
    if (keepAll)
        return;
    bool removed = false;
    for (const auto& name : project()->allComponentNamesWithPrefix(kComponentPrefix)) {
        const std::string guid = guidOfComponent(name);
        if (used.count(guid))
            continue;
        project()->removeComponentWithName(name);
        // The table entry goes together with the component, so no lookup returns the file of a
        // removed one.
        brushes_.eraseBrush(guid);
        removed = true;
    }
    if (removed)
        project()->setNeedsSave(true);
}
