#pragma once

#include "platform/foundation/objects/IndexPath.h"
#include "platform/ui/containers/NavigationController.h"
#include "sharedui/content/browsers/OGQContentTransitionManager.h"

#include <memory>
#include <optional>

class OGQCommunityDelegate;
class OGQContentGridViewController;
class OGQContentGridViewControllerDelegate;
class OGQContentHorizontalViewController;
class OGQContentProjectCollectionData;
class OGQContentProjectCollectionDelegate;
class OGQContentProjectGridCollectionCell;

// Holds the browser's two layouts: the strip, always the root, and the grid, made on the first switch and
// pushed over it. It hands both the project list, forwards the host's insertions and deletions, and on a pad
// zooms a tapped grid card back into the strip: the grid grows towards the card and fades while the strip
// returns to full size on that project. Main thread.
class OGQContentNavigationController : public ui::NavigationController, public OGQContentTransitionManagerDelegate {
public:
    static std::shared_ptr<OGQContentNavigationController>
    initWithGridViewControllerDelegate(std::weak_ptr<OGQContentGridViewControllerDelegate> gridDelegate,
                                       std::weak_ptr<OGQContentProjectCollectionDelegate> projectCollectionDelegate,
                                       std::weak_ptr<OGQCommunityDelegate> communityCollectionDelegate);
    const char* className() const override { return "OGQContentNavigationController"; }
    void loadView() override;

    const std::shared_ptr<OGQContentProjectCollectionData>& projectCollectionData() const { return projects_; }
    void setProjectCollectionData(std::shared_ptr<OGQContentProjectCollectionData> projects);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // The strip's cells take it; the grid has no use for it.
    void setAccentColor(std::optional<ui::Color> color);

    // Strip to grid and back; anything else on top stays.
    void toggleProjectsLayout();
    // On a pad, with the grid on top: the strip rests on that project, the host selects it, and the grid zooms
    // back into the strip.
    void gridCellTapped(OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path);
    // The host's list already shows the change. The strip's collection follows at once; an existing grid reloads
    // its cards.
    void insertProjectCellAtIndexPath(const ns::IndexPath& path);
    void deleteProjectCellAtIndexPath(const ns::IndexPath& path);
    // Into that project's page collection when the strip shows its cell.
    void insertPageCellAtIndexPath(const ns::IndexPath& pagePath, const ns::IndexPath& projectPath);
    void deletePageCellAtIndexPath(const ns::IndexPath& pagePath, const ns::IndexPath& projectPath);

    // Progress 1 shows the grid as it is and hides the strip, 0 the other way round; `gridCellCenter` is in this
    // controller's view.
    void setCollectionViewStatesForGridTransitionProgress(double progress, ui::Point gridCellCenter);
    // From `progress` to the strip: a 0.5 s spring, then the grid leaves the stack; without animation it only
    // leaves.
    void goToHorizontalListViewWithGridCellCenter(ui::Point gridCellCenter, double currentProgress, double velocity,
                                                  bool animated);
    // Where the strip shows the centre of the focused project's hero page.
    static ui::Point focusPoint();

    void interactionBeganAtPoint(ui::Point) override {}

    const std::shared_ptr<OGQContentHorizontalViewController>& horizontalViewController() const { return horizontal_; }
    // None before the first switch.
    const std::shared_ptr<OGQContentGridViewController>& gridViewController() const { return grid_; }
    const std::shared_ptr<OGQContentTransitionManager>& transitionManager() const { return transitionManager_; }

protected:
    friend class ui::ViewController;
    OGQContentNavigationController() = default;

private:
    void createContentHorizontalViewController();
    void createContentGridViewController();
    void resetTransforms();

    std::shared_ptr<OGQContentGridViewController> grid_;
    std::shared_ptr<OGQContentHorizontalViewController> horizontal_;
    std::shared_ptr<OGQContentTransitionManager> transitionManager_;
    std::weak_ptr<OGQContentGridViewControllerDelegate> gridDelegate_;
    std::weak_ptr<OGQContentProjectCollectionDelegate> projectDelegate_;
    std::weak_ptr<OGQCommunityDelegate> communityDelegate_;
    std::shared_ptr<OGQContentProjectCollectionData> projects_;
    std::optional<ui::Color> accentColor_;
};
