#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/CollectionView.h"
#include "sharedui/content/pages/OGQContentPageCollectionView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class OGQContentHorizontalProjectCell;
class OGQContentProjectData;

// What a project cell asks of the strip that holds it; all required.
class OGQContentHorizontalProjectCellDelegate {
public:
    virtual ~OGQContentHorizontalProjectCellDelegate() = default;
    virtual bool areProjectsScrolling() const = 0;
    virtual bool isFocusedCell(const OGQContentHorizontalProjectCell& cell) const = 0;
    virtual void addPageInCell(OGQContentHorizontalProjectCell& cell) = 0;
    virtual void removeProjectInCell(OGQContentHorizontalProjectCell& cell) = 0;
    virtual void renameProjectInCell(OGQContentHorizontalProjectCell& cell, const std::string& newName) = 0;
};

// One project of the strip: its page collection over a translucent cover that fades in while the focused project
// is edited. Only the focused cell takes touches, and only while nothing scrolls; only its pages scroll. Main
// thread.
class OGQContentHorizontalProjectCell : public ui::CollectionViewCell, public OGQContentPageCollectionViewDelegate {
public:
    static std::shared_ptr<OGQContentHorizontalProjectCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQContentHorizontalProjectCell"; }

    void applyLayoutAttributes(const ui::CollectionViewLayoutAttributes& attributes) override;
    void updateViewInteraction();
    bool isActiveProject() const { return activeProject_; }

    const std::shared_ptr<OGQContentProjectData>& projectData() const { return projectData_; }
    void setProjectData(std::shared_ptr<OGQContentProjectData> project);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color);
    std::shared_ptr<OGQContentHorizontalProjectCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<OGQContentHorizontalProjectCellDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // Kept for hosts; the browser neither reads nor sets it.
    bool canInteract() const { return canInteract_; }
    void setCanInteract(bool can) { canInteract_ = can; }

    // The project gained a page, or lost one, that the host's record already shows.
    void insertPageCellAtIndexPath(const ns::IndexPath& path);
    void deletePageCellAtIndexPath(const ns::IndexPath& path);

    const std::shared_ptr<OGQContentPageCollectionView>& pageCollectionView() const { return pageCollection_; }
    const std::shared_ptr<ui::View>& editModeCoverView() const { return cover_; }

    void addPage() override;
    void removeProject() override;
    void renameProject(const std::string& name) override;

protected:
    friend class ui::View;
    OGQContentHorizontalProjectCell() = default;

private:
    void build(const ui::Rect& frame);
    void editingBegan();
    void editingEnded();

    std::shared_ptr<ui::View> cover_;
    std::shared_ptr<OGQContentPageCollectionView> pageCollection_;
    bool activeProject_ = false;
    bool canInteract_ = false;
    std::weak_ptr<OGQContentHorizontalProjectCellDelegate> delegate_;
    std::shared_ptr<OGQContentProjectData> projectData_;
    std::optional<ui::Color> accentColor_;
    std::vector<ns::Connection> observers_; // the two editing notices
};
