#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

class TWKProjectAsset;
namespace shapes {
class BrushesShading;
}

// The brush definitions a project stores as its "brush" components. The editing tools make the real one;
// until a maker is installed, projects have none.
class ProjectBrushesManager {
public:
    using BrushMap = std::map<std::string, shapes::BrushesShading>;
    using Maker = std::function<std::shared_ptr<ProjectBrushesManager>(const std::shared_ptr<TWKProjectAsset>&)>;

    virtual ~ProjectBrushesManager() = default;

    // -initForProject: through the installed maker; nullptr without one.
    static std::shared_ptr<ProjectBrushesManager> initForProject(const std::shared_ptr<TWKProjectAsset>& project);
    static void setMaker(Maker maker);
    // Lets the ribbon-brush medium resolve a stroke's brush GUID through the projects' brushes. The editing
    // tools install what it registers; until then it does nothing.
    static void registerPellocLibraryBrushResolver();
    static void setBrushResolverRegistrar(std::function<void()> registrar);

    virtual bool hasBrushes() = 0;
    // Whether the project carries the brush; without the editing tools' manager, never.
    virtual bool hasBrushWithGUID(const std::string& /*guid*/) { return false; }
    // Adds the project's brushes by GUID.
    virtual void getBrushMap(BrushMap* map) = 0;
    // Reloads the definitions from the project's current "brush" components.
    virtual void refreshBrushes() = 0;
    // Removes the brush components no page uses and marks the project as needing a save when any went.
    virtual void collectUnused() = 0;
    // The shading of one of the project's brushes for a stroke; the editing tools' manager takes a brush it
    // lacks into the project through the brush library's archive. Without that manager: an empty shading.
    virtual shapes::BrushesShading brushWithGUID(const std::string& guid);

    // The project whose brushes are managed.
    const std::shared_ptr<TWKProjectAsset>& project() const { return project_; }
    void setProject(std::shared_ptr<TWKProjectAsset> project) { project_ = std::move(project); }

private:
    std::shared_ptr<TWKProjectAsset> project_;
};
