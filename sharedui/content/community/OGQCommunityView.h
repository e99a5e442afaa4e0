/*
 * Declares a panel that is made through initWithFrame, which builds the subviews before anyone
 * else can hold the object. The host is held weakly and looked up again at each use, while the
 * subviews are shared with callers through the getters.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/kernel/View.h"

#include <memory>

class OGQCommunityDelegate;
class OGQCommunityProjectCollectionView;

// The community panel: the host's heading, the powered-by credit between two lines, and the grid, which gives way
// to the "No Internet Connection" notice while there is no network and nothing to show. Main thread.
class OGQCommunityView : public ui::View {
public:
    static std::shared_ptr<OGQCommunityView> initWithFrame(const ui::Rect& frame,
                                                           std::weak_ptr<OGQCommunityDelegate> communityDelegate);
    ~OGQCommunityView() override;
    const char* className() const override { return "OGQCommunityView"; }
    void layoutSubviews() override;
    // Reads the grid and the notice without checking them, so it may run only once build has made
    // both.
    void updateNetworkState();

    // Null once the host has gone, so callers have to check it; the returned pointer keeps the
    // host alive while they hold it.
    std::shared_ptr<OGQCommunityDelegate> communityDelegate() const { return communityDelegate_.lock(); }
    const std::shared_ptr<ui::View>& subtitleView() const { return subtitleView_; }
    const std::shared_ptr<ui::View>& leftDecoratorLine() const { return leftDecoratorLine_; }
    const std::shared_ptr<ui::View>& rightDecoratorLine() const { return rightDecoratorLine_; }
    const std::shared_ptr<OGQCommunityProjectCollectionView>& communityProjectCollectionView() const
    {
        return communityProjectCollectionView_;
    }
    const std::shared_ptr<ui::View>& alertView() const { return alertView_; }

protected:
    friend class ui::View;
    OGQCommunityView() = default;

private:
    // Runs the three steps below in their declared order, as each later one reads a frame set by
    // the one before.
    void build(double width, double height);
    void buildHeading(double width);
    void buildGrid(double width, double height);
    void buildAlert(double width);

    std::weak_ptr<OGQCommunityDelegate> communityDelegate_;
    std::shared_ptr<ui::View> subtitleView_;
    std::shared_ptr<ui::View> leftDecoratorLine_;
    std::shared_ptr<ui::View> rightDecoratorLine_;
    std::shared_ptr<OGQCommunityProjectCollectionView> communityProjectCollectionView_;
    std::shared_ptr<ui::View> alertView_;
    // Its callback holds a plain pointer to this view, so it must be disconnected no later than
    // the destructor.
    ns::Connection networkObserver_;
};
