#pragma once

#include "platform/ui/lists/TableView.h"
#include "publish/kit/GXTableViewCell.h"

#include <memory>

class GXImageView;
class VoruzaPublishProjectTableItem;
class VoruzaPublishProjectTableViewCell;
namespace ui {
class Button;
class TextView;
} // namespace ui

// The module editor's answers to a cell's button.
class VoruzaPublishProjectTableViewCellDelegate {
public:
    virtual ~VoruzaPublishProjectTableViewCellDelegate() = default;
    virtual void editImageInCell(VoruzaPublishProjectTableViewCell& cell) = 0;
    virtual void rotateImageInCell(VoruzaPublishProjectTableViewCell& cell) = 0;
};

// The share of the table's width each side of a module keeps free in preview mode (31 / 362, as a float).
inline constexpr float kVoruzaPublishProjectImageHMarginFactor = 0.085635357f;
inline constexpr double kVoruzaPublishProjectImageVMargin = 20;

// One module of the editor's table: an image turned by its angle, or an embed's grey panel with its icon and
// caption; in edit mode a small square with the rotate (or edit) button and two hairlines.
class VoruzaPublishProjectTableViewCell : public GXTableViewCell {
public:
    static std::shared_ptr<VoruzaPublishProjectTableViewCell> create(ui::TableViewCellStyle style,
                                                                     const std::string& reuseIdentifier);
    const char* className() const override { return "VoruzaPublishProjectTableViewCell"; }

    // The row height from the file's header alone: nothing is decoded or cached.
    static double tableViewRowHeightForObject(ui::TableView& table, const GXRowObject& object);

    std::shared_ptr<VoruzaPublishProjectTableViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectTableViewCellDelegate> d) { delegate_ = std::move(d); }
    bool useImageSDKForEditing() const { return useImageSDKForEditing_; }
    void setUseImageSDKForEditing(bool use) { useImageSDKForEditing_ = use; }

    // Shows the module; the file is loaded again even when its path is the one shown.
    void setObject(const std::shared_ptr<VoruzaPublishProjectTableItem>& item);
    const std::shared_ptr<VoruzaPublishProjectTableItem>& module() const { return module_; }
    const std::shared_ptr<GXImageView>& moduleImageView() const { return imageView_; }
    // Made on first use.
    const std::shared_ptr<ui::View>& embedBg();
    const std::shared_ptr<ui::TextView>& embedDetails();
    const std::shared_ptr<ui::Button>& rotateButton();
    const std::shared_ptr<ui::View>& horizontalSeparator() const { return horizontalSeparator_; }
    const std::shared_ptr<ui::View>& verticalSeparator() const { return verticalSeparator_; }

    void didTapEdit();
    void didTapRotate();
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaPublishProjectTableViewCell() = default;

private:
    void makeSeparators();
    void layoutEditMode();
    void layoutPreviewMode();

    std::weak_ptr<VoruzaPublishProjectTableViewCellDelegate> delegate_;
    std::shared_ptr<VoruzaPublishProjectTableItem> module_;
    std::shared_ptr<ui::View> embedBg_;
    std::shared_ptr<ui::TextView> embedDetails_;
    std::shared_ptr<ui::Button> rotateButton_;
    std::shared_ptr<ui::View> horizontalSeparator_, verticalSeparator_;
    std::shared_ptr<GXImageView> imageView_;
    bool useImageSDKForEditing_ = false;
};
