/*
 * Declares the collection view cell that shows one page and takes part in drag reordering through
 * QVReorderableCell. Instances come from create, because the constructor is protected. The cell
 * shares ownership of its subviews and hands them out as const references to its own pointers, so
 * a caller that needs a view beyond the cell's lifetime has to copy the pointer.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include <memory>
#include <string>

class PellocRenditionView;
class TWKDocumentAsset;
class TWKProjectAsset;

namespace ui {
class ImageView;
}

// One page of a project's page list: its rendition under the selection cover, the reorder thumb, the divider
// borders and the two comment badges. It keeps the page's GUID, never the page record. Main thread.
class PageCollectionViewCell : public ui::CollectionViewCell, public ui::QVReorderableCell {
public:
    static std::shared_ptr<PageCollectionViewCell> create(const ui::Rect& frame = {0, 0, 333, 250});
    ~PageCollectionViewCell() override;
    const char* className() const override { return "PageCollectionViewCell"; }

    // Returned by value because no page asset is stored: the cell has just documentGuid_ and the
    // parent project to find it from.
    std::shared_ptr<TWKDocumentAsset> page() const;
    void setPage(const std::shared_ptr<TWKDocumentAsset>& page);
    const std::string& documentGuid() const { return documentGuid_; }
    const std::shared_ptr<PellocRenditionView>& renditionView() const { return renditionView_; }

    void setSelected(bool selected) override;
    void applyLayoutAttributes(const ui::CollectionViewLayoutAttributes& attributes) override;
    void updateViewVisibility();

    cg::Image QV_rasterizedImage() override;
    std::shared_ptr<ui::View> QV_dragHandle() override;

    const std::shared_ptr<ui::View>& dragHandleView() const { return dragHandleView_; }
    const std::shared_ptr<ui::View>& selectionOverlayView() const { return selectionOverlayView_; }
    const std::shared_ptr<ui::View>& leftBorderView() const { return leftBorderView_; }
    const std::shared_ptr<ui::View>& topBorderView() const { return topBorderView_; }
    const std::shared_ptr<ui::ImageView>& hasCommentsView() const { return hasCommentsView_; }
    const std::shared_ptr<ui::ImageView>& hasNoCommentsView() const { return hasNoCommentsView_; }

protected:
    // Lets code inside ui::View reach the protected constructor, which outside callers cannot use.
    friend class ui::View;
    PageCollectionViewCell() = default;

private:
    void build(const ui::Rect& frame);
    std::shared_ptr<ui::View> makeThumb(const ui::Rect& frame) const;

    // Shared ownership, so the project stays alive for as long as the cell refers to it.
    std::shared_ptr<TWKProjectAsset> parentProject_;
    std::string documentGuid_;
    std::shared_ptr<PellocRenditionView> renditionView_;
    std::shared_ptr<ui::View> dragHandleView_;
    cg::Image dragHandleBackgroundImage_;
    cg::Image dragHandleForegroundImage_;
    std::shared_ptr<ui::View> selectionOverlayView_;
    std::shared_ptr<ui::View> leftBorderView_;
    std::shared_ptr<ui::View> topBorderView_;
    std::shared_ptr<ui::ImageView> hasCommentsView_;
    std::shared_ptr<ui::ImageView> hasNoCommentsView_;
    // Declared last, so it is destroyed first, while the views and strings above still exist.
    ns::Connection projectObserver_; // the shown page's project
};
