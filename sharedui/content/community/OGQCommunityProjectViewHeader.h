#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

// The grid's section header: the powered-by credit between two thin lines. The grid's layout gives headers no
// room, so it is registered and handed out but takes none. Main thread.
class OGQCommunityProjectViewHeader : public ui::CollectionReusableView {
public:
    static const char* identifier() { return "OGQCommunityProjectViewHeader"; }
    static std::shared_ptr<OGQCommunityProjectViewHeader> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQCommunityProjectViewHeader"; }
    void createHeaderView(double width, ui::View& parentView);

protected:
    friend class ui::View;
    OGQCommunityProjectViewHeader() = default;
};
