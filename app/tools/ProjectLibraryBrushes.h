#pragma once

#include "app/page/ProjectBrushesManager.h"
#include "app/tools/Brushes.h"

#include <memory>
#include <string>

// A project's own copies of the library brushes its pages use: one "brush<GUID>" component per brush holding
// the brush library's archive, added the first time a stroke uses the brush and removed when no page lists it
// in its "brushes" metadata. Main thread.
class ProjectLibraryBrushes : public ProjectBrushesManager {
public:
    static constexpr const char* kComponentPrefix = "brush";
    static constexpr const char* kMimeType = "application/octet-stream";

    static std::shared_ptr<ProjectLibraryBrushes> initForProject(std::shared_ptr<TWKProjectAsset> project);
    // Installs the maker of managers and the registrar of the resolver on the seam, at start-up.
    static void install();
    // Installs a new resolver in the ribbon-brush stroker; a later call replaces it.
    static void registerPellocLibraryBrushResolver();

    bool hasBrushes() override { return !brushes_.empty(); }
    bool hasBrushWithGUID(const std::string& guid) override { return brushes_.contains(guid); }
    void getBrushMap(BrushMap* map) override;
    void refreshBrushes() override;
    void collectUnused() override;
    shapes::BrushesShading brushWithGUID(const std::string& guid) override;

private:
    Brushes brushes_;
};
