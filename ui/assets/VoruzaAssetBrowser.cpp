#include "ui/assets/VoruzaAssetBrowser.h"

#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/ImageNamed.h"
#include "ui/assets/VoruzaUXCommon.h"

std::shared_ptr<ns::Bundle> VoruzaUXAssetBrowserImpl::frameworkBundle()
{
    return VoruzaKitResources::assetBrowserBundle();
}

std::optional<cg::Image> VoruzaUXAssetBrowserImpl::imageNamed(const std::string& name)
{
    auto bundle = frameworkBundle();
    if (!bundle)
        return std::nullopt;
    cg::Image image = ui::imageNamed(name, bundle);
    if (image.isNull())
        return std::nullopt;
    return image;
}

long VoruzaAssetBrowserMenuDataSource::addSectionWithTitle(const std::optional<std::string>& title)
{
    sections_.push_back({title, {}});
    return sectionCount() - 1;
}

ns::IndexPath VoruzaAssetBrowserMenuDataSource::addItemInSection(long section, Item item)
{
    if (section < 0 || section >= sectionCount())
        return ns::IndexPath::indexPathForRow(-1, section);
    auto& items = sections_[std::size_t(section)].items;
    items.push_back(std::move(item));
    return ns::IndexPath::indexPathForRow(long(items.size()) - 1, section);
}

void VoruzaAssetBrowserMenuDataSource::updateItemAtIndexPath(const ns::IndexPath& path, Item item)
{
    if (dictionaryForItemAtIndexPath(path))
        sections_[std::size_t(path.section)].items[std::size_t(path.row())] = std::move(item);
}

long VoruzaAssetBrowserMenuDataSource::numberOfItemsInSection(long section) const
{
    return section >= 0 && section < sectionCount() ? long(sections_[std::size_t(section)].items.size()) : 0;
}

std::optional<std::string> VoruzaAssetBrowserMenuDataSource::titleForSection(long section) const
{
    return section >= 0 && section < sectionCount() ? sections_[std::size_t(section)].title : std::nullopt;
}

const VoruzaAssetBrowserMenuDataSource::Item*
VoruzaAssetBrowserMenuDataSource::dictionaryForItemAtIndexPath(const ns::IndexPath& path) const
{
    if (path.section < 0 || path.section >= sectionCount() || path.row() < 0 ||
        path.row() >= numberOfItemsInSection(path.section))
        return nullptr;
    return &sections_[std::size_t(path.section)].items[std::size_t(path.row())];
}

bool VoruzaAssetBrowserMenuDataSource::selectItemAtIndexPath(const ns::IndexPath& path)
{
    const Item* item = dictionaryForItemAtIndexPath(path);
    if (!item || !item->actionBlock)
        return false;
    // The action may change the model; it runs from a copy.
    auto action = item->actionBlock;
    action();
    return true;
}
