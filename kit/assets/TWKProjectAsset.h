#pragma once

#include "kit/assets/TWKAsset.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <map>
#include <vector>

namespace cg {
class Image;
}
class TWKAssetComponent;
class TWKDocumentAsset;
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaDCXCompositeMutableBranch;
class VoruzaDCXManifestNode;
class VoruzaDCXMutableMetadata;

extern const char* const kTWKDocumentAddedNotification;
extern const char* const kTWKDocumentRemovedNotification;
extern const char* const kTWKDocumentMovedNotification;
extern const char* const kTWKDocumentIndexKey;
extern const char* const kTWKDocumentSrcIndexKey;
extern const char* const kTWKDocumentDstIndexKey;
extern const char* const kTWKThumbnailName;
extern const char* const kTWKThumbnailMimeType;

// A project: a composite folder under "projects" whose current branch holds one root child per page, in
// page order, with the pages' files as components, and a cache row of type 1 with its etag and its upload
// and merge flags. Page objects and component wrappers are views made on demand and cached here; nothing
// reaches the manifest until the project is saved. Main thread only.
class TWKProjectAsset : public TWKAsset {
public:
    using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;
    using ComponentMap = std::map<std::string, std::shared_ptr<TWKAssetComponent>>;

    static std::shared_ptr<TWKProjectAsset> initWithMimetype(const std::optional<std::string>& mimetype,
                                                             const std::optional<std::string>& guid,
                                                             const std::optional<ns::Date>& creationDate,
                                                             const std::weak_ptr<TWKAssetContext>& context);
    // Reads the composite; a read error is dropped (the caller finds an empty project).
    static std::shared_ptr<TWKProjectAsset> initFromManifestWithGuid(const std::string& guid,
                                                                     const std::weak_ptr<TWKAssetContext>& context);
    static std::shared_ptr<TWKProjectAsset>
    createProjectWithName(const std::optional<std::string>& name,
                          const std::shared_ptr<TWKCollectionAsset>& inCollection, ns::ErrorPtr* error);
    static std::shared_ptr<TWKProjectAsset> createProjectWithName(const std::optional<std::string>& name,
                                                                  const std::shared_ptr<TWKAssetContext>& inContext,
                                                                  const ns::Date& withCreationDate,
                                                                  ns::ErrorPtr* error);
    static std::shared_ptr<TWKProjectAsset>
    createProjectFromExisting(const std::string& folderPath, const std::string& withGUID,
                              const std::shared_ptr<TWKCollectionAsset>& inCollection, bool localOnly,
                              ns::ErrorPtr* error);

    long assetType() const override { return 1; }
    const std::shared_ptr<VoruzaDCXComposite>& dcxComposite() const { return dcxComposite_; }
    const std::shared_ptr<VoruzaDCXComposite>& getDCXComposite() const { return dcxComposite_; }
    const std::vector<NodePtr>& dcxChildNodes() const { return dcxChildNodes_; }
    std::int64_t namingSchemeVersion() const { return namingSchemeVersion_; }
    bool uploadingComposite() const { return uploadingComposite_; }
    bool downloadingComposite() const { return downloadingComposite_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { setObservedValue("name", name_, std::move(name)); }
    bool needsSave() const { return needsSave_; }
    void setNeedsSave(bool v) { setObservedValue("needsSave", needsSave_, v); }
    std::uint64_t projectMergedCount() const { return projectMergedCount_; }
    void setProjectMergedCount(std::uint64_t v) { setObservedValue("projectMergedCount", projectMergedCount_, v); }
    std::uint64_t documentsChangedCount() const { return documentsChangedCount_; }
    void setDocumentsChangedCount(std::uint64_t v)
    {
        setObservedValue("documentsChangedCount", documentsChangedCount_, v);
    }

    // Pages.
    std::int64_t documentCount() const { return std::int64_t(dcxChildNodes_.size()); }
    std::shared_ptr<TWKDocumentAsset> documentAtIndex(std::int64_t index);
    std::shared_ptr<TWKDocumentAsset> documentWithGuid(const std::string& guid);
    // The platform's not-found index when the page is not in the project.
    std::int64_t indexOfDocument(const std::shared_ptr<TWKDocumentAsset>& document) const;
    std::shared_ptr<TWKDocumentAsset> addDocument();
    // An index beyond the page count raises the range exception.
    std::shared_ptr<TWKDocumentAsset> insertDocumentAtIndex(std::int64_t index);
    void removeDocument(const std::shared_ptr<TWKDocumentAsset>& document);
    std::shared_ptr<TWKDocumentAsset> duplicateDocument(const std::shared_ptr<TWKDocumentAsset>& document);
    void moveDocumentAtIndex(std::int64_t from, std::int64_t toIndex);

    // Components of an owner: the project's own GUID or a page's.
    static std::string componentName(const std::string& name, const std::string& withGuid);
    // The file is moved into the composite. Nil on a branch error or when the named component waits for deletion.
    std::shared_ptr<TWKAssetComponent> addComponentWithFile(const std::string& file, const std::string& mimetype,
                                                            const std::string& name, const std::string& forGuid);
    std::shared_ptr<TWKAssetComponent> getComponent(const std::string& name, const std::string& forGuid) const;
    std::vector<std::string> allComponentNamesForGuid(const std::string& guid) const;
    std::vector<std::string> allComponentNamesWithPrefix(const std::string& prefix, const std::string& forGuid) const;
    void removeComponentWithName(const std::string& name, const std::string& forGuid);
    void removeAllComponentsForGuid(const std::string& guid);
    // Node or nil for the project; keys are the names without the owner prefix under scheme 0.
    ComponentMap getAssetComponentsOfChild(const NodePtr& node) const;
    std::size_t allComponentsCount() const;

    std::shared_ptr<TWKAssetComponent> addComponentWithFile(const std::string& file, const std::string& mimetype,
                                                            const std::string& name)
    {
        return addComponentWithFile(file, mimetype, name, guid());
    }
    std::shared_ptr<TWKAssetComponent> getComponent(const std::string& name) const
    {
        return getComponent(name, guid());
    }
    std::vector<std::string> allComponentNames() const { return allComponentNamesForGuid(guid()); }
    std::vector<std::string> allComponentNamesWithPrefix(const std::string& prefix) const
    {
        return allComponentNamesWithPrefix(prefix, guid());
    }
    void removeComponentWithName(const std::string& name) { removeComponentWithName(name, guid()); }
    void removeAllComponents() { removeAllComponentsForGuid(guid()); }

    // Thumbnails: PNG files as the component "thumbnail" with the relationship "rendition".
    [[nodiscard]] ns::ErrorPtr setThumbnail(const cg::Image* image);
    std::optional<cg::Image> getThumbnail() const;
    std::optional<std::string> getThumbnailFilePath() const;
    [[nodiscard]] ns::ErrorPtr setThumbnail(const cg::Image* image, const std::string& forGuid);
    // The same with the image already encoded as PNG, for a thumbnail stored again and again.
    [[nodiscard]] ns::ErrorPtr setThumbnailPNG(const std::vector<std::uint8_t>& png, const std::string& forGuid);
    std::optional<cg::Image> getThumbnail(const std::string& forGuid) const;
    std::optional<std::string> getThumbnailFilePath(const std::string& forGuid) const;

    // The project's metadata dictionary on the branch, stored empty on first use; callers change it in place.
    ns::DictionaryPtr metadata();
    std::string fullMetadataKey() const;
    std::shared_ptr<VoruzaDCXMutableMetadata> createMetadataForRenditionWithType(const std::string& type);
    std::string componentDirectory() const;
    // Created when missing, unless the project is deleted.
    std::optional<std::string> privateDataFolderPath() const;
    bool localOnly() const;
    void setLocalOnly(bool localOnly);

    // Saving and reading.
    std::optional<std::string> persistentFilePath() const override;
    [[nodiscard]] ns::ErrorPtr writeManifestToDisk() override;
    [[nodiscard]] ns::ErrorPtr readManifestFromDisk() override;
    std::shared_ptr<ns::ManagedObject> commitToCache() override;
    [[nodiscard]] ns::ErrorPtr save() { return saveAndSyncNow(true); }
    [[nodiscard]] ns::ErrorPtr saveAndSyncNow(bool syncNow);
    [[nodiscard]] ns::ErrorPtr revert();
    [[nodiscard]] ns::ErrorPtr commitImport();

    // Local changes to push: the committed state is present and not "unmodified"; never for a local-only project.
    bool requiresUploadToCloud() const;
    // A pulled branch waits: the "_downloadComplete" marker is in the client-data folder.
    bool requiresMergeFromCloud() const;

    // Sync outcomes, reported by the context on the main thread.
    void aboutToUpload() { uploadingComposite_ = true; }
    void uploadCompletedWithError(const ns::ErrorPtr& error);
    void updateAllComponentsFromDCX();
    void aboutToDownload() { downloadingComposite_ = true; }
    void downloadCompletedWithError(const ns::ErrorPtr& error);
    void projectMerged();
    void resetBinding();
    // Renames the folder, the composite and the project; on failure every one of them is rolled back.
    [[nodiscard]] ns::ErrorPtr updateGuid(const std::string& newGuid);
    void removedFromParentAsset() override;

    // Brings the branches of a merge onto one naming scheme; returns the base branch to merge against.
    std::shared_ptr<VoruzaDCXCompositeBranch>
    reconcileNamingSchemeVersionInBranch(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch);
    void updateNamingSchemeInBranch(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch);

    TWKProjectAsset(const std::optional<std::string>& mimetype, const std::optional<std::string>& guid,
                    const std::optional<ns::Date>& creationDate, const std::weak_ptr<TWKAssetContext>& context);
    ~TWKProjectAsset() override;

private:
    std::shared_ptr<TWKDocumentAsset> makeDocument(const NodePtr& node);
    void refreshChildNodes();
    void reindex(TWKAssetContext& context, const std::string& newGuid);
    void rebuildComponentMap();
    std::string namingSchemeKey() const;
    void renameComponentsWithPrefix(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch, const NodePtr& node,
                                    const std::string& prefix, ComponentMap* wrappers);

    std::shared_ptr<VoruzaDCXComposite> dcxComposite_;
    std::vector<NodePtr> dcxChildNodes_;
    std::map<std::string, std::shared_ptr<TWKDocumentAsset>> documents_;
    std::map<std::string, ComponentMap> components_;
    std::int64_t namingSchemeVersion_ = 0;
    bool uploadingComposite_ = false;
    bool downloadingComposite_ = false;
    bool needsSave_ = false;
    std::string name_;
    std::uint64_t projectMergedCount_ = 0;
    std::uint64_t documentsChangedCount_ = 0;
};
