/*
 * Declares the storage scheme as a singleton that takes the composite to work on as an argument.
 * Paths are worked out from the composite's own path on each call, so nothing here goes stale when
 * that path changes. Failure shows as false or nullopt, and the error may stay unset, for example
 * when the composite has no path.
 */
#pragma once

#include "model/storage/dcx/VoruzaDCXLocalStorage.h"

// Scheme 1, kept to open old folders: one sub-folder per branch ("current", "base", "pull", "push") with
// its manifest and the component files at their manifest paths, replaced in place.
class VoruzaDCXLocalStorageDirectories final : public VoruzaDCXLocalStorageProtocol {
public:
    // The object is owned by the function and must not be deleted.
    static const VoruzaDCXLocalStorageDirectories* instance();

    std::optional<std::string> clientDataPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> currentManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> currentBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pullManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pullBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pushManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pushBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pushJournalPathForComposite(const VoruzaDCXComposite& composite) const override;
    // False because a component's new path is its current one, so a file can change under a path
    // handed out earlier.
    bool localComponentAssetsAreImmutable() const override { return false; }

    std::optional<std::string> newPathOfComponent(const VoruzaDCXComponent& component, VoruzaDCXManifest& inManifest,
                                                  const VoruzaDCXComposite& ofComposite,
                                                  ns::ErrorPtr* withError) const override;
    // Records the file's path relative to "current" and its size in the component; a file outside
    // that folder is refused and the component left unchanged.
    [[nodiscard]] bool updateComponent(VoruzaDCXMutableComponent& component, VoruzaDCXManifest& inManifest,
                                       const VoruzaDCXComposite& ofComposite,
                                       const std::optional<std::string>& withNewPath,
                                       ns::ErrorPtr* withError) const override;
    // Does not tell whether the file exists, only where it belongs.
    std::optional<std::string> pathOfComponent(const VoruzaDCXComponent& component, VoruzaDCXManifest& inManifest,
                                               const VoruzaDCXComposite& ofComposite, bool isPulled,
                                               ns::ErrorPtr* withError) const override;
    // Replaces the whole "current" folder by the pulled one. False can also come after that
    // replacement, when moving the base manifest fails.
    [[nodiscard]] bool acceptPulledManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest,
                                            VoruzaDCXComposite& forComposite, ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool discardPullOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool discardPushOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError) const override;
    // Drops "pull", "push" and "base" but keeps "current", so the local content stays.
    [[nodiscard]] bool resetBindingOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool removeLocalFilesOfComposite(VoruzaDCXComposite& composite,
                                                   ns::ErrorPtr* withError) const override;
    // Reports zero and removes nothing, whatever the composite holds.
    std::optional<std::uint64_t> removeUnusedLocalFilesOfComposite(const VoruzaDCXComposite& composite,
                                                                   ns::ErrorPtr* withError) const override;
    // This and the two notifications below do nothing in this scheme; in particular, they delete
    // no component file.
    void updateLocalStorageDataInManifest(VoruzaDCXManifest& manifest, VoruzaDCXManifest& fromManifest) const override;
    void didRemoveComponent(const VoruzaDCXComponent& component, VoruzaDCXManifest& fromManifest) const override;
    void didRemoveLocalFileForComponent(const VoruzaDCXComponent& component,
                                        VoruzaDCXManifest& inManifest) const override;
    // Keyed by component id, with entries only for files that exist.
    std::map<std::string, std::string>
    existingLocalStoragePathsForComponentsInBranch(const VoruzaDCXCompositeBranch& branch) const override;

    // Removes the named sub-folder; true when it is not there.
    [[nodiscard]] static bool discardBranch(const std::string& name, VoruzaDCXComposite& ofComposite,
                                            ns::ErrorPtr* withError);

private:
    VoruzaDCXLocalStorageDirectories() = default;
};
