#pragma once

#include "platform/ui/lists/TableView.h"

#include <any>
#include <memory>
#include <optional>

namespace ca {
class DisplayLink;
}

namespace ui {

class ImageView;
class LongPressGestureRecognizer;
class ReorderableTableView;

// The three roles a table with drag reordering gives its delegate: the table's delegate takes them beside
// its table roles, and the table finds them there.
class ReorderableTableViewDelegate {
public:
    virtual ~ReorderableTableViewDelegate() = default;
    // The row is lifted: its object goes to the table, and from now on the data source shows a placeholder
    // row in its place.
    virtual std::any tableViewLiftRowAtIndexPath(ReorderableTableView&, const ns::IndexPath&) = 0;
    // The lifted row reached a neighbour's middle: the element at `from` moves to `to` (the placeholder with it).
    virtual void tableViewMoveRowAtIndexPath(ReorderableTableView&, const ns::IndexPath& from,
                                             const ns::IndexPath& to) = 0;
    // The finger lifted (or the touch was cancelled): the object takes the placeholder's row.
    virtual void tableViewDropObjectAtIndexPath(ReorderableTableView&, std::any object, const ns::IndexPath& to) = 0;
};

// A table whose rows are dragged to a new place: a press held 0.5 s lifts a row, whose picture then follows
// the finger while the placeholder moves each time the picture's centre reaches a neighbour's middle; within
// 40 points of the top or bottom edge the table scrolls on the display clock. Reordering is off until it is
// switched on. Without the reordering roles in its delegate nothing lifts. Main thread only.
class ReorderableTableView : public TableView {
public:
    static constexpr double kLiftSeconds = 0.5;
    static constexpr double kEdgeZone = 40;
    // Points per display frame while the finger is in an edge zone.
    static constexpr double kEdgeScrollStep = 5;

    static std::shared_ptr<ReorderableTableView> create(const Rect& frame,
                                                        TableViewStyle style = TableViewStyle::Plain);
    ~ReorderableTableView() override;
    const char* className() const override { return "ReorderableTableView"; }
    void layoutSubviews() override;

    bool canReorder() const { return canReorder_; }
    // Switching it off during a drag drops the row where it is.
    void setCanReorder(bool reorder);
    // Ends a drag without a drop, for a data source whose rows were built afresh under it: the picture goes
    // and the lifted object is let go; the rest of the touch moves nothing.
    void cancelReordering();
    const std::shared_ptr<LongPressGestureRecognizer>& reorderGestureRecognizer() const { return press_; }

    // While a row is lifted: the picture under the finger and the row of the placeholder.
    const std::shared_ptr<ImageView>& liftedRowView() const { return picture_; }
    const std::optional<ns::IndexPath>& placeholderIndexPath() const { return placeholder_; }
    bool isEdgeScrolling() const { return bool(edgeScroll_); }

protected:
    friend class View;
    ReorderableTableView() = default;
    void contentOffsetDidChange() override;

private:
    enum class Edge { None, Top, Bottom };
    void handlePress(LongPressGestureRecognizer& press);
    void lift(Point finger);
    // The picture to the finger, the placeholder past every neighbour whose middle it crossed, and the edge
    // scrolling started or stopped.
    void follow(Point finger);
    void drop();
    void movePlaceholderToPicture();
    Edge edgeAt(Point finger) const;
    void scrollFrame();
    void stopEdgeScroll();
    ReorderableTableViewDelegate* reorderDelegate() const;

    bool canReorder_ = false;
    std::shared_ptr<LongPressGestureRecognizer> press_;
    std::shared_ptr<ImageView> picture_;
    std::optional<ns::IndexPath> placeholder_;
    std::any lifted_;
    // Where the finger holds the picture, from the picture's centre.
    double grip_ = 0;
    // The finger in the table's frame (not its content), which edge scrolling keeps still.
    Point fingerInFrame_;
    Edge edge_ = Edge::None;
    std::shared_ptr<ca::DisplayLink> edgeScroll_;
};

} // namespace ui
