#pragma once

#include "app/organizer/base/OrganizerViewDelegate.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

class GalleryProjectDelegate;
class PageCollectionView;
class ProjectCollectionView;
class TWKAnyProjectAsset;

// The home screen. Until the organizer is built it is the least a new user needs: once the projects are
// loaded, the project list over the whole frame, resting on the focused project's card (a new project when the
// store is empty); a page opens without the zoom.
class OrganizerView : public ui::View, public OrganizerViewDelegate {
public:
    static std::shared_ptr<OrganizerView> initWithFrame(const ui::Rect& frame);
    ~OrganizerView() override;
    const char* className() const override { return "OrganizerView"; }

    // Keeps the focused project, else focuses the first of the store, or a new one when the store is empty, and
    // rests the list on its card.
    void projectsLoaded() override;
    // The drawing screen has gone: the page is saved and closed, the drawing area hidden, the pen menu
    // dismissed and the tool bar released.
    void closePage() override;
    // In the organizer mode only: a new project at the front of the list.
    void createProject() override;
    // In the organizer mode only: the list moves onto the project's card (nil: the gallery card), which then has
    // the focus.
    void selectProject(const std::shared_ptr<TWKAnyProjectAsset>& project) override;
    // Opens the gallery project in the portfolio network's viewer.
    void selectGalleryProject(const std::shared_ptr<GalleryProjectAsset>& project) override;
    // Opens the cell's page, then the drawing screen comes in.
    void openPageAtCell(const std::shared_ptr<ui::CollectionViewCell>& cell,
                        const std::shared_ptr<ui::CollectionView>& collectionView) override;
    void projectCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer&) override {}
    void gridCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer&) override {}
    void gridCollectionCellTapped(const std::shared_ptr<ui::CollectionViewCell>&) override {}

    // Opens and closes the open page (saving it); the page commands sit above this library, so the root
    // view controller gives them.
    using PageOpener = std::function<void(const std::string& pageGuid)>;
    void setPageOpener(PageOpener opener) { pageOpener_ = std::move(opener); }
    using PageCloser = std::function<void()>;
    void setPageCloser(PageCloser closer) { pageCloser_ = std::move(closer); }

    const std::shared_ptr<ProjectCollectionView>& projectCollectionView() const { return projectCollectionView_; }
    // The focused card's page list while it is shown.
    std::shared_ptr<PageCollectionView> pageCollectionView() const;
    // Only from the home screen: a page already open stays as it is.
    void openPageWithGuid(const std::string& guid);

    void layoutSubviews() override;

protected:
    friend class ui::View;
    OrganizerView() = default;

private:
    std::shared_ptr<TWKAnyProjectAsset> focusProject();
    ui::Rect listFrame() const;
    void appModeChanged();

    PageOpener pageOpener_;
    PageCloser pageCloser_;
    std::shared_ptr<ProjectCollectionView> projectCollectionView_;
    std::shared_ptr<GalleryProjectDelegate> galleryProjectDelegate_;
};
