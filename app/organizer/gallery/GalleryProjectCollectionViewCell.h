#pragma once

#include "sharedui/content/community/OGQCommunityProjectCollectionViewCell.h"

#include <memory>
#include <string>

// One tile of the community gallery: the content browser's community cell in its tile layout (the cover over a
// strip with "by" and the owner, or "Multiple Owners", and the likes), with the organizer's texts and no rule
// over the strip. Main thread.
class GalleryProjectCollectionViewCell : public OGQCommunityProjectCollectionViewCell {
public:
    static std::shared_ptr<GalleryProjectCollectionViewCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "GalleryProjectCollectionViewCell"; }

protected:
    friend class ui::View;
    GalleryProjectCollectionViewCell() = default;
    std::string artistFormat() const override;
    std::string multipleOwnersText() const override;
};
