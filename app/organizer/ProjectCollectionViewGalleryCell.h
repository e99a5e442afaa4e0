#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class GalleryProjectCollectionView;

// The last card of the project list: the community gallery under its header "Community Pellocs" and the
// "powered by" line, with a notice in place of the grid when there is no network and nothing to show. It
// takes touches while the list rests; its grid scrolls while no project is focused. Main thread.
class ProjectCollectionViewGalleryCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<ProjectCollectionViewGalleryCell> initWithFrame(const ui::Rect& frame);
    ~ProjectCollectionViewGalleryCell() override;
    const char* className() const override { return "ProjectCollectionViewGalleryCell"; }

    const std::shared_ptr<ui::View>& subtitleView() const { return subtitleView_; }
    const std::shared_ptr<GalleryProjectCollectionView>& galleryProjectCollectionView() const
    {
        return galleryProjectCollectionView_;
    }
    const std::shared_ptr<ui::View>& alertView() const { return alertView_; }
    void updateViewInteraction();
    void updateNetworkState();

protected:
    friend class ui::View;
    ProjectCollectionViewGalleryCell() = default;

private:
    void createHeaderView(const ui::Rect& frame);
    void createGalleryProjectCollectionView(const ui::Rect& frame);
    void createAlertView(const ui::Rect& frame);

    std::shared_ptr<ui::View> subtitleView_;
    std::shared_ptr<GalleryProjectCollectionView> galleryProjectCollectionView_;
    std::shared_ptr<ui::View> alertView_;
};
