/*
 * Keeps an attributed string with a selection, an optional composing range and an anchor, and
 * turns taps, long presses and editing keys into changes of them. Typing, composition, deletion,
 * cut and paste all go through replace, which asks the delegate, swaps in the new text and lets
 * textChanged resize the content, scroll and send the notices. Programmatic setters write the text
 * directly and send none. Geometry is worked out in text coordinates and shifted by textOrigin, so
 * drawing, hit testing and the caret must use the same wrapping width. Focus opens and closes an
 * editing session, whose begin and end notices are paired by editing_.
 */
#include "platform/ui/lists/TextView.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/MenuController.h"
#include "platform/ui/controls/TextBoundaries.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to its source file.
const char* const TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
const char* const TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
const char* const TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

namespace {

using text::nextBoundary;
using text::previousBoundary;
using text::snapToBoundary;

const Color kCaret{0.26, 0.45, 0.96, 1};
// The caret's colour at a quarter of its opacity; drawRect fills it before the text, so the glyphs
// stay on top.
const Color kSelection{0.26, 0.45, 0.96, 0.25};
constexpr double kCaretWidth = 2;

// Looks at one byte of UTF-8. Punctuation is no break, so select takes "end." with its full stop.
bool isWordBreak(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// The title serves twice in showEditMenu: as the item's label and as the name of its selector.
const char* actionTitle(EditAction action)
{
    switch (action) {
    case EditAction::Select:
        return "Select";
    case EditAction::SelectAll:
        return "Select All";
    case EditAction::Cut:
        return "Cut";
    case EditAction::Copy:
        return "Copy";
    case EditAction::Paste:
        return "Paste";
    }
    // Reached just for a value outside the enumerators; the switch has no default.
    return "";
}

} // namespace

// Set-up needs shared_from_this, so it runs after make has put the view under a shared pointer and
// not in the constructor. The frame comes last, and setting it measures the content at the new
// width.
std::shared_ptr<TextView> TextView::create(const Rect& frame)
{
    auto view = make<TextView>();
    view->setUpTextView();
    view->setFrame(frame);
    return view;
}

void TextView::setUpTextView()
{
    setUp();
    setOpaque(false);
    // The recognisers' closures hold the view weakly: the view owns menuPress_, so a strong
    // pointer in its closure would keep both alive for ever.
    std::weak_ptr<TextView> weak = std::static_pointer_cast<TextView>(shared_from_this());
    auto tap = TapGestureRecognizer::create();
    tap->addTarget(this, "textTapped", [weak](GestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (self && recognizer.state() == GestureRecognizerStateRecognized) {
            self->tapped(recognizer.locationInView(self.get()));
        }
    });
    // Taps on plain text go on to whatever lies under the text view.
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
    menuPress_ = LongPressGestureRecognizer::create();
    menuPress_->addTarget(this, "editMenuPressed", [weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) {
            self->longPressed(recognizer);
        }
    });
    menuPress_->setCancelsTouchesInView(false);
    addGestureRecognizer(menuPress_);
    // Drawn in content coordinates: a new offset shows another part of the text.
    boundsWatch_ = addObserver("bounds", [this](const std::string&, ns::Object&) { setNeedsDisplay(); });
}

// A view destroyed in the middle of an editing session hides the keyboard it showed; no end notice
// is sent on this path.
TextView::~TextView()
{
    if (editing_) {
        keyboard::hide();
    }
}

// The attributes for text that has no neighbour to copy from. Natural alignment leaves the
// paragraph style unset, and an unset font or colour stays unset.
cg::TextAttributes TextView::typingAttributes() const
{
    cg::TextAttributes attributes{.font = font_, .foregroundColor = textColor_};
    if (alignment_ != cg::TextAlignment::Natural) {
        attributes.paragraphStyle = cg::ParagraphStyle{.alignment = alignment_};
    }
    return attributes;
}

void TextView::setAttributedText(cg::AttributedString text)
{
    text_ = std::move(text);
    // The composing range and the selection index the old text, so both are replaced along with
    // it.
    marked_.reset();
    selection_ = {text_.length(), 0};
    anchor_ = selection_.location;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setText(const std::string& text)
{
    setAttributedText(cg::AttributedString(text, typingAttributes()));
}

// With none given, the runs already in the text keep their fonts, and just text set or typed into
// an empty view later is affected. An empty text needs no rewriting, since typingAttributes reads
// font_ when it is needed.
void TextView::setFont(std::optional<cg::Font> font)
{
    font_ = std::move(font);
    if (font_ && text_.length() > 0) {
        cg::MutableAttributedString s(text_);
        s.addAttributes({.font = font_}, {0, s.length()});
        text_ = s;
        updateContentSize();
    }
    setNeedsDisplay();
}

// Works as setFont does, but leaves the content size alone because a colour does not change the
// layout.
void TextView::setTextColor(std::optional<Color> color)
{
    textColor_ = color;
    if (color && text_.length() > 0) {
        cg::MutableAttributedString s(text_);
        s.addAttributes({.foregroundColor = color}, {0, s.length()});
        text_ = s;
    }
    setNeedsDisplay();
}

void TextView::setTextAlignment(cg::TextAlignment alignment)
{
    alignment_ = alignment;
    if (text_.length() > 0) {
        cg::MutableAttributedString s(text_);
        // Goes run by run so that each run's other paragraph settings survive and just the
        // alignment is overwritten. Runs are read from text_ while the copy is changed, and
        // run.end() is the start of the next one.
        for (std::size_t at = 0; at < s.length();) {
            cg::TextRange run;
            cg::ParagraphStyle style = text_.attributesAtIndex(at, &run).paragraphStyle.value_or(cg::ParagraphStyle{});
            style.alignment = alignment;
            s.addAttributes({.paragraphStyle = style}, run);
            at = run.end();
        }
        text_ = s;
    }
    setNeedsDisplay();
}

void TextView::setEditable(bool editable)
{
    // Cleared before the focus is given up. resignFirstResponder goes by editing_ and not by this
    // flag, so the end notice and the hiding of the keyboard still happen.
    editable_ = editable;
    if (!editable && editing_) {
        (void)resignFirstResponder(); // a view that may no longer edit gives the focus up; it always can
    }
}

void TextView::setTextContainerInset(const EdgeInsets& inset)
{
    inset_ = inset;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setContentInset(EdgeInsets inset)
{
    ScrollView::setContentInset(inset);
    setNeedsDisplay();
}

void TextView::setFrame(const Rect& frame)
{
    // Taken before the base class changes it: a mere move leaves the size as it was and skips
    // measuring and clamping.
    const Size before = bounds().size;
    ScrollView::setFrame(frame);
    if (bounds().size != before) {
        // Must come before the offset limits are read, as the content's height follows from the
        // new width.
        updateContentSize();
        // A taller frame may show all of what was scrolled.
        const Point most = maximumContentOffset();
        const Point least = minimumContentOffset();
        const Point now = contentOffset();
        // The inner max keeps the upper limit from falling below the lower one when the content is
        // shorter than the view; std::clamp is undefined for reversed limits.
        const Point kept{std::clamp(now.x, least.x, std::max(least.x, most.x)),
                         std::clamp(now.y, least.y, std::max(least.y, most.y))};
        if (kept != now) {
            setContentOffset(kept);
        }
    }
    // Drawn again at each new size: the text wraps anew, it is never stretched.
    setNeedsDisplay();
}

// The width left for wrapping. With the default inset, a view 320 wide gives 320 - 0 - 0 - 2 * 5 =
// 310; a view narrower than its margins gives 0 and never a negative width.
double TextView::textWidth(double width) const
{
    return std::max(0.0, width - inset_.left - inset_.right - 2 * kLinePadding);
}

Point TextView::textOrigin() const
{
    return {inset_.left + kLinePadding, inset_.top};
}

void TextView::updateContentSize()
{
    const double width = bounds().width();
    const Rect used = text_.boundingRectWithSize({textWidth(width), 0}, cg::StringDrawingUsesLineFragmentOrigin);
    // Rounded up so that a fraction of the last line is not cut off. A text 40.3 high with the
    // default inset gives 41 + 8 + 8 = 57.
    setContentSize({width, std::ceil(used.height()) + inset_.top + inset_.bottom});
}

// Uses the same sum as updateContentSize, so a view given this height has just enough room for its
// text. Keep the two in step.
Size TextView::sizeThatFits(Size size) const
{
    const Rect used = text_.boundingRectWithSize({textWidth(size.width), 0}, cg::StringDrawingUsesLineFragmentOrigin);
    return {size.width, std::ceil(used.height()) + inset_.top + inset_.bottom};
}

Rect TextView::caretRectForPosition(std::size_t index) const
{
    const Point origin = textOrigin();
    const double line = cg::lineHeight(typingAttributes().font.value_or(cg::Font{}));
    // An empty text has no line to ask for a caret, so the place follows from the alignment. In a
    // view 320 wide with the default inset, Right gives x = 5 + 310 = 315 and Center gives 5 + 155
    // = 160; other alignments stay at the left.
    if (text_.length() == 0) {
        double x = origin.x;
        if (alignment_ == cg::TextAlignment::Center) {
            x += textWidth(bounds().width()) / 2;
        } else if (alignment_ == cg::TextAlignment::Right) {
            x += textWidth(bounds().width());
        }
        return Rect(x, origin.y, kCaretWidth, line);
    }
    const Rect c = text_.caretRectForIndex(std::min(index, text_.length()), textWidth(bounds().width()));
    // Falls back on the typing font's line height when the layout reports a caret without height,
    // so that the caret can still be seen.
    return Rect(origin.x + c.minX(), origin.y + c.minY(), kCaretWidth, c.height() > 0 ? c.height() : line);
}

std::vector<Rect> TextView::selectionRectsForRange(cg::TextRange range) const
{
    std::vector<Rect> out;
    // A range past the end gives no rectangles at all; it is not cut down to the text.
    if (range.length == 0 || range.end() > text_.length()) {
        return out;
    }
    const Point origin = textOrigin();
    for (const Rect& r : text_.selectionRectsForRange(range, textWidth(bounds().width()))) {
        out.push_back(Rect(origin.x + r.minX(), origin.y + r.minY(), r.width(), r.height()));
    }
    return out;
}

std::size_t TextView::closestPositionToPoint(Point point) const
{
    if (text_.length() == 0) {
        return 0;
    }
    const Point origin = textOrigin();
    const double width = textWidth(bounds().width());
    const Rect used = text_.boundingRectWithSize({width, 0}, cg::StringDrawingUsesLineFragmentOrigin);
    // A point above the text counts as on its first line and one below as on its last. The 1 taken
    // off keeps y inside the last line instead of on its lower edge.
    const double y = std::clamp(point.y - origin.y, 0.0, std::max(0.0, used.height() - 1));
    // The layout's index may fall inside a character made of several units; snapping moves it to a
    // boundary where text can be split.
    return snapToBoundary(text_.string(), text_.indexForPoint({point.x - origin.x, y}, width));
}

Rect TextView::caretRect() const
{
    return caretRectForPosition(selection_.end());
}

void TextView::setSelectedRange(cg::TextRange range)
{
    const std::size_t n = text_.length();
    const std::size_t start = snapToBoundary(text_.string(), std::min(range.location, n));
    const std::size_t end = snapToBoundary(text_.string(), std::min(range.location + range.length, n));
    // Both ends are snapped on their own. The max keeps the unsigned length from wrapping round
    // should the end land before the start.
    selection_ = {start, std::max(start, end) - start};
    anchor_ = start;
    setNeedsDisplay();
}

// The one path for a person's edits. False means that this call changed nothing: the view is not
// editable, the range does not fit, or the delegate refused. The marked argument becomes the new
// composing range, so passing none ends a composition. The range is taken by value, which lets
// callers pass *marked_ or selection_ although both are overwritten here.
bool TextView::replace(cg::TextRange range, const std::string& replacement, std::optional<cg::TextRange> marked)
{
    if (!editable_ || range.end() > text_.length()) {
        return false;
    }
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, replacement)) {
        return false;
    }
    // The delegate may have set the text again; a range that no longer fits is dropped.
    if (range.end() > text_.length()) {
        return false;
    }
    // New text takes the attributes of the character before it, or the view's own in an empty text.
    cg::TextAttributes attributes = typingAttributes();
    if (text_.length() > 0) {
        // Typing at index 2 copies the attributes at index 1, so text typed after a bold word is
        // bold. At index 0 there is nothing before, and the first character's attributes are used.
        attributes = text_.attributesAtIndex(range.location > 0 ? range.location - 1 : 0);
    }
    cg::MutableAttributedString s(text_);
    s.replaceCharactersInRange(range, cg::AttributedString(replacement, attributes));
    text_ = s;
    // Measured through an attributed string because the selection counts UTF-16 units and not
    // bytes: "é" is two bytes in UTF-8 but moves the caret by one.
    selection_ = {range.location + cg::AttributedString(replacement).length(), 0};
    anchor_ = selection_.location;
    marked_ = marked;
    // Called once text, selection and composing range agree, since the delegate and the observers
    // may read them.
    textChanged();
    return true;
}

void TextView::textChanged()
{
    // The size goes first: scrolling to a caret on a newly added line needs the content to reach
    // that far.
    updateContentSize();
    scrollToCaret();
    setNeedsDisplay();
    // The delegate or an observer may drop the last other reference to the view; this one keeps it
    // alive to the end of the method.
    auto keep = shared_from_this();
    if (auto d = delegate()) {
        d->textViewDidChange(*this);
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(TextViewTextDidChangeNotification, this);
}

void TextView::scrollToCaret()
{
    if (isScrollEnabled()) {
        scrollRectToVisible(caretRect(), false);
    }
}

// While text is being composed, the insertion takes the place of the whole composing range, which
// commits it; otherwise it replaces the selection, or goes in at the caret.
void TextView::insertText(const std::string& text)
{
    (void)replace(marked_ ? *marked_ : selection_, text, std::nullopt); // a refused change leaves the text as it was
}

void TextView::setMarkedText(const std::string& text, cg::TextRange selectedWithin)
{
    const cg::TextRange range = marked_ ? *marked_ : selection_;
    const std::size_t n = cg::AttributedString(text).length();
    // An empty string removes the composing text and leaves no mark, which ends the composition.
    if (!replace(range, text, n ? std::optional(cg::TextRange{range.location, n}) : std::nullopt)) {
        return;
    }
    // The selection comes relative to the composing text and is moved to the view's indices and
    // cut to fit. With range {4, 2}, a new text of 3 units and selectedWithin {1, 5}, at is 5 and
    // the length is min(5, 4 + 3 - 5) = 2, giving {5, 2}.
    const std::size_t at = range.location + std::min(selectedWithin.location, n);
    selection_ = {at, std::min(selectedWithin.length, range.location + n - at)};
    anchor_ = at;
    setNeedsDisplay();
}

// Drops the mark and keeps the composed text as ordinary text; no change notice is sent, since the
// text stays the same.
void TextView::unmarkText()
{
    marked_.reset();
    setNeedsDisplay();
}

void TextView::moveCaret(std::size_t to, bool extendSelection)
{
    if (extendSelection) {
        // The selection is stored with its lower end first, whichever way it was extended. With
        // the anchor at 5, moving to 2 gives {2, 3} and moving to 8 gives {5, 3}.
        selection_ = {std::min(anchor_, to), std::max(anchor_, to) - std::min(anchor_, to)};
    } else {
        selection_ = {to, 0};
        anchor_ = to;
    }
    marked_.reset();
    scrollToCaret();
    setNeedsDisplay();
}

std::size_t TextView::verticalNeighbour(std::size_t index, int lines) const
{
    const Rect c = caretRectForPosition(index);
    // The middle of the line above or below, taking it to be as high as the caret. A caret at y 8
    // with height 20 going one line down looks at 8 + 10 + 20 = 38.
    const double y = c.minY() + c.height() / 2 + lines * c.height();
    const Point origin = textOrigin();
    // Up from the first line goes to the start of the text, and Down from the last line goes to
    // its end.
    if (y < origin.y) {
        return 0;
    }
    const double width = textWidth(bounds().width());
    const Rect used = text_.boundingRectWithSize({width, 0}, cg::StringDrawingUsesLineFragmentOrigin);
    if (y > origin.y + used.height()) {
        return text_.length();
    }
    return closestPositionToPoint({c.minX(), y});
}

void TextView::pressKey(EditingKey key, bool extendSelection)
{
    const std::string& s = text_.string();
    const std::size_t n = text_.length();
    // The end that moves: the one away from the anchor.
    const std::size_t moving = selection_.location == anchor_ ? selection_.end() : selection_.location;
    switch (key) {
    case EditingKey::Backspace:
        if (selection_.length > 0) {
            (void)replace(selection_, "", std::nullopt); // a refused change leaves the text as it was
        } else if (selection_.location > 0) {
            // Goes back to a character boundary, so a character of several units is deleted whole.
            // At the start of the text nothing happens and the delegate is not asked.
            const std::size_t from = previousBoundary(s, selection_.location);
            (void)replace({from, selection_.location - from}, "", std::nullopt); // as above
        }
        break;
    case EditingKey::Delete:
        if (selection_.length > 0) {
            (void)replace(selection_, "", std::nullopt); // a refused change leaves the text as it was
        } else if (selection_.location < n) {
            const std::size_t to = nextBoundary(s, selection_.location);
            (void)replace({selection_.location, to - selection_.location}, "", std::nullopt); // as above
        }
        break;
    case EditingKey::Left:
        // Without Shift, an existing selection collapses to its left end and the caret takes no
        // further step; Right does the same with the other end.
        moveCaret(extendSelection || !selection_.length ? previousBoundary(s, moving) : selection_.location,
                  extendSelection);
        break;
    case EditingKey::Right:
        moveCaret(extendSelection || !selection_.length ? nextBoundary(s, moving) : selection_.end(), extendSelection);
        break;
    case EditingKey::Up:
        moveCaret(verticalNeighbour(moving, -1), extendSelection);
        break;
    case EditingKey::Down:
        moveCaret(verticalNeighbour(moving, 1), extendSelection);
        break;
    case EditingKey::Home: {
        // Home and End look along the height of the caret's line, so they go to the ends of the
        // line as wrapped and not of the whole paragraph.
        const Rect c = caretRectForPosition(moving);
        moveCaret(closestPositionToPoint({0, c.minY() + c.height() / 2}), extendSelection);
        break;
    }
    case EditingKey::End: {
        const Rect c = caretRectForPosition(moving);
        std::size_t end = closestPositionToPoint({std::numeric_limits<double>::max() / 4, c.minY() + c.height() / 2});
        // The end of a wrapped line is before its line break, not after it.
        if (end > 0 && end <= n && end > moving && s[std::min(s.size() - 1, end - 1)] == '\n') {
            end = previousBoundary(s, end);
        }
        moveCaret(end, extendSelection);
        break;
    }
    case EditingKey::Return:
        insertText("\n");
        break;
    }
}

void TextView::selectAll()
{
    // Leaves the composing range alone and does not scroll, unlike moveCaret.
    selection_ = {0, text_.length()};
    anchor_ = 0;
    setNeedsDisplay();
}

void TextView::select()
{
    if (text_.length() == 0) {
        return;
    }
    std::string_view bytes(text_.string());
    // The caret's byte, widened over non-blank bytes to a word (multi-byte characters are never blanks).
    std::size_t byteAt = 0;
    // Turns the UTF-16 index into a byte offset. The lead byte gives a character's length, and a
    // four-byte character counts as two units. In "né go" with the caret at 4, the walk ends at
    // byte 5, between g and o.
    for (std::size_t i = 0, units = 0; i < bytes.size() && units < selection_.location;) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += len == 4 ? 2 : 1;
        i += len;
        byteAt = i;
    }
    std::size_t from = byteAt, to = byteAt;
    while (from > 0 && !isWordBreak(bytes[from - 1])) {
        --from;
    }
    while (to < bytes.size() && !isWordBreak(bytes[to])) {
        ++to;
    }
    // Blanks, or the text's ends, on both sides of the caret: there is no word to take, and the
    // selection stays as it was.
    if (from == to) {
        return;
    }
    // Converts back from bytes to units. In "né go" bytes 4 to 6 become start 3 and length 2.
    const std::size_t start = cg::AttributedString(std::string(bytes.substr(0, from))).length();
    const std::size_t length = cg::AttributedString(std::string(bytes.substr(from, to - from))).length();
    setSelectedRange({start, length});
}

void TextView::copy()
{
    if (selection_.length == 0) {
        return;
    }
    TextPasteboard::general().setString(text_.attributedSubstringFromRange(selection_).string());
}

void TextView::cut()
{
    if (selection_.length == 0 || !editable_) {
        return;
    }
    const cg::TextRange range = selection_;
    // Copied out first, because replace changes both the text and the selection.
    const std::string cutText = text_.attributedSubstringFromRange(range).string();
    // The pasteboard is written just after the text has really gone, so a cut the delegate refuses
    // keeps what was on it.
    if (replace(range, "", std::nullopt)) {
        TextPasteboard::general().setString(cutText);
    }
}

void TextView::paste()
{
    // The pasteboard may hold no string; that and an empty one leave the selection untouched
    // instead of deleting it.
    const auto text = TextPasteboard::general().string();
    if (text && !text->empty()) {
        (void)replace(marked_ ? *marked_ : selection_, *text,
                      std::nullopt); // a refused change leaves the text as it was
    }
}

bool TextView::canPerformAction(EditAction action) const
{
    const bool hasSelection = selection_.length > 0;
    switch (action) {
    case EditAction::Select:
        return !hasSelection && text_.length() > 0;
    case EditAction::SelectAll:
        // Offered until the whole text is selected; in an empty text 0 < 0 is false, so it is not
        // offered there.
        return selection_.length < text_.length();
    case EditAction::Cut:
        return hasSelection && editable_;
    case EditAction::Copy:
        return hasSelection;
    case EditAction::Paste: {
        const auto text = TextPasteboard::general().string();
        return editable_ && text && !text->empty();
    }
    }
    return false;
}

// Does not ask canPerformAction again. The commands make their own checks, so one that no longer
// applies by the time it is chosen changes no text.
void TextView::performAction(EditAction action)
{
    switch (action) {
    case EditAction::Select:
        select();
        break;
    case EditAction::SelectAll:
        selectAll();
        break;
    case EditAction::Cut:
        cut();
        break;
    case EditAction::Copy:
        copy();
        break;
    case EditAction::Paste:
        paste();
        break;
    }
}

void TextView::showEditMenu()
{
    std::vector<MenuItem> items;
    std::weak_ptr<TextView> weak = std::static_pointer_cast<TextView>(shared_from_this());
    for (EditAction action :
         {EditAction::Select, EditAction::SelectAll, EditAction::Cut, EditAction::Copy, EditAction::Paste}) {
        if (!canPerformAction(action)) {
            continue;
        }
        // The item holds the view weakly: choosing a command after the view has gone does nothing.
        items.push_back(MenuItem{actionTitle(action), ns::Selector(this, actionTitle(action), [weak, action] {
                                     if (auto self = weak.lock()) {
                                         self->performAction(action);
                                     }
                                 })});
    }
    auto& menu = MenuController::sharedMenuController();
    // A menu already up shows the commands it was made with: it is made anew.
    menu.setMenuVisible(false, false);
    if (items.empty()) {
        return;
    }
    Rect target = caretRect();
    const auto rects = selectionRectsForRange(selection_);
    // A selection over several lines has one rectangle for each line, and the menu points at the
    // box around them all. Without a selection the caret's rectangle is used.
    if (!rects.empty()) {
        double minX = rects.front().minX(), minY = rects.front().minY();
        double maxX = rects.front().maxX(), maxY = rects.front().maxY();
        for (const Rect& r : rects) {
            minX = std::min(minX, r.minX());
            minY = std::min(minY, r.minY());
            maxX = std::max(maxX, r.maxX());
            maxY = std::max(maxY, r.maxY());
        }
        target = Rect(minX, minY, maxX - minX, maxY - minY);
    }
    menu.setMenuItems(std::move(items));
    menu.setTargetRect(target, std::static_pointer_cast<View>(shared_from_this()));
    menu.setMenuVisible(true, false);
}

bool TextView::becomeFirstResponder()
{
    // A repeated call, as from a second tap, must not send the begin notice again.
    if (isFirstResponder()) {
        return true;
    }
    if (!ScrollView::becomeFirstResponder()) {
        return false;
    }
    setNeedsDisplay();
    // A view that can just be selected takes the focus without an editing session: no notices, no
    // keyboard, and editing_ stays false.
    if (!editable_) {
        return true;
    }
    editing_ = true;
    auto keep = shared_from_this();
    if (auto d = delegate()) {
        d->textViewDidBeginEditing(*this);
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(TextViewTextDidBeginEditingNotification, this);
    keyboard::show();
    return true;
}

bool TextView::resignFirstResponder()
{
    // Read before the base class gives the focus up, to tell a real loss of focus from a call on a
    // view that had none.
    const bool was = isFirstResponder();
    if (!ScrollView::resignFirstResponder()) {
        return false;
    }
    if (!was) {
        return true;
    }
    marked_.reset();
    setNeedsDisplay();
    if (MenuController::sharedMenuController().isMenuVisible()) {
        MenuController::sharedMenuController().setMenuVisible(false, false);
    }
    if (!editing_) {
        return true;
    }
    // Cleared before the notices go out, so a callback that resigns again cannot send the end
    // notice twice.
    editing_ = false;
    auto keep = shared_from_this();
    if (auto d = delegate()) {
        d->textViewDidEndEditing(*this);
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(TextViewTextDidEndEditingNotification, this);
    keyboard::hide();
    return true;
}

std::optional<std::string> TextView::linkAtPoint(Point point, cg::TextRange* range) const
{
    if (text_.length() == 0) {
        return std::nullopt;
    }
    const double width = textWidth(bounds().width());
    const Point origin = textOrigin();
    const Point inText{point.x - origin.x, point.y - origin.y};
    const Rect used = text_.boundingRectWithSize({width, 0}, cg::StringDrawingUsesLineFragmentOrigin);
    // Refused here because the layout gives a nearest index even for a point in the margins, which
    // would open a link that was not hit.
    if (inText.x < 0 || inText.y < 0 || inText.x > width || inText.y > used.height()) {
        return std::nullopt;
    }
    std::size_t index = text_.indexForPoint(inText, width);
    // The index is the caret's: the character hit may be the one before it.
    for (std::size_t candidate : {index, index > 0 ? index - 1 : index}) {
        if (candidate >= text_.length()) {
            continue;
        }
        cg::TextRange effective;
        const auto& attributes = text_.attributesAtIndex(candidate, &effective);
        if (!attributes.link) {
            continue;
        }
        // Only a point on the character's own box counts, not the empty rest of its line.
        const Rect before = text_.caretRectForIndex(candidate, width);
        const Rect after = text_.caretRectForIndex(candidate + 1, width);
        if (before.minY() != after.minY() || inText.y < before.minY() || inText.y > before.maxY()) {
            continue;
        }
        // The character's box lies between the carets on its two sides. The min and max allow for
        // right-to-left text, where the later caret is further left.
        if (inText.x >= std::min(before.minX(), after.minX()) && inText.x <= std::max(before.minX(), after.minX())) {
            if (range) {
                *range = effective;
            }
            return attributes.link;
        }
    }
    return std::nullopt;
}

void TextView::tapped(Point point)
{
    cg::TextRange range;
    // Links are tried before the editing check, so they also work in a view that cannot be edited.
    // A tap on a link neither takes the focus nor moves the caret.
    if (auto link = linkAtPoint(point, &range)) {
        auto keep = shared_from_this();
        if (auto d = delegate(); d && !d->textViewShouldInteractWithURL(*this, *link, range)) {
            return;
        }
        if (auto application = Application::sharedApplicationIfMade()) {
            (void)application->openURL(*link); // an unopened link is the opener's to report
        }
        return;
    }
    if (!editable_ || !becomeFirstResponder()) {
        return;
    }
    if (MenuController::sharedMenuController().isMenuVisible()) {
        MenuController::sharedMenuController().setMenuVisible(false, false);
    }
    // Follows the focus change, so the caret has the last word over a selection the delegate may
    // set as editing begins.
    setSelectedRange({closestPositionToPoint(point), 0});
}

void TextView::longPressed(GestureRecognizer& recognizer)
{
    if (!selectable_ && !editable_) {
        return;
    }
    if (recognizer.state() == GestureRecognizerState::Began) {
        if (!becomeFirstResponder()) {
            return;
        }
        setSelectedRange({closestPositionToPoint(recognizer.locationInView(this)), 0});
        // No caret is shown in a view that cannot be edited, so the word under the finger is
        // selected instead, which also gives Copy something to work on.
        if (!editable_) {
            select();
        }
    } else if (recognizer.state() == GestureRecognizerState::Ended && isFirstResponder()) {
        showEditMenu();
    }
}

void TextView::drawRect(const Rect&)
{
    auto* context = graphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const Rect b = bounds();
    const Point origin = textOrigin();
    const double width = textWidth(b.width());
    const bool focused = isFirstResponder();
    // The selection outlives a loss of focus but is painted just while the view has it.
    if (focused && selection_.length > 0) {
        context->setFillColor(kSelection);
        for (const Rect& s : selectionRectsForRange(selection_)) {
            context->fillRect(s);
        }
    }
    // Laid out from the content's top; only the height in sight is drawn.
    const Rect used = text_.boundingRectWithSize({width, 0}, cg::StringDrawingUsesLineFragmentOrigin);
    text_.drawInRect(*context, {origin.x, origin.y, width, std::max(std::ceil(used.height()), b.maxY() - origin.y)});
    // Checked against the present length before the rectangles are asked for; a mark that no
    // longer fits is not drawn.
    if (marked_ && marked_->end() <= text_.length()) {
        // Composing text is underlined.
        context->setFillColor(textColor_.value_or(Color{0, 0, 0, 1}));
        for (const Rect& s : selectionRectsForRange(*marked_)) {
            context->fillRect(Rect(s.minX(), s.maxY() - 1, s.width(), 1));
        }
    }
    // Drawn last, above the text and the underline; it does not appear together with a selection,
    // as isCaretVisible asks for an empty one.
    if (isCaretVisible()) {
        context->setFillColor(kCaret);
        context->fillRect(caretRect());
    }
}

} // namespace ui
