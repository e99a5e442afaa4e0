#pragma once

#include "model/storage/dcx/VoruzaDCXLocalStorage.h"

// Scheme 0: branch manifests side by side, every component file in the flat "components" folder under a
// storage id that the manifests' maps record. Files never change; unused ones are cleaned up.
class VoruzaDCXLocalStorageCopyOnWrite final : public VoruzaDCXLocalStorageProtocol {
public:
    static const VoruzaDCXLocalStorageCopyOnWrite* instance();

    std::optional<std::string> clientDataPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> currentManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> currentBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pullManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pullBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pushManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pushBaseManifestPathForComposite(const VoruzaDCXComposite& composite) const override;
    std::optional<std::string> pushJournalPathForComposite(const VoruzaDCXComposite& composite) const override;
    bool localComponentAssetsAreImmutable() const override { return true; }

    std::optional<std::string> newPathOfComponent(const VoruzaDCXComponent& component, VoruzaDCXManifest& inManifest,
                                                  const VoruzaDCXComposite& ofComposite,
                                                  ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool updateComponent(VoruzaDCXMutableComponent& component, VoruzaDCXManifest& inManifest,
                                       const VoruzaDCXComposite& ofComposite,
                                       const std::optional<std::string>& withNewPath,
                                       ns::ErrorPtr* withError) const override;
    std::optional<std::string> pathOfComponent(const VoruzaDCXComponent& component, VoruzaDCXManifest& inManifest,
                                               const VoruzaDCXComposite& ofComposite, bool isPulled,
                                               ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool acceptPulledManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest,
                                            VoruzaDCXComposite& forComposite, ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool discardPullOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool discardPushOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool resetBindingOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError) const override;
    [[nodiscard]] bool removeLocalFilesOfComposite(VoruzaDCXComposite& composite,
                                                   ns::ErrorPtr* withError) const override;
    std::optional<std::uint64_t> removeUnusedLocalFilesOfComposite(const VoruzaDCXComposite& composite,
                                                                   ns::ErrorPtr* withError) const override;
    void updateLocalStorageDataInManifest(VoruzaDCXManifest& manifest, VoruzaDCXManifest& fromManifest) const override;
    void didRemoveComponent(const VoruzaDCXComponent& component, VoruzaDCXManifest& fromManifest) const override;
    void didRemoveLocalFileForComponent(const VoruzaDCXComponent& component,
                                        VoruzaDCXManifest& inManifest) const override;
    std::map<std::string, std::string>
    existingLocalStoragePathsForComponentsInBranch(const VoruzaDCXCompositeBranch& branch) const override;

    // The manifest's map of component id to storage id; none when absent and not to be created.
    static ns::DictionaryPtr getStorageIdLookupOfManifest(const VoruzaDCXManifest& manifest, bool createIfNecessary);
    // The recorded storage id; one is allotted and recorded when none is, except for an unmanaged component.
    static std::optional<std::string> storageIdForComponent(const VoruzaDCXComponent& component,
                                                            VoruzaDCXManifest& ofManifest);
    // None removes the entry.
    static void setStorageId(const std::optional<std::string>& storageId, const VoruzaDCXComponent& forComponent,
                             VoruzaDCXManifest& ofManifest);
    [[nodiscard]] static bool discardBaseOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError);
    // A new UUID with the extension of the component's path, when it has one. Nothing is recorded.
    static std::string storageIdWithPathExtension(const VoruzaDCXComponent& component);

private:
    VoruzaDCXLocalStorageCopyOnWrite() = default;
};
