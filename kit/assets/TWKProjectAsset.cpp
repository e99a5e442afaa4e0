#include "kit/assets/TWKProjectAsset.h"

#include "kit/assets/TWKAssetContext.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/FileManager.h"

TWKProjectAsset::~TWKProjectAsset() = default;

std::shared_ptr<TWKProjectAsset> TWKProjectAsset::initWithMimetype(const std::optional<std::string>& mimetype,
                                                                   const std::optional<std::string>& guid,
                                                                   const std::optional<ns::Date>& creationDate,
                                                                   const std::weak_ptr<TWKAssetContext>& context)
{
    return std::make_shared<TWKProjectAsset>(mimetype, guid, creationDate, context);
}

std::shared_ptr<TWKProjectAsset> TWKProjectAsset::initFromManifestWithGuid(const std::string& guid,
                                                                           const std::weak_ptr<TWKAssetContext>& context)
{
    auto project = initWithMimetype(std::nullopt, guid, std::nullopt, context);
    project->readManifestFromDisk();
    return project;
}

std::optional<std::string> TWKProjectAsset::persistentFilePath() const
{
    auto context = this->context();
    if (!context)
        return std::nullopt;
    return context->projectsPath();
}

ns::ErrorPtr TWKProjectAsset::readManifestFromDisk()
{
    auto context = this->context();
    auto folder = folderPath();
    if (!context || !folder)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadUnknownError);
    ns::ErrorPtr error;
    auto composite = VoruzaDCXComposite::compositeFromPath(*folder, nullptr, &error);
    if (!composite)
        return error ? error : ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadUnknownError);
    auto current = composite->current();
    if (!current)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadCorruptFileError);
    dcxComposite_ = composite;
    name_ = current->name();
    if (auto type = current->type())
        setMimetype(*type);
    auto created = current->valueForKey("created");
    if (auto* text = created.string())
        if (auto date = context->parseDate(*text))
            setCreationDate(*date);
    auto modified = current->valueForKey("modified");
    if (auto* text = modified.string())
        if (auto date = context->parseDate(*text))
            setModificationDate(*date);
    return nullptr;
}

bool TWKProjectAsset::requiresUploadToCloud() const
{
    if (localOnly_ || !dcxComposite_)
        return false;
    auto state = dcxComposite_->committedCompositeState();
    return state && *state != "unmodified";
}

bool TWKProjectAsset::requiresMergeFromCloud() const
{
    if (!dcxComposite_)
        return false;
    auto clientData = dcxComposite_->clientDataPath();
    return clientData &&
           ns::FileManager::defaultManager()->fileExistsAtPath(ns::path::appendingComponent(*clientData, "_downloadComplete"));
}

std::shared_ptr<ns::ManagedObject> TWKProjectAsset::commitToCache()
{
    auto row = TWKAsset::commitToCache();
    if (!row)
        return nullptr;
    std::optional<std::string> etag;
    if (dcxComposite_)
        if (auto current = dcxComposite_->current())
            etag = current->etag();
    row->setValue(etag ? ns::Value(*etag) : ns::Value(), TWKAssetContext::ETAG_ATTRIBUTE());
    row->setValue(requiresUploadToCloud(), TWKAssetContext::REQUIRES_UPLOAD_ATTRIBUTE());
    row->setValue(requiresMergeFromCloud(), TWKAssetContext::REQUIRES_MERGE_ATTRIBUTE());
    return row;
}
