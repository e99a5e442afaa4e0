#pragma once

#include "kit/assets/TWKAsset.h"

class VoruzaDCXComposite;

// A project: a composite folder under "projects" and a cache row of type 1 with its etag and its
// upload and merge flags. Pages, components, naming and sync outcomes grow on this record.
class TWKProjectAsset : public TWKAsset {
public:
    static std::shared_ptr<TWKProjectAsset> initWithMimetype(const std::optional<std::string>& mimetype,
                                                             const std::optional<std::string>& guid,
                                                             const std::optional<ns::Date>& creationDate,
                                                             const std::weak_ptr<TWKAssetContext>& context);
    // Reads the composite; a read error is dropped.
    static std::shared_ptr<TWKProjectAsset> initFromManifestWithGuid(const std::string& guid,
                                                                     const std::weak_ptr<TWKAssetContext>& context);

    long assetType() const override { return 1; }
    const std::shared_ptr<VoruzaDCXComposite>& dcxComposite() const { return dcxComposite_; }
    const std::optional<std::string>& name() const { return name_; }

    // Local changes to push: the committed state is present and not "unmodified".
    bool requiresUploadToCloud() const;
    // A pulled branch waits: the "_downloadComplete" marker is in the client-data folder.
    bool requiresMergeFromCloud() const;

    std::optional<std::string> persistentFilePath() const override;
    ns::ErrorPtr readManifestFromDisk() override;
    std::shared_ptr<ns::ManagedObject> commitToCache() override;

    TWKProjectAsset(const std::optional<std::string>& mimetype, const std::optional<std::string>& guid,
                    const std::optional<ns::Date>& creationDate, const std::weak_ptr<TWKAssetContext>& context)
        : TWKAsset(mimetype, guid, creationDate, context)
    {
    }
    ~TWKProjectAsset() override;

private:
    std::shared_ptr<VoruzaDCXComposite> dcxComposite_;
    std::optional<std::string> name_;
    bool localOnly_ = false;
};
