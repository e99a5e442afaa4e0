#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class OGQContentProjectData;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// One card of the project grid: the title and page count in a white header, the first page large and the next
// four as a strip along the bottom; on the phone, an icon tells whether the project or one of its pages is
// published. It only displays.
class OGQContentProjectGridCollectionCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<OGQContentProjectGridCollectionCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQContentProjectGridCollectionCell"; }

    const std::shared_ptr<OGQContentProjectData>& projectData() const { return projectData_; }
    // Rebuilds the thumbnails, the count, the title and the icons from this project alone.
    void setProjectData(std::shared_ptr<OGQContentProjectData> project);
    std::optional<std::string> publishedAssetId() const;
    // Whether a page is published; the search stops at the first.
    bool hasWips() const;

    ui::View& headerView() const { return *headerView_; }
    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::Label& pageCountLabel() const { return *pageCountLabel_; }
    ui::View& heroCell() const { return *slots_[0]; }
    // 1 to 4.
    ui::View& smallCell(int i) const { return *slots_[std::size_t(i)]; }
    // Nothing on the pad.
    const std::shared_ptr<ui::ImageView>& projectCommentButton() const { return projectCommentButton_; }
    const std::shared_ptr<ui::ImageView>& wipCommentButton() const { return wipCommentButton_; }

protected:
    friend class ui::View;
    OGQContentProjectGridCollectionCell() = default;

private:
    void build(const ui::Rect& frame);
    void updateRenditions();
    void updatePageCountLabel();
    void updateProjectName();
    void updateCommentButtons();

    std::shared_ptr<OGQContentProjectData> projectData_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> pageCountLabel_;
    std::array<std::shared_ptr<ui::View>, 5> slots_;
    std::shared_ptr<ui::ImageView> projectCommentButton_;
    std::shared_ptr<ui::ImageView> wipCommentButton_;
};
