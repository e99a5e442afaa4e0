#pragma once

#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button;
class GestureRecognizer;
class ImageView;
class Label;

// With the platform's values.
enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3,
    DetailButton = 4
};
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };
// The platform's state masks of a cell.
enum TableViewCellStateMask : unsigned long {
    TableViewCellStateDefaultMask = 0,
    TableViewCellStateShowingEditControlMask = 1 << 0,
    TableViewCellStateShowingDeleteConfirmationMask = 1 << 1,
};

// A row of a table: a content view with the style's text label and image view, an accessory at the right
// edge, a separator along the bottom and, while editing, the delete control at the left and, on a row that may
// move, the reorder control (its grabber) at the right.
class TableViewCell : public View {
public:
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Shown in place of the accessory type's drawing.
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    bool showingDeleteConfirmation() const { return confirming_; }
    virtual void prepareForReuse();
    // Told around each change of the state mask (editing, delete confirmation).
    virtual void willTransitionToState(unsigned long /*state*/) {}
    virtual void didTransitionToState(unsigned long /*state*/) {}
    unsigned long stateMask() const;

    // The cell's own separator inset, which takes the place of the table's once set.
    EdgeInsets separatorInset() const { return ownSeparatorInset_.value_or(separatorInset_); }
    void setSeparatorInset(EdgeInsets inset);
    // Set by the table.
    void setSeparator(bool shown, EdgeInsets inset, Color color);
    const std::shared_ptr<View>& separatorView() const { return separator_; }
    void setEditingStyle(TableViewCellEditingStyle style) { editingStyle_ = style; }
    // The delete control and the confirmation button; the table answers their taps.
    const std::shared_ptr<Button>& editingControl() const { return editingControl_; }
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }
    void setDeleteConfirmationShown(bool shown);
    void setOnDelete(std::function<void(TableViewCell&)> onDelete) { onDelete_ = std::move(onDelete); }
    // Set by the table: whether the row may move; the grabber shows while editing.
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool shows);
    const std::shared_ptr<View>& reorderControl() const { return reorderControl_; }
    // Every step of a drag on the grabber (its recogniser began, changed, ended or was cancelled); the table
    // answers them.
    void setOnReorder(std::function<void(TableViewCell&, GestureRecognizer&)> onReorder)
    {
        onReorder_ = std::move(onReorder);
    }

    void layoutSubviews() override;

protected:
    friend class View;
    TableViewCell() = default;
    void setUpCell(TableViewCellStyle style, const std::string& identifier);

private:
    void showSelection();

    TableViewCellStyle style_ = TableViewCellStyle::Default;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> drawnAccessory_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> separator_;
    EdgeInsets separatorInset_;
    std::optional<EdgeInsets> ownSeparatorInset_;
    std::shared_ptr<Button> editingControl_;
    std::shared_ptr<Button> deleteButton_;
    std::function<void(TableViewCell&)> onDelete_;
    std::shared_ptr<View> reorderControl_;
    std::function<void(TableViewCell&, GestureRecognizer&)> onReorder_;
    bool showsReorderControl_ = false;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::Delete;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool confirming_ = false;
};

} // namespace ui
