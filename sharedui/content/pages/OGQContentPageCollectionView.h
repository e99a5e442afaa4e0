/*
 * Links a list of pages to its owner through two interfaces: the header calls this view's delegate
 * methods, and those call the owner's. Setting a project reloads the list, which then asks the
 * overridden data source methods for the count, the cells and the header. The project, the accent
 * colour and the pending-add flag are the state these methods work from. The colour setter reloads
 * nothing, so a colour meant for the first cells is set before the project.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "sharedui/content/pages/OGQContentPageCollectionHeader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class OGQContentProjectData;

// The owner of a page collection, the project cell; all required.
class OGQContentPageCollectionViewDelegate {
public:
    virtual ~OGQContentPageCollectionViewDelegate() = default;
    virtual void addPage() = 0;
    virtual void removeProject() = 0;
    virtual void renameProject(const std::string& name) = 0;
};

// One project's pages: the hero page first, then two to a row, under the pinned header whose requests it passes
// to its owner. In edit mode the pages are selectable. Its own data source and delegate. Main thread.
class OGQContentPageCollectionView : public ui::CollectionView,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout,
                                     public OGQOGQContentPageCollectionHeaderDelegate {
public:
    // Registering a class and dequeuing its views must use the same string.
    static constexpr const char* kCellIdentifier = "ContentPageCollectionCellIdentifier";
    static constexpr const char* kHeaderIdentifier = "ContentPageCollectionHeaderIdentifier";
    static std::shared_ptr<OGQContentPageCollectionView>
    initWithFrame(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    const char* className() const override { return "OGQContentPageCollectionView"; }

    const std::shared_ptr<OGQContentProjectData>& projectData() const { return projectData_; }
    // Reloads and starts at the top.
    void setProjectData(std::shared_ptr<OGQContentProjectData> project);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // Only stored: cells and header get it when the data source is next asked for them, so those
    // on screen keep theirs until then.
    void setAccentColor(std::optional<ui::Color> color) { accentColor_ = std::move(color); }
    std::shared_ptr<OGQContentPageCollectionViewDelegate> contentPageCollectionViewDelegate() const
    {
        return owner_.lock();
    }
    // Held weakly, so an owner that keeps this view alive does not form a cycle with it.
    void setContentPageCollectionViewDelegate(std::weak_ptr<OGQContentPageCollectionViewDelegate> owner)
    {
        owner_ = std::move(owner);
    }
    bool addPageAfterScroll() const { return addPageAfterScroll_; }

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

    void addPageButtonTapped() override;
    void removeProjectButtonTapped() override;
    void renameProject(const std::string& name) override;

protected:
    friend class ui::View;
    // Protected, so outside code goes through initWithFrame, which does the registration and
    // delegate set-up that a bare object lacks.
    OGQContentPageCollectionView() = default;

private:
    void setUpList();

    // Null until a project is set; the list then has no items.
    std::shared_ptr<OGQContentProjectData> projectData_;
    std::optional<ui::Color> accentColor_;
    std::weak_ptr<OGQContentPageCollectionViewDelegate> owner_;
    // True from a tap that has to scroll first until that scroll's animation ends.
    bool addPageAfterScroll_ = false;
    // Filled by setUpList: the connection for the start of editing, then the one for its end.
    std::vector<ns::Connection> observers_;
};
