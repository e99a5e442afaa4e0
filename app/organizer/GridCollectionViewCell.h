#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <array>
#include <memory>
#include <string>

class PellocRenditionView;
class TWKProjectAsset;

namespace ui {
class Label;
}

// A project in the grid: its name and page count over a large rendition of page 1 and a row of four small
// ones for pages 2 to 5. Follows the project's pages and name. Main thread.
class GridCollectionViewCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<GridCollectionViewCell> initWithFrame(const ui::Rect& frame);
    ~GridCollectionViewCell() override;
    const char* className() const override { return "GridCollectionViewCell"; }

    const std::shared_ptr<TWKProjectAsset>& project() const { return project_; }
    void setProject(const std::shared_ptr<TWKProjectAsset>& project);

    const std::shared_ptr<PellocRenditionView>& renditionView() const { return renditionView_; }
    // Page 1 first, then the small ones.
    std::array<std::shared_ptr<PellocRenditionView>, 5> renditionViews() const;
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& numPagesLabel() const { return numPagesLabel_; }

protected:
    friend class ui::View;
    GridCollectionViewCell() = default;

private:
    void build(const ui::Rect& frame);
    void createHeader(const ui::Rect& frame);
    void createHeroImageRendition(const ui::Rect& frame);
    void createSmallRenditions(const ui::Rect& frame);
    void updateRenditions();
    void updateDocumentCountLabel();
    void updateProjectName();

    std::shared_ptr<TWKProjectAsset> project_;
    std::shared_ptr<ui::View> header_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> numPagesLabel_;
    std::shared_ptr<PellocRenditionView> renditionView_;
    std::array<std::shared_ptr<PellocRenditionView>, 4> smallRenditions_;
    std::string onePellocString_;
    std::string multiplePellocsString_;
};
