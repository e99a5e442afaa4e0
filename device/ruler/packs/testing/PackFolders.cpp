/*
 * Builds ruler pack composites on disk from a PackSpec, so that tests can read them back. Each
 * component's bytes are first written to a staging folder beside the target, then added to the
 * composite's current branch, and one commit at the end stores the lot. The pack node goes in
 * before the shapes because they hang from it.
 */
#include "device/ruler/packs/testing/PackFolders.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/graphics/ImageIO.h"

#include <filesystem>
#include <fstream>

namespace packs_testing {

namespace {

// A call can fail without filling in an error, which then reads like "committing: failed".
std::string describe(const ns::ErrorPtr& error, const std::string& what)
{
    return what + ": " + (error ? error->localizedDescription() : std::string("failed"));
}

} // namespace

std::string writePackFolder(const std::string& folder, const PackSpec& spec)
{
    const std::filesystem::path staging = std::filesystem::path(folder).string() + ".staging";
    std::filesystem::create_directories(staging);
    auto composite = VoruzaDCXComposite::compositeWithName("Pack", "application/vnd.voruza.stravenpack+dcx", folder, 0,
                                                           std::nullopt);
    if (!composite)
        return "no composite at " + folder;
    auto branch = composite->current();
    ns::ErrorPtr error;
    auto node = VoruzaDCXMutableManifestNode::createWithId(spec.nodeId, spec.name);
    if (spec.traceable)
        node->setValue(ns::Value(*spec.traceable), "stravenPack#traceable");
    // The shapes below take the node returned here as their parent, not the one passed in.
    auto added = branch->addChild(node, nullptr, &error);
    if (!added)
        return describe(error, "adding the pack node");
    int n = 0;
    for (const auto& [id, coords] : spec.shapes) {
        const auto file = (staging / ("shape" + std::to_string(n++) + ".svg")).string();
        // The stream is a temporary, so the file is flushed and closed before addComponent is
        // given its path.
        std::ofstream(file) << coords;
        // n has already moved on: the first shape is staged as shape0.svg but stored as
        // shapes/1.svg.
        if (!branch->addComponent(std::string("shape"), id, std::string("image/svg+xml"), std::string("rendition"),
                                  "shapes/" + std::to_string(n) + ".svg", added, file, true, &error))
            return describe(error, "adding shape " + id);
    }
    if (spec.icon) {
        const auto file = (staging / "icon.png").string();
        cg::writeImageFile(spec.icon, file, cg::ImageType::PNG);
        // The null parent puts the icon at the root, beside the pack node.
        if (!branch->addComponent(std::string("icon"), std::string("icon-1"), std::string("image/png"),
                                  std::string("icon"), std::string("icon.png"), nullptr, file, true, &error))
            return describe(error, "adding the icon");
    }
    if (!composite->commitChangesWithError(&error))
        return describe(error, "committing");
    std::filesystem::remove_all(staging);
    return {};
}

std::string polygonCoords(const std::vector<std::pair<double, double>>& points)
{
    std::string text;
    // Points (0,0) and (10,0) give "M 0.000000,0.000000", "L 10.000000,0.000000" and "z" on
    // separate lines; std::to_string keeps six decimals.
    for (std::size_t i = 0; i < points.size(); ++i)
        text += (i ? "L " : "M ") + std::to_string(points[i].first) + "," + std::to_string(points[i].second) + "\n";
    return text + "z\n";
}

} // namespace packs_testing
