#pragma once

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include <string>

namespace voruzadcx::fuzz {

// Every component of a manifest read from outside, placed in both storage schemes: whatever its path
// and storage id say, a file path answered lies inside the folder it belongs to.
inline std::string checkComponentPaths(const std::shared_ptr<VoruzaDCXManifest>& manifest)
{
    const std::string root = "/fuzz/composite";
    struct Scheme {
        long number;
        const char* folders[2]; // not pulled, pulled
    } schemes[] = {{0, {"/components/", "/components/"}}, {1, {"/current/", "/pull/"}}};
    for (const auto& scheme : schemes) {
        auto composite = VoruzaDCXComposite::createWithManifest(manifest->copy(), root, scheme.number);
        auto held = composite->manifest();
        if (!held)
            return "the copy of a read manifest is missing";
        for (const auto& [id, component] : held->allComponents()) {
            for (bool pulled : {false, true}) {
                ns::ErrorPtr error;
                auto path = composite->localStorage()->pathOfComponent(*component, *held, *composite, pulled, &error);
                if (!path)
                    continue;
                std::string folder = root + scheme.folders[pulled ? 1 : 0];
                if (path->compare(0, folder.size(), folder) != 0 || path->size() == folder.size() ||
                    path->find('\0') != std::string::npos)
                    return "component path " + *path + " outside " + folder;
            }
        }
        auto target = manifest->copy();
        composite->updateLocalStorageDataInManifest(*target, *held);
        VoruzaDCXLocalStorageCopyOnWrite::getStorageIdLookupOfManifest(*target, false);
    }
    return {};
}

} // namespace voruzadcx::fuzz
