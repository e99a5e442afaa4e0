#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "sharedui/content/community/OGQCommunityPaging.h"

#include <vector>
#include <cstdint>
#include <memory>

class GalleryCollectionData;
class MYRActivityIndicatorView;

namespace ui {
class RefreshControl;
}

// The community gallery's grid of published projects, three tiles to a row. It asks for the first page at once
// (again on a pull, a network that comes back or a return to the foreground while it is empty), for the next
// page once the user has scrolled to within one and a half heights of the end, one query at a time; a first
// query that fails on an empty gallery is retried once after 5 s, and then the gallery counts as unreachable (the
// card says so in its place) and a pull's failure shows the connectivity alert. Its own data source and delegate.
// Main thread.
class GalleryProjectCollectionView : public ui::CollectionView,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout,
                                     public ui::AlertViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "GalleryProjectCollectionCellIdentifier";

    static std::shared_ptr<GalleryProjectCollectionView>
    initWithFrame(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    ~GalleryProjectCollectionView() override;
    const char* className() const override { return "GalleryProjectCollectionView"; }

    void beginFirstDataRequest() { beginFirstDataRequestWithRetryCount(0); }
    // The refresh control's pull: the user asked for the community, so a failure is told.
    void refreshRequested();
    void beginFirstDataRequestWithRetryCount(long retryCount);
    void beginFollowUpDataRequest();
    void showFolivoNetworkConnectivityAlert();
    void updateNetworkState();

    const std::shared_ptr<ui::AlertView>& networkConnectivityAlert() const { return networkConnectivityAlert_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    const std::shared_ptr<MYRActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }
    bool networkRequestInProgress() const { return networkRequestInProgress_; }
    // The first query and its retry failed and nothing is shown: observable as "unreachable", until the next first
    // query starts.
    bool isUnreachable() const { return unreachable_; }
    double contentOffsetTrigger() const { return paging_.contentOffsetTrigger(); }

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;

protected:
    friend class ui::View;
    GalleryProjectCollectionView() = default;

private:
    void setUpGrid();
    void showFirstNewData(const std::shared_ptr<GalleryCollectionData>& data);
    void showNewData(const std::shared_ptr<GalleryCollectionData>& data);
    void didUpdateContentOffset();
    void didUpdateContentSize();
    void enterForeground();

    std::shared_ptr<ui::AlertView> networkConnectivityAlert_;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
    std::shared_ptr<MYRActivityIndicatorView> activityIndicatorView_;
    bool networkRequestInProgress_ = false;
    bool unreachable_ = false;
    // Set by a pull until its query ends: the launch's own query fails without an alert over the screen.
    bool askedByUser_ = false;
    // The content browser's rules: the next page within one and a half heights of the end.
    OGQCommunityPagingTrigger paging_;
    std::vector<ns::Connection>
        observers_; // its own offset and size, the account's network state, the foreground notice
};
