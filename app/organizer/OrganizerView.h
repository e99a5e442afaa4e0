#pragma once

#include "app/organizer/base/OrganizerViewDelegate.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

class PageCollectionView;
class TWKAnyProjectAsset;

// The home screen. Until the organizer is built it is the least a new user needs: once the projects are
// loaded, the page list of the focused project in the centred card's place; a page opens without the zoom.
class OrganizerView : public ui::View, public OrganizerViewDelegate {
public:
    static std::shared_ptr<OrganizerView> initWithFrame(const ui::Rect& frame);
    ~OrganizerView() override;
    const char* className() const override { return "OrganizerView"; }

    // Focuses the first project of the store, or a new one when the store is empty, and shows it.
    void projectsLoaded() override;
    // The drawing screen has gone: the page is saved and closed, the drawing area hidden, the pen menu
    // dismissed and the tool bar released.
    void closePage() override;
    // The lists, the grid and the gallery come with the organizer; until then these do nothing.
    void createProject() override {}
    // Focuses the project and shows its pages.
    void selectProject(const std::shared_ptr<TWKAnyProjectAsset>& project) override;
    void selectGalleryProject(const std::shared_ptr<GalleryProjectAsset>&) override {}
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

    const std::shared_ptr<PageCollectionView>& pageCollectionView() const { return pageCollectionView_; }
    // Only from the home screen: a page already open stays as it is.
    void openPageWithGuid(const std::string& guid);

    void layoutSubviews() override;

protected:
    friend class ui::View;
    OrganizerView() = default;

private:
    std::shared_ptr<TWKAnyProjectAsset> focusProject();
    // Where the project list's centred card stands.
    ui::Rect cardFrame() const;
    void appModeChanged();

    PageOpener pageOpener_;
    PageCloser pageCloser_;
    std::shared_ptr<PageCollectionView> pageCollectionView_;
};
