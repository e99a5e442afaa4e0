#pragma once

#include "platform/ui/containers/PageViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetViewController.h"

#include <cstddef>
#include <memory>

class VoruzaAssetBrowserViewDataSource;

// What the pager needs of the viewer it is embedded in.
class VoruzaCommonAssetOneUpViewerFace {
public:
    virtual ~VoruzaCommonAssetOneUpViewerFace() = default;
    // The viewer's single tap over the pages, which toggles its chrome.
    virtual std::shared_ptr<ui::GestureRecognizer> tapGestureRecognizer() const = 0;
};

// The one-up viewer's pager: a new page for each item of any of the browser's data sources, turned by horizontal
// drags. The count is read afresh at every turn, so items a further page brings become reachable; the data source
// is asked for its next page as the third item from the end comes up. The viewer configures it before its view
// loads. Main thread.
class VoruzaCommonAssetPageViewController : public ui::PageViewController,
                                            public ui::PageViewControllerDataSource,
                                            public ui::PageViewControllerDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "VoruzaCommonAssetPageViewController";

    static std::shared_ptr<VoruzaCommonAssetPageViewController> create();
    // The pager's and its pages' scenes in the common storyboards.
    static void registerScenes();
    const char* className() const override { return "VoruzaCommonAssetPageViewController"; }

    std::shared_ptr<VoruzaAssetBrowserViewDataSource> collectionDataSource() const { return dataSource_.lock(); }
    void setCollectionDataSource(std::weak_ptr<VoruzaAssetBrowserViewDataSource> source)
    {
        dataSource_ = std::move(source);
    }
    std::size_t selectedAssetIndex() const { return selectedAssetIndex_; }
    void setSelectedAssetIndex(std::size_t index) { selectedAssetIndex_ = index; }
    std::shared_ptr<VoruzaCommonAssetViewPageNumberDelegate> pageNumberDelegate() const
    {
        return pageNumberDelegate_.lock();
    }
    void setPageNumberDelegate(std::weak_ptr<VoruzaCommonAssetViewPageNumberDelegate> d)
    {
        pageNumberDelegate_ = std::move(d);
    }
    std::shared_ptr<ui::ViewController> assetBrowserNavigationController() const { return navigation_.lock(); }
    void setAssetBrowserNavigationController(std::weak_ptr<ui::ViewController> n) { navigation_ = std::move(n); }
    std::shared_ptr<VoruzaCommonAssetOneUpViewerFace> oneUpViewController() const { return viewer_.lock(); }
    void setOneUpViewController(std::weak_ptr<VoruzaCommonAssetOneUpViewerFace> viewer) { viewer_ = std::move(viewer); }
    // The index a running turn leads to.
    std::size_t index() const { return index_; }

    // A new page for the item, from the page scene; none without a data source.
    std::shared_ptr<VoruzaCommonAssetViewController> viewControllerAtIndex(std::size_t index);

    void viewDidLoad() override;
    std::shared_ptr<ui::ViewController> pageViewControllerBefore(ui::PageViewController&,
                                                                 ui::ViewController& page) override;
    std::shared_ptr<ui::ViewController> pageViewControllerAfter(ui::PageViewController&,
                                                                ui::ViewController& page) override;
    void pageViewControllerWillTransition(ui::PageViewController&,
                                          const std::vector<std::shared_ptr<ui::ViewController>>& pending) override;
    void pageViewControllerDidFinishAnimating(ui::PageViewController&, bool finished,
                                              const std::vector<std::shared_ptr<ui::ViewController>>& previous,
                                              bool completed) override;

protected:
    friend class ui::ViewController;
    VoruzaCommonAssetPageViewController();

private:
    std::weak_ptr<VoruzaAssetBrowserViewDataSource> dataSource_;
    std::size_t selectedAssetIndex_ = 0;
    std::weak_ptr<VoruzaCommonAssetViewPageNumberDelegate> pageNumberDelegate_;
    std::weak_ptr<ui::ViewController> navigation_;
    std::weak_ptr<VoruzaCommonAssetOneUpViewerFace> viewer_;
    std::size_t index_ = 0;
};
