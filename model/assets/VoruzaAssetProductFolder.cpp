#include "model/assets/VoruzaAssetProductFolder.h"

#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetPackage.h"
#include "model/network/VoruzaCloud.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"

#include <cctype>

namespace {

constexpr const char kUnsupported[] = "Unsuported option for this type.";

bool isPathWordCharacter(unsigned char c)
{
    // Bytes of UTF-8 sequences count as the word characters of other scripts.
    return std::isalnum(c) || c == '_' || c == '-' || c >= 0x80;
}

ns::ErrorPtr unsupported()
{
    return VoruzaAsset::assetError(VoruzaAssetErrorUnexpectedResponse, kUnsupported);
}

} // namespace

std::string VoruzaAssetProductFolder::pathWordForProduct(long product)
{
    switch (product) {
    case VoruzaAssetProductVexel:
        return "voruzavexel";
    case VoruzaAssetProductLibraries:
        return "voruza-libraries";
    case VoruzaAssetProductStrelo:
        return "voruza-strelo";
    case VoruzaAssetProductPelloc:
        return "voruzapelloc";
    default:
        return "";
    }
}

std::string VoruzaAssetProductFolder::pathWordOfHref(const std::string& href)
{
    std::string lower = href;
    for (auto& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    static const std::string marker = "assets/";
    for (auto at = lower.find(marker); at != std::string::npos; at = lower.find(marker, at + 1)) {
        std::size_t end = at + marker.size();
        while (end < lower.size() && isPathWordCharacter(static_cast<unsigned char>(lower[end])))
            ++end;
        if (end > at + marker.size() && end < lower.size() && lower[end] == '/')
            return lower.substr(at + marker.size(), end - at - marker.size());
    }
    return "";
}

std::shared_ptr<VoruzaAssetPackage> VoruzaAssetProductFolder::packageForDirectory(const CollectionPtr& directory,
                                                                                  const CollectionPtr& parent)
{
    const std::string word = pathWordOfHref(directory ? directory->href().value_or(std::string()) : std::string());
    if (word == pathWordForProduct(VoruzaAssetProductVexel))
        return VoruzaAssetVexelFile::initWithResourceCollection(directory, parent);
    if (word == pathWordForProduct(VoruzaAssetProductLibraries))
        return VoruzaAssetLibrary::initWithResourceCollection(directory, parent);
    if (word == pathWordForProduct(VoruzaAssetProductStrelo))
        return VoruzaAssetStreloFile::initWithResourceCollection(directory, parent);
    if (word == pathWordForProduct(VoruzaAssetProductPelloc))
        return VoruzaAssetPellocbook::initWithResourceCollection(directory, parent);
    return VoruzaAssetPackage::initWithResourceCollection(directory, parent);
}

VoruzaAssetProductFolder::ProductPtr
VoruzaAssetProductFolder::rootForProduct(long product, const std::shared_ptr<VoruzaCloud>& inCloud)
{
    return rootForProduct(product, inCloud, VoruzaAssetFolderOrderByModified, VoruzaAssetFolderOrderDescending);
}

VoruzaAssetProductFolder::ProductPtr
VoruzaAssetProductFolder::rootForProduct(long product, const std::shared_ptr<VoruzaCloud>& inCloud, long orderedByField,
                                         long orderDirection)
{
    auto collection =
        VoruzaStorageResourceCollection::collectionFromHref(ns::format("assets/%@/", {pathWordForProduct(product)}));
    // A root without a cloud would have no storage and never answer.
    auto cloud = inCloud ? inCloud : defaultCloudIfKnown();
    collection->setCloud(cloud);
    auto root = std::make_shared<VoruzaAssetProductFolder>();
    root->takeCollection(collection, orderedByField, orderDirection, std::nullopt);
    root->setCloud(cloud);
    return root;
}

VoruzaAssetFolder::Ptr VoruzaAssetProductFolder::folderFromHref(const std::string& href,
                                                                const std::shared_ptr<VoruzaCloud>& inCloud)
{
    return folderFromHref(href, inCloud, VoruzaAssetFolderOrderByName, VoruzaAssetFolderOrderAscending);
}

VoruzaAssetFolder::Ptr VoruzaAssetProductFolder::folderFromHref(const std::string& href,
                                                                const std::shared_ptr<VoruzaCloud>& inCloud,
                                                                long orderByField, long orderDirection)
{
    if (href.empty() || href.front() != '/')
        return nullptr;
    auto collection = VoruzaStorageResourceCollection::collectionFromHref(ns::format("assets%@", {href}));
    auto cloud = inCloud ? inCloud : defaultCloudIfKnown();
    collection->setCloud(cloud);
    auto folder =
        initWithResourceCollection(collection, orderByField, orderDirection, ns::path::deletingLastComponent(href));
    folder->setCloud(cloud);
    return folder;
}

void VoruzaAssetProductFolder::getNextPage(std::uint64_t limit, PageCompletion onCompletion, ErrorBlock onError)
{
    auto cloud = this->cloud();
    listNextPage(
        limit, Hold::Strong,
        [cloud](const CollectionPtr& listed, const CollectionPtr& parent) {
            Records records;
            if (auto children = listed->children())
                for (const auto& child : *children)
                    if (auto directory = std::dynamic_pointer_cast<VoruzaStorageResourceCollection>(child)) {
                        auto package = packageForDirectory(directory, parent);
                        package->setCloud(cloud);
                        records.push_back(std::move(package));
                    }
            return records;
        },
        std::move(onCompletion), std::move(onError));
}

void VoruzaAssetProductFolder::create(const std::string&, const VoruzaAssetFolder::Ptr&, FolderCompletion,
                                      ErrorBlock onError)
{
    if (onError)
        onError(unsupported());
}

void VoruzaAssetProductFolder::createInCloud(const std::string&, const VoruzaAssetFolder::Ptr&,
                                             const std::shared_ptr<VoruzaCloud>&, FolderCompletion, ErrorBlock onError)
{
    if (onError)
        onError(unsupported());
}

void VoruzaAssetProductFolder::deleteAsset(DoneBlock, ErrorBlock onError)
{
    if (onError)
        onError(unsupported());
}
