/*
 * Builds a list row out of subviews and keeps their frames, visibility and state flags in step.
 * The setup routine makes nearly every part once, and later calls mostly flip flags or swap a view
 * and then ask for a new layout. The layout pass reads those flags and gives out the width from
 * the right edge inward, so the content view gets what the delete button, grabber and accessory
 * leave. Taps on the delete button and drags on the grabber go out through callbacks; the cell
 * itself neither deletes nor moves a row. Changes to editing or delete confirmation are bracketed
 * by a will and a did hook, called only when the state mask changes.
 */
#include "platform/ui/lists/TableViewCell.h"

#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Holds a finger on the grabber from its first touch: it begins at once, so the table's scrolling never takes a
// drag that starts there, and it follows the finger until it lifts.
class ReorderGrab : public GestureRecognizer {
public:
    const char* className() const override { return "TableViewCellReorderGrab"; }

protected:
    // Begins only from Possible, so a further finger landing during a drag does not restart it.
    // The handlers below act only once the grab has begun, which means an end or cancel is not
    // reported for a grab that never started.
    void touchesBegan(const TouchSet&, Event*) override
    {
        if (state() == GestureRecognizerState::Possible)
            setState(GestureRecognizerState::Began);
    }
    void touchesMoved(const TouchSet&, Event*) override
    {
        if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
            setState(GestureRecognizerState::Changed);
    }
    void touchesEnded(const TouchSet&, Event*) override
    {
        if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
            setState(GestureRecognizerState::Ended);
    }
    void touchesCancelled(const TouchSet&, Event*) override
    {
        if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
            setState(GestureRecognizerState::Cancelled);
    }
};

// All in points. The 22-point delete control starts at kMargin - 4 = 11 and ends at 33, so
// kEditingInset has to stay above 33 to keep the content clear of it.
constexpr double kMargin = 15;
constexpr double kAccessoryWidth = 20;
constexpr double kEditingInset = 38;
constexpr double kDeleteWidth = 82;
constexpr double kReorderWidth = 38;
const Color kSelectedGray{0.85, 0.85, 0.85, 1};
const Color kAccessoryGray{0.78, 0.78, 0.8, 1};
const Color kDeleteRed{1, 0.23, 0.19, 1};

// The accessory types' drawings: the chevron, the check and the circled i.
class AccessoryDrawing : public View {
public:
    static std::shared_ptr<AccessoryDrawing> create(TableViewCellAccessoryType type)
    {
        auto view = make<AccessoryDrawing>();
        view->type_ = type;
        view->setOpaque(false);
        view->setBackgroundColor(std::nullopt);
        // Touches pass through the drawing, so a tap on it counts as a tap on the row.
        view->setUserInteractionEnabled(false);
        return view;
    }
    const char* className() const override { return "TableViewCellAccessory"; }
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect&) override
    {
        auto* c = graphicsGetCurrentContext();
        if (!c) {
            return;
        }
        // Shapes are drawn around the centre of the bounds. In the 20 by 24 box that the cell's
        // layout gives, the chevron runs (7,6), (13,12), (7,18) and the circle fills (1,3) to
        // (19,21).
        const double w = bounds().width(), h = bounds().height();
        cg::Path path;
        switch (type_) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            c->setStrokeColor(kAccessoryGray);
            c->setLineWidth(2);
            path.moveTo(w / 2 - 3, h / 2 - 6);
            path.lineTo(w / 2 + 3, h / 2);
            path.lineTo(w / 2 - 3, h / 2 + 6);
            c->stroke(path);
            break;
        case TableViewCellAccessoryType::Checkmark:
            c->setStrokeColor(tintColor());
            c->setLineWidth(2);
            path.moveTo(w / 2 - 6, h / 2);
            path.lineTo(w / 2 - 2, h / 2 + 4);
            path.lineTo(w / 2 + 6, h / 2 - 5);
            c->stroke(path);
            break;
        // Both detail types get the same picture: a circle with a stem and a dot made of two
        // filled rectangles.
        case TableViewCellAccessoryType::DetailButton:
        case TableViewCellAccessoryType::DetailDisclosureButton:
            c->setStrokeColor(tintColor());
            c->setLineWidth(1);
            c->strokeEllipse(Rect(w / 2 - 9, h / 2 - 9, 18, 18));
            c->setFillColor(tintColor());
            c->fillRect(Rect(w / 2 - 1, h / 2 - 2, 2, 7));
            c->fillRect(Rect(w / 2 - 1, h / 2 - 6, 2, 2));
            break;
        case TableViewCellAccessoryType::None:
            break;
        }
    }

private:
    TableViewCellAccessoryType type_ = TableViewCellAccessoryType::None;
};

} // namespace

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<TableViewCell>();
    cell->setUpCell(style, reuseIdentifier);
    return cell;
}

// Must run once before anything else touches the cell: layoutSubviews and the setters use these
// subviews without null checks, and a second run would add a second set. The order of the
// addSubview calls is the stacking order, so the selection background goes in first to lie behind
// the content.
void TableViewCell::setUpCell(TableViewCellStyle style, const std::string& identifier)
{
    style_ = style;
    reuseIdentifier_ = identifier;
    setFrame({0, 0, 320, 44});
    setBackgroundColor(Color{1, 1, 1, 1});
    selectedBackgroundView_ = View::create();
    selectedBackgroundView_->setBackgroundColor(kSelectedGray);
    selectedBackgroundView_->setHidden(true);
    addSubview(selectedBackgroundView_);
    contentView_ = View::create();
    // Clear, as are the labels, so that the selection background shows through the content.
    contentView_->setBackgroundColor(std::nullopt);
    contentView_->setOpaque(false);
    addSubview(contentView_);
    imageView_ = ImageView::create();
    contentView_->addSubview(imageView_);
    textLabel_ = Label::create();
    textLabel_->setFont(cg::Font::systemFont(17));
    textLabel_->setBackgroundColor(std::nullopt);
    contentView_->addSubview(textLabel_);
    detailTextLabel_ = Label::create();
    detailTextLabel_->setFont(cg::Font::systemFont(style == TableViewCellStyle::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(Color{0.56, 0.56, 0.58, 1});
    detailTextLabel_->setBackgroundColor(std::nullopt);
    // The detail label exists in every style, so callers can set it without a check; the Default
    // style just hides it.
    detailTextLabel_->setHidden(style == TableViewCellStyle::Default);
    contentView_->addSubview(detailTextLabel_);
    separator_ = View::create();
    separator_->setUserInteractionEnabled(false);
    addSubview(separator_);

    editingControl_ = Button::buttonWithType(ButtonType::Custom);
    editingControl_->setAccessibilityLabel(std::string("Delete"));
    editingControl_->setBackgroundColor(kDeleteRed);
    // Half of the control's 22-point side, which makes it a circle.
    editingControl_->layer()->setCornerRadius(11);
    editingControl_->setHidden(true);
    // The round control toggles: the first tap shows the delete button, a second one hides it. The
    // lambda holds a plain this, because the cell owns the button and a shared pointer here would
    // keep both alive for good.
    editingControl_->addTarget(
        ns::Selector(this, "editingControlTapped", [this] { setDeleteConfirmationShown(!confirming_); }),
        ControlEventTouchUpInside);
    addSubview(editingControl_);
    deleteButton_ = Button::buttonWithType(ButtonType::Custom);
    deleteButton_->setTitle(std::string("Delete"), ControlStateNormal);
    deleteButton_->setTitleColor(Color{1, 1, 1, 1}, ControlStateNormal);
    deleteButton_->setBackgroundColor(kDeleteRed);
    deleteButton_->setHidden(true);
    deleteButton_->addTarget(ns::Selector(this, "deleteTapped",
                                          [this] {
                                              // Looked up at tap time, so the callback may be set
                                              // after setup or left empty, in which case the tap
                                              // does nothing. The button stays shown until
                                              // something calls setEditing(false) or
                                              // setDeleteConfirmationShown(false).
                                              if (onDelete_) {
                                                  onDelete_(*this);
                                              }
                                          }),
                             ControlEventTouchUpInside);
    addSubview(deleteButton_);

    // Three grey bars, the grabber's look.
    reorderControl_ = View::create();
    reorderControl_->setAccessibilityLabel(std::string("Reorder"));
    reorderControl_->setHidden(true);
    // The bars all start at y 0; layoutSubviews spreads them out once the row's height is known.
    for (int bar = 0; bar < 3; ++bar) {
        auto line = View::create({9, 0, 20, 2});
        line->setUserInteractionEnabled(false);
        line->setBackgroundColor(Color{0.73, 0.73, 0.75, 1});
        line->setAutoresizingMask(ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleBottomMargin);
        reorderControl_->addSubview(line);
    }
    auto grab = std::make_shared<ReorderGrab>();
    grab->addTarget(this, "reorderGrab", [this](GestureRecognizer& recognizer) {
        if (onReorder_)
            onReorder_(*this, recognizer);
    });
    reorderControl_->addGestureRecognizer(grab);
    addSubview(reorderControl_);
}

// Places everything from the current flags, with right as the moving edge of the free space. For a
// 320 by 44 cell at scale 2 with a chevron, the hairline is 0.5, the chevron sits at x 285, and
// the content is 285 by 43.5. With the delete button and the grabber both shown, right goes from
// 320 to 238 to 200.
void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    // One device pixel in points, 0.5 at scale 2. The lower bound of 1 keeps a scale of zero from
    // dividing.
    const double hairline = 1 / std::max(1.0, Screen::mainScreen()->scale());
    selectedBackgroundView_->setFrame({0, 0, w, h});
    const double left = editing_ ? kEditingInset : 0;
    auto accessory = accessoryView_ ? accessoryView_ : drawnAccessory_;
    double right = w;
    if (confirming_) {
        right -= kDeleteWidth;
        deleteButton_->setFrame({w - kDeleteWidth, 0, kDeleteWidth, h - hairline});
    }
    const bool grabber = editing_ && showsReorderControl_;
    reorderControl_->setHidden(!grabber);
    if (grabber) {
        right -= kReorderWidth;
        reorderControl_->setFrame({right, 0, kReorderWidth, h - hairline});
        const auto& bars = reorderControl_->subviews();
        for (std::size_t i = 0; i < bars.size(); ++i)
            bars[i]->setFrame({9, std::floor((h - hairline) / 2) - 6 + 5 * double(i), 20, 2});
        bringSubviewToFront(reorderControl_.get());
    }
    if (accessory && !editing_) {
        // The drawn accessory has a fixed box, while a custom view keeps the size its owner gave
        // it and is only centred vertically.
        Size s = accessory == drawnAccessory_ ? Size{kAccessoryWidth, 24} : accessory->bounds().size;
        accessory->setFrame({right - kMargin - s.width, (h - s.height) / 2, s.width, s.height});
        right = right - kMargin - s.width;
    }
    editingControl_->setFrame({kMargin - 4, (h - 22) / 2, 22, 22});
    // Clamped at zero because a narrow cell can have less width than its controls take. Leaving
    // out the hairline keeps the content off the separator.
    contentView_->setFrame({left, 0, std::max(0.0, right - left), h - hairline});
    const double cw = contentView_->bounds().width(), ch = contentView_->bounds().height();
    double x = kMargin;
    if (imageView_->image().width() > 0) {
        // Pixels to points: an image 60 pixels wide at scale 2 takes 30 points, and the text then
        // starts at 15 + 30 + 15 = 60.
        const Size s{double(imageView_->image().width()) / std::max(1.0, imageView_->image().scale()),
                     double(imageView_->image().height()) / std::max(1.0, imageView_->image().scale())};
        imageView_->setFrame({x, (ch - s.height) / 2, s.width, s.height});
        x += s.width + kMargin;
    } else {
        imageView_->setFrame({0, 0, 0, 0});
    }
    // The gap before an accessory is already taken from the content's width; without one, the text
    // keeps its own right margin.
    const double textRight = cw - (accessory ? 0 : kMargin);
    if (style_ == TableViewCellStyle::Subtitle) {
        // The title's bottom and the subtitle's top both fall at ch / 2 + 1, so the two lines meet
        // without overlapping.
        textLabel_->setFrame({x, ch / 2 - 20, std::max(0.0, textRight - x), 21});
        detailTextLabel_->setFrame({x, ch / 2 + 1, std::max(0.0, textRight - x), 15});
    } else if (style_ == TableViewCellStyle::Value1) {
        // Each label gets half of the text width. With textRight 305 and x 15, the title covers 15
        // to 160 and the detail 160 to 305.
        textLabel_->setFrame({x, 0, std::max(0.0, (textRight - x) / 2), ch});
        detailTextLabel_->setFrame({x + (textRight - x) / 2, 0, std::max(0.0, (textRight - x) / 2), ch});
        detailTextLabel_->setTextAlignment(cg::TextAlignment::Right);
    } else {
        textLabel_->setFrame({x, 0, std::max(0.0, textRight - x), ch});
    }
    const EdgeInsets inset = separatorInset();
    separator_->setFrame({inset.left, h - hairline, std::max(0.0, w - inset.left - inset.right), hairline});
    // Last, so that no other subview, the grabber included, covers the line.
    bringSubviewToFront(separator_.get());
}

// Any earlier drawing is dropped first, so at most one exists. A custom accessory view wins over
// the type, but the type is still remembered for when that view is removed.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    accessoryType_ = type;
    if (drawnAccessory_) {
        drawnAccessory_->removeFromSuperview();
        drawnAccessory_.reset();
    }
    if (type != TableViewCellAccessoryType::None && !accessoryView_) {
        drawnAccessory_ = AccessoryDrawing::create(type);
        addSubview(drawnAccessory_);
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        addSubview(accessoryView_);
    }
    // Runs after accessoryView_ has changed: it removes the drawing when a custom view has arrived
    // and makes it again when that view is gone.
    setAccessoryType(accessoryType_);
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
    }
    // Null is replaced by a plain empty view, since showSelection and layoutSubviews rely on the
    // pointer. Index 0 keeps the new view behind the content.
    selectedBackgroundView_ = view ? std::move(view) : View::create();
    insertSubview(selectedBackgroundView_, 0);
    showSelection();
    setNeedsLayout();
}

// Shows the background when the cell is selected or highlighted, so ending a highlight leaves a
// selected row grey. Selection style None hides it whatever the flags say, though they are still
// stored.
void TableViewCell::showSelection()
{
    selectedBackgroundView_->setHidden(selectionStyle_ == TableViewCellSelectionStyle::None ||
                                       !(selected_ || highlighted_));
}

void TableViewCell::setSelected(bool selected, bool)
{
    selected_ = selected;
    showSelection();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    showSelection();
}

unsigned long TableViewCell::stateMask() const
{
    return (editing_ ? TableViewCellStateShowingEditControlMask : 0UL) |
           (confirming_ ? TableViewCellStateShowingDeleteConfirmationMask : 0UL);
}

// The will hook sees the old flags and frames; the did hook runs after layoutIfNeeded and so sees
// the new ones. Leaving editing also withdraws the delete button. The round control appears only
// for the Delete style, yet the content is inset for any row that is editing.
void TableViewCell::setEditing(bool editing, bool)
{
    const unsigned long before = stateMask();
    const unsigned long after = editing ? TableViewCellStateShowingEditControlMask : 0UL;
    if (after != before) {
        willTransitionToState(after);
    }
    editing_ = editing;
    editingControl_->setHidden(!editing || editingStyle_ != TableViewCellEditingStyle::Delete);
    if (!editing) {
        confirming_ = false;
        deleteButton_->setHidden(true);
    }
    setNeedsLayout();
    layoutIfNeeded();
    if (after != before) {
        didTransitionToState(after);
    }
}

// Changes only the confirmation bit and carries the editing bit over, so it works for a swiped row
// outside editing as well as for one being edited. Repeating the current value lays out again but
// calls no hook.
void TableViewCell::setDeleteConfirmationShown(bool shown)
{
    const unsigned long before = stateMask();
    const unsigned long after =
        (before & ~static_cast<unsigned long>(TableViewCellStateShowingDeleteConfirmationMask)) |
        (shown ? TableViewCellStateShowingDeleteConfirmationMask : 0UL);
    if (after != before) {
        willTransitionToState(after);
    }
    confirming_ = shown;
    deleteButton_->setHidden(!shown);
    setNeedsLayout();
    layoutIfNeeded();
    if (after != before) {
        didTransitionToState(after);
    }
}

void TableViewCell::setShowsReorderControl(bool shows)
{
    showsReorderControl_ = shows;
    setNeedsLayout();
}

void TableViewCell::setSeparator(bool shown, EdgeInsets inset, Color color)
{
    separator_->setHidden(!shown);
    separator_->setBackgroundColor(color);
    separatorInset_ = inset;
    setNeedsLayout();
}

// Kept apart from the inset that setSeparator stores, so a later setSeparator call does not
// overwrite it.
void TableViewCell::setSeparatorInset(EdgeInsets inset)
{
    ownSeparatorInset_ = inset;
    setNeedsLayout();
}

// Clears the selection, highlight and delete button left by the previous row. Going through
// setDeleteConfirmationShown means the state hooks run if the button was showing. Texts, image,
// accessory and editing state stay, so whoever fills the cell again must set them.
void TableViewCell::prepareForReuse()
{
    selected_ = false;
    highlighted_ = false;
    setDeleteConfirmationShown(false);
    showSelection();
}

} // namespace ui
