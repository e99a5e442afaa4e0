#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewItem.h"

using Item = VoruzaDeviceClipboardCollectionViewItem;

std::shared_ptr<Item> Item::init()
{
    auto item = std::make_shared<Item>();
    item->initializeItem();
    return item;
}

std::shared_ptr<Item> Item::initWithDeviceLink(std::string deviceLink)
{
    auto item = init();
    item->deviceLink_ = std::move(deviceLink);
    item->contentType_ = ClipboardItemContentType::Clipping;
    return item;
}

std::shared_ptr<Item> Item::initWithName(std::string name)
{
    // Not through initializeItem: the other fields start empty, as it would leave them.
    auto item = std::make_shared<Item>();
    item->name_ = std::move(name);
    item->contentType_ = ClipboardItemContentType::Favorite;
    return item;
}

std::shared_ptr<Item> Item::initSampleWithName(std::string name)
{
    auto item = initWithName(std::move(name));
    item->contentType_ = ClipboardItemContentType::SampleFavorite;
    return item;
}

std::shared_ptr<Item> Item::initWithContentType(ClipboardItemContentType type)
{
    auto item = init();
    item->contentType_ = type;
    return item;
}

void Item::initializeItem()
{
    contentType_ = ClipboardItemContentType::Blank;
    updateImage(nullptr);
    errorLoadingImage_ = false;
}

void Item::updateImage(const std::shared_ptr<const cg::Image>& image)
{
    image_ = image;
    imageSize_ = {};
    if (auto held = image_.lock())
        imageSize_ = held->size();
}

bool Item::isMessageType() const
{
    switch (contentType_) {
    case ClipboardItemContentType::LinkPenCard:
    case ClipboardItemContentType::CopyWithPenCard:
    case ClipboardItemContentType::SaveAsFavoriteCard:
    case ClipboardItemContentType::NoFavoritesCard:
        return true;
    default:
        return false;
    }
}
