#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/CollectionView.h"

#include <vector>
#include <memory>

class PageCollectionView;
class TWKProjectAsset;

// One project card of the project list: the project's page list over a dimming cover that shows on the focused
// card in the edit modes; a tap on the cover goes back to the organizer mode. Main thread.
class ProjectCollectionViewCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<ProjectCollectionViewCell> initWithFrame(const ui::Rect& frame);
    ~ProjectCollectionViewCell() override;
    const char* className() const override { return "ProjectCollectionViewCell"; }

    const std::shared_ptr<TWKProjectAsset>& project() const { return project_; }
    void setProject(const std::shared_ptr<TWKProjectAsset>& project);
    void prepareForReuse() override;
    void handleCoverViewTap();

    const std::shared_ptr<PageCollectionView>& pageCollectionView() const { return pageCollectionView_; }
    const std::shared_ptr<ui::View>& projectEditModeCoverView() const { return projectEditModeCoverView_; }

protected:
    friend class ui::View;
    ProjectCollectionViewCell() = default;

private:
    void build(const ui::Rect& frame);
    std::shared_ptr<PageCollectionView> makePageCollectionView(const ui::Rect& frame) const;
    void updateViewVisibilityAndInteraction();

    std::shared_ptr<TWKProjectAsset> project_;
    std::shared_ptr<PageCollectionView> pageCollectionView_;
    std::shared_ptr<ui::View> projectEditModeCoverView_;
    std::vector<ns::Connection> observers_; // the model's
};
