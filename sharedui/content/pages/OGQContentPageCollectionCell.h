#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>
#include <optional>

class OGQContentPageData;

// One page of a project's page collection: the host's view of the page under a selection overlay in the
// accent colour with a check mark and, on the pad, hairline borders between the pages.
class OGQContentPageCollectionCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<OGQContentPageCollectionCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQContentPageCollectionCell"; }

    const std::shared_ptr<OGQContentPageData>& pageData() const { return pageData_; }
    void setPageData(std::shared_ptr<OGQContentPageData> page);
    const ui::Color& accentColor() const { return accentColor_; }
    void setAccentColor(const ui::Color& color);
    void setSelected(bool selected) override;
    void applyLayoutAttributes(const ui::CollectionViewLayoutAttributes& attributes) override;

    const std::shared_ptr<ui::View>& pageContentView() const { return pageContentView_; }
    ui::View& selectionOverlayView() const { return *selectionOverlayView_; }
    // Nothing on the phone.
    const std::shared_ptr<ui::View>& leftBorderView() const { return leftBorderView_; }
    const std::shared_ptr<ui::View>& topBorderView() const { return topBorderView_; }

protected:
    friend class ui::View;
    OGQContentPageCollectionCell() = default;

private:
    void build(const ui::Rect& frame);

    ui::Color accentColor_{0.83, 0.83, 0.83, 1};
    std::shared_ptr<OGQContentPageData> pageData_;
    std::shared_ptr<ui::View> pageContentView_;
    std::shared_ptr<ui::View> selectionOverlayView_;
    std::shared_ptr<ui::View> leftBorderView_;
    std::shared_ptr<ui::View> topBorderView_;
};
