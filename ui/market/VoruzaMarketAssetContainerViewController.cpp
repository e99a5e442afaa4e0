#include "ui/market/VoruzaMarketAssetContainerViewController.h"

#include "model/network/VoruzaCloud.h"
#include "platform/foundation/Selector.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "ui/market/VoruzaMarketAssetMainViewController.h"
#include "ui/market/VoruzaMarketDataSource.h"
#include "ui/market/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>

namespace {

using Container = VoruzaMarketAssetContainerViewController;

std::string text(const char* key, const char* fallback)
{
    auto value = VoruzaUXMarketAssetBrowserImpl::localizedString(key);
    return value.empty() || value == key ? fallback : value;
}

} // namespace

std::shared_ptr<Container> VoruzaMarketAssetContainerViewController::create()
{
    return make<Container>();
}

void VoruzaMarketAssetContainerViewController::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    VoruzaMarketDownloadContainerViewController::setCloud(std::move(cloud));
    if (dataSource_)
        dataSource_->setCloud(this->cloud());
    if (grid_)
        grid_->setCloud(this->cloud());
}

long VoruzaMarketAssetContainerViewController::columnsForSize(const ui::Size& size) const
{
    if (cloud() && cloud()->isPrivateCloud())
        return 1;
    return size.width > size.height ? 3 : 2;
}

void VoruzaMarketAssetContainerViewController::viewDidLoad()
{
    VoruzaMarketDownloadContainerViewController::viewDidLoad();
    setTitle(text("MARKET_ASSETS_TITLE", "Market"));
    std::weak_ptr<Container> weak = std::static_pointer_cast<Container>(shared_from_this());
    close_ = ui::BarButtonItem::createWithTitle(text("MARKET_ASSETS_CLOSE_BUTTON_TITLE", "Close"),
                                                ui::BarButtonItemStyle::Plain,
                                                ns::Selector(this, "closeButtonTapped", [weak] {
                                                    if (auto self = weak.lock())
                                                        self->closeButtonTapped();
                                                }));
    navigationItem()->setLeftBarButtonItem(close_);

    auto main = mainViewController();
    dataSource_ = VoruzaMarketDataSource::create();
    dataSource_->setCloud(cloud());
    if (main) {
        dataSource_->setCategoryFilter(main->filter());
        dataSource_->setCategoryFilterInclusive(main->filterIsInclusive());
    }
    grid_ = VoruzaMarketAssetCollectionViewController::create();
    grid_->setParent(std::static_pointer_cast<VoruzaMarketAssetContainerChildViewController>(
        std::static_pointer_cast<Container>(shared_from_this())));
    grid_->setCloud(cloud());
    if (main) {
        grid_->setCategoryFilter(main->filter());
        grid_->setFilterInclusive(main->filterIsInclusive());
    }
    grid_->setColumnCount(columnsForSize(view()->bounds().size));
    grid_->setDataSource(dataSource_);
    setCollectionViewController(grid_);
    addChildViewController(grid_);
    grid_->view()->setFrame(gridFrame());
    view()->addSubview(grid_->view());
    grid_->didMoveToParentViewController(this);
    // The first page of featured assets of every category; the data source answers later on the main queue.
    (void)dataSource_->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                            initialCategory_, std::nullopt);
}

void VoruzaMarketAssetContainerViewController::viewDidLayoutSubviews()
{
    VoruzaMarketDownloadContainerViewController::viewDidLayoutSubviews();
    if (!grid_)
        return;
    grid_->view()->setFrame(gridFrame());
    const long columns = columnsForSize(view()->bounds().size);
    if (columns != grid_->columnCount())
        grid_->setColumnCount(columns);
}

ui::Rect VoruzaMarketAssetContainerViewController::gridFrame()
{
    // The screen reaches under the navigation bar; the grid starts below it.
    ui::Rect frame = view()->bounds();
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden()) {
        const double top = std::min(frame.size.height, navigation->navigationBar()->frame().maxY());
        frame.origin.y += top;
        frame.size.height -= top;
    }
    return frame;
}

void VoruzaMarketAssetContainerViewController::closeButtonTapped()
{
    if (auto main = mainViewController())
        main->dismissBrowserAnimated(true);
}
