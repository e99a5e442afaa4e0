#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "sharedui/content/community/OGQCommunityPaging.h"

#include <memory>
#include <vector>

class OGQActivityIndicatorView;
class OGQCommunityCollectionData;
class OGQCommunityDelegate;

namespace ui {
class AlertView;
class RefreshControl;
} // namespace ui

// The community feed's grid, which also pages it: the first page at once (again on a pull, when the network
// comes back or the program returns to the foreground while the feed is empty), the next page once the user has
// scrolled to within one and a half heights of the end, one request at a time; a first page that fails with
// nothing to show is retried once after 5 s before the alert. Its own data source and delegate. Main thread.
class OGQCommunityProjectCollectionView : public ui::CollectionView,
                                          public ui::CollectionViewDataSource,
                                          public ui::CollectionViewDelegateFlowLayout {
public:
    static std::shared_ptr<OGQCommunityProjectCollectionView>
    initWithFrame(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewFlowLayout> layout,
                  std::weak_ptr<OGQCommunityDelegate> communityDelegate);
    ~OGQCommunityProjectCollectionView() override;
    const char* className() const override { return "OGQCommunityProjectCollectionView"; }

    void beginFirstDataRequest() { beginFirstDataRequestAttempt(0); }
    void beginFirstDataRequestAttempt(long attempt);
    void beginFollowUpDataRequest();
    void showFolivoNetworkConnectivityAlert();
    void updateNetworkState();

    std::shared_ptr<OGQCommunityDelegate> communityDelegate() const { return communityDelegate_.lock(); }
    const std::shared_ptr<ui::AlertView>& networkConnectivityAlert() const { return networkConnectivityAlert_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    const std::shared_ptr<OGQActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    bool isEditingProject() const { return isEditingProject_; }
    bool networkRequestInProgress() const { return networkRequestInProgress_; }
    const OGQCommunityPagingTrigger& paging() const { return paging_; }

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;

protected:
    friend class ui::View;
    OGQCommunityProjectCollectionView() = default;

private:
    void setUpGrid(const ui::CollectionViewFlowLayout& layout);
    void showFirstNewData();
    void showNewData(const std::shared_ptr<OGQCommunityCollectionData>& feed);
    void didUpdateContentOffset();
    void didUpdateContentSize();
    void enterForeground();

    std::weak_ptr<OGQCommunityDelegate> communityDelegate_;
    std::shared_ptr<ui::AlertView> networkConnectivityAlert_;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
    std::shared_ptr<OGQActivityIndicatorView> activityIndicator_;
    bool isEditingProject_ = false;
    bool networkRequestInProgress_ = false;
    OGQCommunityPagingTrigger paging_;
    // Its own offset and size, the network state, the foreground and the two editing notifications.
    std::vector<ns::Connection> observers_;
};
