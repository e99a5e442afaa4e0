#include "ui/assets/VoruzaCommonAssetViewArrayDataSource.h"

#include "model/assets/VoruzaAssetFile.h"
#include "ui/assets/VoruzaAssetViewAdapters.h"

#include <algorithm>

std::shared_ptr<VoruzaAssetViewAdapter>
VoruzaCommonAssetViewArrayDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(itemAt<VoruzaAsset>(index));
    if (!file)
        return nullptr;
    auto adapter = std::make_shared<VoruzaAssetFileViewAdapter>();
    adapter->setAsset(std::move(file));
    return adapter;
}

std::size_t VoruzaCommonAssetViewArrayDataSource::indexOfAssetFile(const Item& item) const
{
    const auto at = std::find(arraySource_.begin(), arraySource_.end(), item);
    return at == arraySource_.end() ? kNotFound : std::size_t(at - arraySource_.begin());
}

std::shared_ptr<VoruzaAssetViewAdapter>
VoruzaAssetBrowserDesignLibraryDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    auto element = elementAtIndex(index);
    if (!element)
        return nullptr;
    auto adapter = std::make_shared<VoruzaAssetLibraryItemViewAdapter>();
    adapter->setAsset(std::move(element));
    return adapter;
}

std::shared_ptr<VoruzaAssetViewAdapter>
VoruzaPhotoAssetBrowserViewDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    auto photo = itemAt<VoruzaPhotoAsset>(index);
    if (!photo)
        return nullptr;
    auto adapter = std::make_shared<VoruzaAssetPhotoViewAdapter>();
    adapter->setAsset(std::move(photo));
    return adapter;
}
