// The store the asset benches open: one real composite copied under "P-0000"… names, all listed by the
// root collection's manifest, so that a rebuild of the cache finds every one as a project.
#pragma once

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench_assets {

inline void fillWithCopiedProjects(const std::filesystem::path& dir, const std::string& root,
                                   const std::string& rootGuid, const char* type, int count)
{
    namespace fs = std::filesystem;
    std::string source = (dir / "page.txt").string();
    std::ofstream(source) << "page";
    std::string first = root + "/projects/P-0000";
    auto composite = VoruzaDCXComposite::createWithName("Project", std::string(type), first, 0, std::string("P-0000"));
    composite->current()->addComponent(std::string("page"), std::nullopt, std::string("text/plain"), std::nullopt,
                                       std::string("page.txt"), nullptr, source, true, nullptr);
    if (!composite->commitChangesWithError(nullptr))
        std::abort();
    std::string children;
    for (int i = 0; i < count; ++i) {
        char guid[16];
        std::snprintf(guid, sizeof guid, "P-%04d", i);
        if (i)
            fs::copy(first, root + "/projects/" + guid, fs::copy_options::recursive);
        children += std::string(i ? "," : "") + "\"" + guid + "\"";
    }
    std::ofstream(root + "/collections/" + rootGuid + "/manifest")
        << "{\"id\":\"" << rootGuid << "\",\"type\":\"application/vnd.voruza.directory+json\","
        << "\"created\":\"2020-01-01T00:00:00Z\",\"modified\":\"2020-01-01T00:00:00Z\","
        << "\"sortedByCreationDate\":false,\"childAssets\":[" << children << "]}";
}

} // namespace bench_assets
