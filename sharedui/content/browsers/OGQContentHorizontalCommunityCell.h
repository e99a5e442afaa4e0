#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>
#include <vector>

class OGQCommunityDelegate;
class OGQCommunityView;

// The strip's last cell: the community feed, built once, on the first host it is given, and kept through reuse.
// It takes no touches while the strip scrolls. Main thread.
class OGQContentHorizontalCommunityCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<OGQContentHorizontalCommunityCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQContentHorizontalCommunityCell"; }

    std::shared_ptr<OGQCommunityDelegate> communityDelegate() const { return communityDelegate_.lock(); }
    void setCommunityDelegate(std::weak_ptr<OGQCommunityDelegate> delegate);
    // The strip's scrolling notices drive its touches alone.
    void updateViewInteraction() {}
    const std::shared_ptr<OGQCommunityView>& communityView() const { return communityView_; }

protected:
    friend class ui::View;
    OGQContentHorizontalCommunityCell() = default;

private:
    std::shared_ptr<OGQCommunityView> communityView_;
    ui::Rect subviewFrame_;
    std::weak_ptr<OGQCommunityDelegate> communityDelegate_;
    // Registered once, with the community view; they go with the cell.
    std::vector<ns::Connection> observers_;
};
