#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class OGQContentProjectCollectionData;
class OGQContentProjectGridCollectionCell;
class OGQContentProjectGridCollectionView;
namespace ui {
class GestureRecognizer;
}

// Who hears of a card tapped in the grid.
class OGQContentGridProjectsCellDelegate {
public:
    virtual ~OGQContentGridProjectsCellDelegate() = default;
    virtual void gridCellTapped(OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path) = 0;
};

// The grid browser's projects page: the project grid, as tall as the page, whose tapped card is reported with
// its index path. Main thread.
class OGQContentGridProjectsCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<OGQContentGridProjectsCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQContentGridProjectsCell"; }

    const std::shared_ptr<OGQContentProjectCollectionData>& projectCollectionData() const { return projects_; }
    void setProjectCollectionData(std::shared_ptr<OGQContentProjectCollectionData> projects);
    std::shared_ptr<OGQContentGridProjectsCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<OGQContentGridProjectsCellDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<OGQContentProjectGridCollectionView>& projectGrid() const { return projectGrid_; }
    // A recognised tap on a card reports it; one between cards does nothing.
    void handleTap(ui::GestureRecognizer& recognizer);

protected:
    friend class ui::View;
    OGQContentGridProjectsCell() = default;

private:
    void build(const ui::Rect& frame);

    std::shared_ptr<OGQContentProjectGridCollectionView> projectGrid_;
    std::weak_ptr<OGQContentGridProjectsCellDelegate> delegate_;
    std::shared_ptr<OGQContentProjectCollectionData> projects_;
};

// The grid browser's community page on a phone: an empty page.
class OGQContentGridCommunityCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<OGQContentGridCommunityCell> initWithFrame(const ui::Rect& frame)
    {
        auto cell = make<OGQContentGridCommunityCell>();
        cell->setUpCell();
        cell->setFrame(frame);
        return cell;
    }
    const char* className() const override { return "OGQContentGridCommunityCell"; }

protected:
    friend class ui::View;
    OGQContentGridCommunityCell() = default;
};
