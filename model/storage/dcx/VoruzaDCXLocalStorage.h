#pragma once

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaDCXComponent;
class VoruzaDCXManifest;
class VoruzaDCXMutableComponent;

// Scheme numbers of a composite folder's layout.
inline constexpr long VoruzaDCXLocalStorageSchemeCopyOnWrite = 0;
inline constexpr long VoruzaDCXLocalStorageSchemeDirectories = 1;

// How a composite folder is laid out: where the branch manifests and component files lie, and the file
// half of adding, recording, accepting, discarding and cleaning up. A scheme holds no state: each is one
// shared instance, and everything lives in the folder, the manifests and the composite.
class VoruzaDCXLocalStorageProtocol {
public:
    virtual ~VoruzaDCXLocalStorageProtocol() = default;

    // Absolute paths inside the composite's folder; none while the composite has no path.
    virtual std::optional<std::string> clientDataPathForComposite(const VoruzaDCXComposite& composite) const = 0;
    virtual std::optional<std::string> currentManifestPathForComposite(const VoruzaDCXComposite& composite) const = 0;
    virtual std::optional<std::string>
    currentBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const = 0;
    virtual std::optional<std::string> pullManifestPathForComposite(const VoruzaDCXComposite& composite) const = 0;
    virtual std::optional<std::string> pullBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const = 0;
    virtual std::optional<std::string> pushManifestPathForComposite(const VoruzaDCXComposite& composite) const = 0;
    virtual std::optional<std::string> pushBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const = 0;
    virtual std::optional<std::string> pushJournalPathForComposite(const VoruzaDCXComposite& composite) const = 0;

    // Whether component files are never changed in place (new content, new file).
    virtual bool localComponentAssetsAreImmutable() const = 0;

    // Where a new file for the component is to go.
    virtual std::optional<std::string> newPathOfComponent(const VoruzaDCXComponent& component,
                                                          VoruzaDCXManifest& inManifest,
                                                          const VoruzaDCXComposite& ofComposite,
                                                          ns::ErrorPtr* withError) const = 0;
    // Records a file the caller has placed at the new path as the component's file; no path forgets it.
    [[nodiscard]] virtual bool updateComponent(VoruzaDCXMutableComponent& component, VoruzaDCXManifest& inManifest,
                                               const VoruzaDCXComposite& ofComposite,
                                               const std::optional<std::string>& withNewPath,
                                               ns::ErrorPtr* withError) const = 0;
    // The component's file, whether or not it exists yet; none for a component without a local file.
    virtual std::optional<std::string> pathOfComponent(const VoruzaDCXComponent& component,
                                                       VoruzaDCXManifest& inManifest,
                                                       const VoruzaDCXComposite& ofComposite, bool isPulled,
                                                       ns::ErrorPtr* withError) const = 0;

    // A resolved pull: the given manifest, or the pulled manifest file unchanged, becomes current.
    [[nodiscard]] virtual bool acceptPulledManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest,
                                                    VoruzaDCXComposite& forComposite,
                                                    ns::ErrorPtr* withError) const = 0;
    [[nodiscard]] virtual bool discardPullOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError) const = 0;
    [[nodiscard]] virtual bool discardPushOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError) const = 0;
    [[nodiscard]] virtual bool resetBindingOfComposite(VoruzaDCXComposite& composite,
                                                       ns::ErrorPtr* withError) const = 0;
    [[nodiscard]] virtual bool removeLocalFilesOfComposite(VoruzaDCXComposite& composite,
                                                           ns::ErrorPtr* withError) const = 0;
    // The bytes freed; none with the error.
    virtual std::optional<std::uint64_t> removeUnusedLocalFilesOfComposite(const VoruzaDCXComposite& composite,
                                                                           ns::ErrorPtr* withError) const = 0;

    virtual void updateLocalStorageDataInManifest(VoruzaDCXManifest& manifest,
                                                  VoruzaDCXManifest& fromManifest) const = 0;
    virtual void didRemoveComponent(const VoruzaDCXComponent& component, VoruzaDCXManifest& fromManifest) const = 0;
    virtual void didRemoveLocalFileForComponent(const VoruzaDCXComponent& component,
                                                VoruzaDCXManifest& inManifest) const = 0;
    // Component id to the path of its file, for the files that exist.
    virtual std::map<std::string, std::string>
    existingLocalStoragePathsForComponentsInBranch(const VoruzaDCXCompositeBranch& branch) const = 0;
};

using VoruzaDCXLocalStorageClass = const VoruzaDCXLocalStorageProtocol*;
