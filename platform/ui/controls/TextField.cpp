/*
 * Keeps one line of editable text as UTF-8 in text_, while the selection, anchor and marked range
 * count UTF-16 units, and draws it in drawRect. Typing, deleting, cutting and pasting go through
 * replace, which asks the delegate, edits, and calls changed to scroll, redraw and notify; setText
 * and clear bypass it. Focus passes through becomeFirstResponder and finishEditing, which flip
 * editing_ and with it the layout, blink timer and scroll offset. Two file-level variables shared
 * by the fields keep the keyboard and accessory view up while focus moves between them.
 */
#include "platform/ui/controls/TextField.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/TextBoundaries.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace ui {

const char* const TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
const char* const TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
const char* const TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

namespace {

using text::nextBoundary;
using text::previousBoundary;
using text::snapToBoundary;

constexpr double kClearButton = 19;
constexpr double kViewGap = 4;
const Color kPlaceholder{0.7, 0.7, 0.7, 1};
const Color kCaret{0.26, 0.45, 0.96, 1};
const Color kSelection{0.26, 0.45, 0.96, 0.25};

// Set while one field takes over from another, so the keyboard stays up between them.
bool gHandingOver = false;
// The accessory view above the keyboard; one for every field, as there is one keyboard.
std::weak_ptr<View> gShownAccessory;

void hideInputAccessory()
{
    // The pointer is weak, so the accessory may already be gone; then there is nothing to remove.
    if (auto shown = gShownAccessory.lock()) {
        shown->removeFromSuperview();
    }
    gShownAccessory.reset();
}

// Ranges in this class are checked against this length, not text.size(), which counts bytes and is
// larger for non-ASCII text.
std::size_t utf16Length(const std::string& text)
{
    return cg::AttributedString(text).length();
}

// Takes dx and dy off both sides, so the width shrinks by twice dx.
Rect inset(const Rect& r, double dx, double dy)
{
    return Rect(r.minX() + dx, r.minY() + dy, r.width() - 2 * dx, r.height() - 2 * dy);
}

double horizontalPadding(TextBorderStyle style)
{
    switch (style) {
    case TextBorderStyle::None:
        return 0;
    case TextBorderStyle::RoundedRect:
        return 7;
    default:
        return 3;
    }
}

} // namespace

std::shared_ptr<TextField> TextField::create(const Rect& frame)
{
    auto field = make<TextField>();
    field->setFrame(frame);
    return field;
}

TextField::~TextField()
{
    // The timer repeats and holds just a weak pointer to the field, so it would go on firing after
    // the field is gone unless stopped here.
    if (blink_) {
        blink_->invalidate();
    }
    if (editing_) {
        keyboard::hide();
    }
}

// Replaces the text without asking the delegate or sending a change event. The caret goes to the
// end, and the marked range and attributed copy are dropped because they describe the old text.
void TextField::setText(std::string text)
{
    text_ = std::move(text);
    attributedText_.reset();
    marked_.reset();
    selection_ = {utf16Length(text_), 0};
    anchor_ = selection_.location;
    scrollToCaret();
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setAttributedText(std::optional<cg::AttributedString> text)
{
    // setText clears attributedText_, so the attributed value has to be stored after it. An empty
    // optional leaves plain empty text.
    setText(text ? text->string() : std::string());
    attributedText_ = std::move(text);
}

void TextField::setPlaceholder(std::string placeholder)
{
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(cg::Font font)
{
    font_ = std::move(font);
    setNeedsDisplay();
}

void TextField::setTextColor(Color color)
{
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(cg::TextAlignment alignment)
{
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    borderStyle_ = style;
    // A background that is already set is kept; white is filled in just when there is none.
    if (style == TextBorderStyle::RoundedRect && !backgroundColor()) {
        setBackgroundColor(Color{1, 1, 1, 1});
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    secure_ = secure;
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    // The old view is taken out here because layoutSubviews handles just the current one. The new
    // view is added at the next layout, if its mode shows it.
    if (leftView_) {
        leftView_->removeFromSuperview();
    }
    leftView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    if (rightView_) {
        rightView_->removeFromSuperview();
    }
    rightView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    rightViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    clearButtonMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::showsView(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return editing_;
    case TextFieldViewMode::UnlessEditing:
        return !editing_;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

// Depends on the text as well as the mode, so an edit to or from empty text also changes the width
// left for text.
bool TextField::showsClearButton() const
{
    return !text_.empty() && showsView(clearButtonMode_);
}

Rect TextField::clearButtonRect() const
{
    const Rect b = bounds();
    // Counted inwards from the right edge: the padding, then the right view and a gap if it is
    // showing, then the button's own width.
    double right = b.maxX() - horizontalPadding(borderStyle_);
    if (rightView_ && showsView(rightViewMode_)) {
        right -= rightView_->frame().width() + kViewGap;
    }
    return Rect(right - kClearButton, b.minY() + (b.height() - kClearButton) / 2, kClearButton, kClearButton);
}

Rect TextField::textRect() const
{
    // The rectangle can change as editing starts or ends, so positions worked out before that
    // switch may not hold after it.
    return editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
}

Rect TextField::textRectForBounds(const Rect& b) const
{
    const double pad = horizontalPadding(borderStyle_);
    double left = b.minX() + pad;
    double right = b.maxX() - pad;
    if (leftView_ && showsView(leftViewMode_)) {
        // A visible side view replaces the padding on its side rather than adding to it.
        left = b.minX() + leftView_->frame().width() + kViewGap;
    }
    if (rightView_ && showsView(rightViewMode_)) {
        right = b.maxX() - rightView_->frame().width() - kViewGap;
    }
    if (showsClearButton()) {
        // The button's rectangle already allows for a right view, so this overrides the value
        // above. In a rounded field 200 wide with no side views, the button starts at 174 and the
        // text runs from 7 to 170.
        right = clearButtonRect().minX() - kViewGap;
    }
    // Side views wider than the field would make this negative, so the width stops at zero.
    return Rect(left, b.minY(), std::max(0.0, right - left), b.height());
}

void TextField::layoutSubviews()
{
    Control::layoutSubviews();
    const Rect b = bounds();
    // Views keep their own size and are centred vertically against one edge: a view 20 high in a
    // field 30 high gets y 5. A view whose mode hides it leaves the hierarchy but stays owned by
    // the field.
    auto place = [&](const std::shared_ptr<View>& view, TextFieldViewMode mode, bool left) {
        if (!view) {
            return;
        }
        if (!showsView(mode)) {
            view->removeFromSuperview();
            return;
        }
        const Size s = view->frame().size;
        view->setFrame(
            Rect(left ? b.minX() : b.maxX() - s.width, b.minY() + (b.height() - s.height) / 2, s.width, s.height));
        // The view is added just when it is not yet a child, so repeated layouts do not add it
        // again.
        if (view->superview() != this) {
            addSubview(view);
        }
    };
    place(leftView_, leftViewMode_, true);
    place(rightView_, rightViewMode_, false);
}

// Builds the string that is measured, hit-tested and drawn. Its indices must match those of text_,
// because the selection and marked range are applied to it directly.
cg::AttributedString TextField::shownText() const
{
    const cg::TextAttributes base{.font = font_, .foregroundColor = textColor_};
    if (secure_) {
        std::string bullets;
        // One bullet for each UTF-16 unit, not each character, keeps indices equal to those of
        // text_; a surrogate pair shows as two bullets.
        for (std::size_t i = 0, n = utf16Length(text_); i < n; ++i) {
            bullets += "\u2022";
        }
        return cg::AttributedString(bullets, base);
    }
    if (attributedText_) {
        cg::MutableAttributedString s(*attributedText_);
        for (std::size_t at = 0; at < s.length();) {
            cg::TextRange run;
            // Each run's own attributes are laid over the field's font and colour. Runs are read
            // from attributedText_ while s is changed, so the writes cannot alter the run ends
            // that the loop steps by.
            const cg::TextAttributes own = attributedText_->attributesAtIndex(at, &run);
            s.setAttributes(own.over(base), run);
            at = run.end();
        }
        return s;
    }
    return cg::AttributedString(text_, base);
}

// Gives the x at which the text starts, shared by drawing, caret and hit-testing so that they
// agree.
double TextField::textOriginX(const cg::AttributedString& shown) const
{
    const Rect r = textRect();
    const double width = shown.size().width;
    // The 2 is the caret's width. Text that does not fit with the caret ignores its alignment and
    // is placed by scrollOffset_; the test must match the one in scrollToCaret.
    if (width + 2 > r.width()) {
        return r.minX() - scrollOffset_;
    }
    switch (alignment_) {
    case cg::TextAlignment::Center:
        // Text 40 wide in a rectangle 100 wide starts 30 from its left edge.
        return r.minX() + (r.width() - width) / 2;
    case cg::TextAlignment::Right:
        return r.maxX() - width;
    default:
        return r.minX();
    }
}

// Gives the top of the text line, used for the text, selection, caret and taps alike; a change in
// one place must hold for the others.
double TextField::lineTop(const Rect& r) const
{
    const double line = cg::lineHeight(font_);
    switch (contentVerticalAlignment()) {
    case ControlContentVerticalAlignment::Top:
        return r.minY();
    case ControlContentVerticalAlignment::Bottom:
        return r.maxY() - line;
    case ControlContentVerticalAlignment::Center:
    case ControlContentVerticalAlignment::Fill:
        break;
    }
    return r.minY() + (r.height() - line) / 2;
}

Rect TextField::caretRect() const
{
    const cg::AttributedString shown = shownText();
    const Rect r = textRect();
    const double line = cg::lineHeight(font_);
    const double top = lineTop(r);
    const Rect c = shown.caretRectForIndex(selection_.location, 0);
    // The caret position within the string is shifted by the text's origin. If the string reports
    // no height for it, the font's line height is used so the caret can still be seen.
    return Rect(textOriginX(shown) + c.minX(), top + c.minY(), 2, c.height() > 0 ? c.height() : line);
}

std::size_t TextField::indexForPoint(Point point) const
{
    const cg::AttributedString shown = shownText();
    const Rect r = textRect();
    const double top = lineTop(r);
    // Clamping y into the line lets a tap above or below the text still pick a character by its x.
    const double y = std::clamp(point.y - top, 0.0, std::max(0.0, cg::lineHeight(font_) - 1));
    // The hit index may fall inside a surrogate pair, as with two bullets for one character, so it
    // is moved on to a whole character.
    return snapToBoundary(text_, shown.indexForPoint(Point{point.x - textOriginX(shown), y}, 0));
}

// Moves scrollOffset_ just far enough to show the caret. Outside editing the text rests at its
// start.
void TextField::scrollToCaret()
{
    if (!editing_) {
        scrollOffset_ = 0;
        return;
    }
    const cg::AttributedString shown = shownText();
    const double visible = textRect().width();
    const double width = shown.size().width;
    if (width + 2 <= visible) {
        scrollOffset_ = 0;
        return;
    }
    const double x = shown.caretRectForIndex(selection_.location, 0).minX();
    // With 100 visible and text 150 wide, a caret at 150 gives an offset of 52. Moving it to 80
    // changes nothing, and moving it to 30 brings the offset down to 30.
    if (x + 2 - scrollOffset_ > visible) {
        scrollOffset_ = x + 2 - visible;
    } else if (x < scrollOffset_) {
        scrollOffset_ = x;
    }
    // After a deletion the old offset can exceed what the shorter text needs; the clamp prevents
    // an empty gap at the right.
    scrollOffset_ = std::clamp(scrollOffset_, 0.0, width + 2 - visible);
}

void TextField::setSelectedRange(cg::TextRange range)
{
    const std::size_t n = utf16Length(text_);
    // Both ends are cut to the text's length and moved forward to whole characters, so a range
    // that starts inside a surrogate pair begins after it.
    const std::size_t start = snapToBoundary(text_, std::min(range.location, n));
    const std::size_t end = snapToBoundary(text_, std::min(range.location + range.length, n));
    selection_ = {start, end - start};
    // The anchor sits at the start, so a later extending key moves the end.
    anchor_ = start;
    restartBlink();
    scrollToCaret();
    setNeedsDisplay();
}

// Shows the caret at once and begins a new half-second phase, so it stays visible while the user
// types or moves. When not editing it just stops the timer, so editing_ must be set before the
// call.
void TextField::restartBlink()
{
    caretOn_ = true;
    if (blink_) {
        blink_->invalidate();
        blink_.reset();
    }
    if (!editing_) {
        return;
    }
    // A weak pointer keeps the timer, which the field owns, from keeping the field alive in turn.
    std::weak_ptr<TextField> weak = std::static_pointer_cast<TextField>(shared_from_this());
    blink_ = ns::Timer::scheduledTimer(std::chrono::milliseconds(500), true, [weak](ns::Timer&) {
        if (auto self = weak.lock()) {
            self->caretOn_ = !self->caretOn_;
            self->setNeedsDisplay();
        }
    });
}

// The common end of an edit. Text, selection and marked range must be final before it runs,
// because handlers called from here can read them or change the field again.
void TextField::changed()
{
    restartBlink();
    scrollToCaret();
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    ns::NotificationCenter::defaultCenter().postNotificationName(TextFieldTextDidChangeNotification, this);
}

// Swaps a range for new text and puts the caret after it. Returns false, with nothing edited here,
// if the delegate refuses or the range no longer fits; callers use this to skip follow-up work.
bool TextField::replace(cg::TextRange range, const std::string& replacement, std::optional<cg::TextRange> marked)
{
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement)) {
        return false;
    }
    // The delegate may have set the text again; a range that no longer fits is dropped.
    if (range.end() > utf16Length(text_)) {
        return false;
    }
    // The edit is made on an attributed string because ranges count UTF-16 units, while text_ is
    // indexed by bytes. If the field has attributed text, both copies are updated together.
    cg::MutableAttributedString s(attributedText_ ? *attributedText_ : cg::AttributedString(text_));
    s.replaceCharactersInRange(range, replacement);
    text_ = s.string();
    if (attributedText_) {
        attributedText_ = s;
    }
    // Replacing the range at 2 of length 3 with four units leaves the caret at 6.
    selection_ = {range.location + utf16Length(replacement), 0};
    anchor_ = selection_.location;
    marked_ = marked;
    changed();
    return true;
}

void TextField::insertText(const std::string& text)
{
    // Text being composed is replaced as a whole and stops being marked; otherwise the selection
    // is replaced, or the text is inserted at the caret when that is empty.
    replace(marked_ ? *marked_ : selection_, text, std::nullopt);
}

void TextField::setMarkedText(const std::string& text, cg::TextRange selectedWithin)
{
    const cg::TextRange range = marked_ ? *marked_ : selection_;
    const std::size_t n = utf16Length(text);
    // Each composing step replaces the previous marked text. Empty text leaves no marked range,
    // which ends the composition.
    if (!replace(range, text, n ? std::optional(cg::TextRange{range.location, n}) : std::nullopt)) {
        return;
    }
    // selectedWithin counts from the start of the marked text and is cut to it. With the mark at
    // 5, three units long, and a selection at 1 of length 5, the result starts at 6 with length 2.
    const std::size_t at = range.location + std::min(selectedWithin.location, n);
    selection_ = {at, std::min(selectedWithin.length, range.location + n - at)};
    anchor_ = at;
    setNeedsDisplay();
}

// Accepts the composed text as it stands: the characters stay and just the mark goes.
void TextField::unmarkText()
{
    marked_.reset();
    setNeedsDisplay();
}

void TextField::pressKey(EditingKey key, bool extendSelection)
{
    const std::size_t n = utf16Length(text_);
    // The end that moves: the one away from the anchor.
    const std::size_t moving = selection_.location == anchor_ ? selection_.end() : selection_.location;
    // Takes two targets: to is where the moving end goes when extending, and collapsed is where a
    // plain caret lands. Extending past the anchor swaps the ends, so the smaller value is stored
    // as the location. Either way the composition ends.
    auto moveTo = [&](std::size_t to, std::size_t collapsed) {
        if (extendSelection) {
            selection_ = {std::min(anchor_, to), std::max(anchor_, to) - std::min(anchor_, to)};
        } else {
            selection_ = {collapsed, 0};
            anchor_ = collapsed;
        }
        marked_.reset();
        restartBlink();
        scrollToCaret();
        setNeedsDisplay();
    };
    switch (key) {
    case EditingKey::Backspace:
        if (selection_.length > 0) {
            replace(selection_, "", std::nullopt);
        } else if (selection_.location > 0) {
            // Steps back over a whole character, so a surrogate pair is removed as two units.
            const std::size_t from = previousBoundary(text_, selection_.location);
            replace({from, selection_.location - from}, "", std::nullopt);
        }
        break;
    case EditingKey::Delete:
        if (selection_.length > 0) {
            replace(selection_, "", std::nullopt);
        } else if (selection_.location < n) {
            const std::size_t to = nextBoundary(text_, selection_.location);
            replace({selection_.location, to - selection_.location}, "", std::nullopt);
        }
        break;
    case EditingKey::Left:
        // Without extension, an existing selection collapses to its left edge and the caret goes
        // no further; with 2 to 5 selected, Left gives 2 and Right gives 5.
        moveTo(previousBoundary(text_, moving),
               selection_.length ? selection_.location : previousBoundary(text_, selection_.location));
        break;
    case EditingKey::Right:
        moveTo(nextBoundary(text_, moving),
               selection_.length ? selection_.end() : nextBoundary(text_, selection_.end()));
        break;
    case EditingKey::Home:
    // With a single line, Up and Down act as Home and End.
    case EditingKey::Up:
        moveTo(0, 0);
        break;
    case EditingKey::End:
    case EditingKey::Down:
        moveTo(n, n);
        break;
    case EditingKey::Return: {
        if (!isReturnKeyEnabled()) {
            break;
        }
        auto d = delegate();
        // No delegate counts as consent. No newline is inserted, and focus is not given up here;
        // that is left to the delegate or to the event's targets.
        if (!d || d->textFieldShouldReturn(*this)) {
            sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        }
        break;
    }
    }
}

void TextField::selectAll()
{
    const std::size_t n = utf16Length(text_);
    selection_ = {0, n};
    anchor_ = 0;
    restartBlink();
    setNeedsDisplay();
}

void TextField::copy()
{
    // Text of a secure field is kept off the pasteboard, here and in cut.
    if (secure_ || selection_.length == 0) {
        return;
    }
    cg::AttributedString whole(text_);
    TextPasteboard::general().setString(whole.attributedSubstringFromRange(selection_).string());
}

void TextField::cut()
{
    if (secure_ || selection_.length == 0) {
        return;
    }
    const cg::TextRange range = selection_;
    // The text is taken out before replace, which changes text_ and selection_. The pasteboard is
    // written just if the edit goes through, so a refused cut leaves its contents alone.
    const std::string cutText = cg::AttributedString(text_).attributedSubstringFromRange(range).string();
    if (replace(range, "", std::nullopt)) {
        TextPasteboard::general().setString(cutText);
    }
}

void TextField::paste()
{
    const auto text = TextPasteboard::general().string();
    if (text && !text->empty()) {
        // Pasting over a composition replaces the marked text, as typing does.
        replace(marked_ ? *marked_ : selection_, *text, std::nullopt);
    }
}

void TextField::clear()
{
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) {
        return;
    }
    // Clearing an idle field first starts editing; if that is refused, the text stays.
    if (!editing_ && !becomeFirstResponder()) {
        return;
    }
    // The text is emptied directly, so the delegate is asked whether to clear but not about a
    // change of characters. Listeners still hear of it through changed.
    text_.clear();
    attributedText_.reset();
    marked_.reset();
    selection_ = {};
    anchor_ = 0;
    changed();
}

bool TextField::becomeFirstResponder()
{
    if (editing_) {
        return true;
    }
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) {
        return false;
    }
    // If another field gives up focus during the base call, its finishEditing sees this flag and
    // leaves the keyboard and accessory up. The flag is cleared before the result is tested, so a
    // failure does not leave it set.
    gHandingOver = true;
    const bool became = Control::becomeFirstResponder();
    gHandingOver = false;
    if (!became) {
        return false;
    }
    // Set before the calls below, because the blink timer, scrolling and text rectangle depend on
    // it. The delegate and listeners are told after the state is complete.
    editing_ = true;
    selection_ = {utf16Length(text_), 0};
    anchor_ = selection_.location;
    restartBlink();
    scrollToCaret();
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) {
        d->textFieldDidBeginEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    ns::NotificationCenter::defaultCenter().postNotificationName(TextFieldTextDidBeginEditingNotification, this);
    showInputAccessory();
    keyboard::show();
    return true;
}

std::shared_ptr<View> TextField::shownInputAccessoryView()
{
    return gShownAccessory.lock();
}

void TextField::showInputAccessory()
{
    Window* shownIn = window();
    if (!inputAccessoryView_ || !shownIn) {
        return; // a field without one keeps the accessory of the field that handed it focus
    }
    if (auto shown = gShownAccessory.lock(); shown && shown != inputAccessoryView_) {
        shown->removeFromSuperview();
    }
    const Rect area = shownIn->bounds();
    const double height = inputAccessoryView_->frame().height();
    // Spans the window's width and rests on the keyboard: in a window 480 high, with a keyboard of
    // 216 and an accessory of 44, its y is 220.
    inputAccessoryView_->setFrame({area.minX(), area.maxY() - keyboard::height() - height, area.width(), height});
    shownIn->addSubview(inputAccessoryView_);
    gShownAccessory = inputAccessoryView_;
}

void TextField::setTintColor(std::optional<Color> color)
{
    noteSet("tintColor");
    // Remembers whether a colour was given, so that drawRect uses the default caret colour after
    // the tint is removed.
    caretTinted_ = color.has_value();
    Control::setTintColor(color);
    setNeedsDisplay();
}

void TextField::Appearance::setTintColor(std::optional<Color> color) const
{
    // The recorded step calls the ordinary setter, so a colour applied this way also updates the
    // caret flag.
    record("tintColor", [color](TextField& field) { field.setTintColor(color); });
}

bool TextField::resignFirstResponder()
{
    return finishEditing(true);
}

// Ends editing without asking the delegate for permission; it is still told afterwards.
bool TextField::endEditingNow()
{
    return finishEditing(false);
}

// Both ways of ending meet here, and ask decides whether the delegate can refuse. A field that is
// not editing just passes the call to the base class.
bool TextField::finishEditing(bool ask)
{
    if (!editing_) {
        return Control::resignFirstResponder();
    }
    if (auto d = delegate(); ask && d && !d->textFieldShouldEndEditing(*this)) {
        return false;
    }
    Control::resignFirstResponder();
    // Must come before the next steps: with editing_ false, restartBlink stops the timer and
    // scrollToCaret returns the text to its start.
    editing_ = false;
    marked_.reset();
    restartBlink();
    scrollToCaret();
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) {
        d->textFieldDidEndEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    ns::NotificationCenter::defaultCenter().postNotificationName(TextFieldTextDidEndEditingNotification, this);
    // During a handover the next field needs the keyboard, so both it and the accessory are left
    // in place.
    if (!gHandingOver) {
        hideInputAccessory();
        keyboard::hide();
    }
    return true;
}

void TextField::touchesBegan(const TouchSet& touches, Event* event)
{
    Control::touchesBegan(touches, event);
    // Records that the touch began on the clear button. The release must be on it too, so sliding
    // onto the button does not clear the text.
    clearPressed_ = !touches.empty() && showsClearButton() &&
                    rectContainsPoint(clearButtonRect(), touches.front()->locationInView(this));
}

void TextField::touchesEnded(const TouchSet& touches, Event* event)
{
    // Read before the base call, which ends the touch and may reset the tracking state.
    const bool wasInside = isTracking() && isTouchInside();
    Control::touchesEnded(touches, event);
    if (touches.empty() || !wasInside || !isEnabled()) {
        return;
    }
    const Point p = touches.front()->locationInView(this);
    if (clearPressed_ && rectContainsPoint(clearButtonRect(), p)) {
        clearPressed_ = false;
        clear();
        return;
    }
    // The caret goes where the tap fell in the text as it was shown.
    const std::size_t index = indexForPoint(p);
    if (!editing_) {
        if (!becomeFirstResponder()) {
            return;
        }
        // Taking focus scrolled to a caret at the end. Going back to zero restores the position at
        // the time of the tap, so setSelectedRange scrolls no more than the new caret needs.
        scrollOffset_ = 0;
    }
    setSelectedRange({index, 0});
}

void TextField::drawRect(const Rect&)
{
    auto* context = graphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const Rect b = bounds();
    context->saveGState();
    switch (borderStyle_) {
    case TextBorderStyle::None:
        break;
    case TextBorderStyle::Line:
        context->setStrokeColor(Color{0, 0, 0, 1});
        context->setLineWidth(1);
        // A one-point line is centred on its path, so half a point of inset keeps all of it inside
        // the bounds.
        context->strokeRect(inset(b, 0.5, 0.5));
        break;
    case TextBorderStyle::Bezel:
        context->setStrokeColor(Color{0.6, 0.6, 0.6, 1});
        context->setLineWidth(1);
        context->strokeRect(inset(b, 0.5, 0.5));
        context->setFillColor(Color{0.35, 0.35, 0.35, 1});
        context->fillRect(Rect(b.minX(), b.minY(), b.width(), 1));
        break;
    case TextBorderStyle::RoundedRect: {
        cg::Path path;
        path.addRoundedRect(inset(b, 0.5, 0.5), 5, 5);
        context->setStrokeColor(Color{0.75, 0.75, 0.75, 1});
        context->setLineWidth(1);
        context->stroke(path);
        break;
    }
    }

    const Rect r = textRect();
    // Keeps scrolled text, selection and caret out of the side views and border; it lasts until
    // the state is restored below.
    context->clipToRect(r);
    const double top = lineTop(r);
    if (text_.empty()) {
        if (!placeholder_.empty()) {
            cg::AttributedString shown(placeholder_, {.font = font_, .foregroundColor = kPlaceholder});
            const double width = shown.size().width;
            // The placeholder follows the alignment but not the scroll offset, so one that is too
            // wide is cut by the clip.
            const double x = alignment_ == cg::TextAlignment::Center  ? r.minX() + (r.width() - width) / 2
                             : alignment_ == cg::TextAlignment::Right ? r.maxX() - width
                                                                      : r.minX();
            shown.drawAtPoint(*context, Point{x, top});
        }
    } else {
        const cg::AttributedString shown = shownText();
        const double x = textOriginX(shown);
        // The highlight is filled before the text so that it lies behind it. The string's
        // rectangles start at its own origin and are moved by x and top.
        if (editing_ && selection_.length > 0) {
            context->setFillColor(kSelection);
            for (const Rect& s : shown.selectionRectsForRange(selection_, 0)) {
                context->fillRect(Rect(s.minX() + x, s.minY() + top, s.width(), s.height()));
            }
        }
        shown.drawAtPoint(*context, Point{x, top});
        if (marked_) {
            // Composing text is underlined.
            context->setFillColor(textColor_);
            for (const Rect& s : shown.selectionRectsForRange(*marked_, 0)) {
                context->fillRect(Rect(x + s.minX(), top + s.maxY() - 1, s.width(), 1));
            }
        }
    }
    if (isCaretVisible()) {
        // Drawn after the text, so that the caret lies on top, and for an empty field as well.
        context->setFillColor(caretTinted_ ? tintColor() : kCaret);
        context->fillRect(caretRect());
    }
    context->restoreGState();

    // Drawn after the state is restored, because the text rectangle ends short of the button and
    // its clip would hide it.
    if (showsClearButton()) {
        // A grey disc with a white cross.
        const Rect c = clearButtonRect();
        context->saveGState();
        context->setFillColor(Color{0.7, 0.7, 0.7, 1});
        context->fillEllipse(inset(c, 1.5, 1.5));
        context->setStrokeColor(Color{1, 1, 1, 1});
        context->setLineWidth(1.5);
        // Of the 19-point button, the disc takes 16 and the cross 7, all with the same centre.
        const Rect x = inset(c, 6, 6);
        context->beginPath();
        context->moveTo(x.minX(), x.minY());
        context->lineTo(x.maxX(), x.maxY());
        context->moveTo(x.maxX(), x.minY());
        context->lineTo(x.minX(), x.maxY());
        context->strokePath();
        context->restoreGState();
    }
}

} // namespace ui
