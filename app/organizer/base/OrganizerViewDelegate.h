#pragma once

#include <memory>

class OGQCommunityProjectAsset;
using GalleryProjectAsset = OGQCommunityProjectAsset;
class TWKAnyProjectAsset;

namespace ui {
class CollectionView;
class CollectionViewCell;
class PinchGestureRecognizer;
} // namespace ui

// The home screen's actions, as the lists, the page list, the drawing tool bar and the application core send
// them. Main thread.
class OrganizerViewDelegate {
public:
    virtual ~OrganizerViewDelegate() = default;
    // The home screen comes up: the project list may now be shown.
    virtual void projectsLoaded() = 0;
    virtual void createProject() = 0;
    // The project to focus, or nil.
    virtual void selectProject(const std::shared_ptr<TWKAnyProjectAsset>& project) = 0;
    virtual void selectGalleryProject(const std::shared_ptr<GalleryProjectAsset>& project) = 0;
    virtual void openPageAtCell(const std::shared_ptr<ui::CollectionViewCell>& cell,
                                const std::shared_ptr<ui::CollectionView>& pageCollectionView) = 0;
    // The drawing screen has gone: the page is saved and closed and the home screen is back.
    virtual void closePage() = 0;
    virtual void projectCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer& pinch) = 0;
    virtual void gridCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer& pinch) = 0;
    virtual void gridCollectionCellTapped(const std::shared_ptr<ui::CollectionViewCell>& cell) = 0;
};
