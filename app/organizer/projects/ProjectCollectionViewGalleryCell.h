#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class GalleryProjectCollectionView;
namespace ui {
class Button;
class Label;
} // namespace ui

// The last card of the project list: the community gallery under its header "Community Pellocs" and the
// "powered by" line, with a notice in place of the grid when there is no network and nothing to show, or when the
// gallery could not be reached (then with a button that asks again). It takes touches while the list rests; its
// grid scrolls while no project is focused. Main thread.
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
    const std::shared_ptr<ui::Label>& alertLabel() const { return alertLabel_; }
    const std::shared_ptr<ui::Button>& retryButton() const { return retryButton_; }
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
    void retryTapped();

    std::shared_ptr<ui::View> alertView_;
    std::shared_ptr<ui::Label> alertLabel_;
    std::shared_ptr<ui::Button> retryButton_;
    double labelTop_ = 0;
};
