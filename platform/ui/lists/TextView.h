#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/TextInputClient.h"
#include "platform/ui/lists/ScrollView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TextView;
class LongPressGestureRecognizer;

// Posted with the text view as the object: as it becomes first responder to edit, after each change a person
// makes (not a programmatic set), and as it gives the focus up.
extern const char* const TextViewTextDidBeginEditingNotification;
extern const char* const TextViewTextDidChangeNotification;
extern const char* const TextViewTextDidEndEditingNotification;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Asked when a link is tapped; yes lets the application open it. A delegate that does not answer lets it.
    virtual bool textViewShouldInteractWithURL(TextView&, const std::string& /*url*/, cg::TextRange /*range*/)
    {
        return true;
    }
    virtual void textViewDidBeginEditing(TextView&) {}
    // Every change, with its UTF-16 range and replacement; NO refuses it whole.
    virtual bool textViewShouldChangeTextInRange(TextView&, cg::TextRange, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
};

// The commands of the edit menu.
enum class EditAction { Select, SelectAll, Cut, Copy, Paste };

// Attributed text in a scroll view, wrapped in its width inside the container inset and the line padding, laid
// out from the content's top so that it scrolls with the offset. A tap on a run with a link asks the delegate,
// then opens the link through the application's URL opener. An editable view takes the focus on a tap elsewhere,
// with the caret where the tap fell; typed text, composition and editing keys then come from the host, and a long
// press shows the edit menu of the commands canPerformAction allows. Ranges are UTF-16, as on the platform.
class TextView : public ScrollView, public TextInputClient {
public:
    static constexpr double kLinePadding = 5;
    static std::shared_ptr<TextView> create(const Rect& frame = {});
    ~TextView() override;
    const char* className() const override { return "TextView"; }

    const cg::AttributedString& attributedText() const { return text_; }
    // The caret goes to the end; no notice, as on the platform.
    virtual void setAttributedText(cg::AttributedString text);
    const std::string& text() const { return text_.string(); }
    // The text in the view's font, colour and alignment.
    virtual void setText(const std::string& text);
    // None until one is set: the text then draws in the attributed default.
    const std::optional<cg::Font>& font() const { return font_; }
    // Also over the whole present text.
    virtual void setFont(std::optional<cg::Font> font);
    const std::optional<Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<Color> color);
    cg::TextAlignment textAlignment() const { return alignment_; }
    virtual void setTextAlignment(cg::TextAlignment alignment);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    // Recorded only: the desktop's keyboard is a hardware one.
    bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
    void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKey_ = enables; }
    const EdgeInsets& textContainerInset() const { return inset_; }
    void setTextContainerInset(const EdgeInsets& inset);
    void setContentInset(EdgeInsets inset) override;

    // The selection, or the caret as an empty one; clamped to the text and to whole characters.
    cg::TextRange selectedRange() const { return selection_; }
    void setSelectedRange(cg::TextRange range);
    std::optional<cg::TextRange> markedTextRange() const override { return marked_; }
    // Where the text is laid out from, in the view's (content) coordinates.
    Point textOrigin() const;
    // The caret before a UTF-16 index and the rectangles a range covers, one a line, in the view's coordinates.
    Rect caretRectForPosition(std::size_t index) const;
    std::vector<Rect> selectionRectsForRange(cg::TextRange range) const;
    // The caret index nearest a point of the view.
    std::size_t closestPositionToPoint(Point point) const;
    // The caret at the end of the selection.
    Rect caretRect() const override;
    bool isCaretVisible() const { return isFirstResponder() && editable_ && selection_.length == 0; }

    // Text input while first responder; nothing changes a view that is not editable.
    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text, cg::TextRange selectedWithin) override;
    void unmarkText() override;
    void pressKey(EditingKey key, bool extendSelection = false) override;
    void selectAll() override;
    // The word around the caret.
    void select();
    void copy() override;
    void cut() override;
    void paste() override;

    // Whether the edit menu offers a command now.
    virtual bool canPerformAction(EditAction action) const;
    void performAction(EditAction action);
    // The menu over the selection (or the caret) with every command canPerformAction allows, in menu order.
    void showEditMenu();
    std::shared_ptr<LongPressGestureRecognizer> editMenuGestureRecognizer() const { return menuPress_; }

    bool canBecomeFirstResponder() const override { return editable_ || selectable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The text's height in the given width (less the inset and padding), plus the inset; the width is kept.
    Size sizeThatFits(Size size) const override;
    // The link under a point of the view, if any, and its range.
    std::optional<std::string> linkAtPoint(Point point, cg::TextRange* range = nullptr) const;

    void setFrame(const Rect& frame) override;
    bool implementsDrawRect() const override { return true; }
    // The selection, the text, the composing underline and the caret; a subclass draws over them after.
    void drawRect(const Rect& rect) override;

protected:
    friend class View;
    TextView() = default;
    void setUpTextView();

private:
    void tapped(Point point);
    void longPressed(GestureRecognizer& recognizer);
    double textWidth(double width) const;
    cg::TextAttributes typingAttributes() const;
    bool replace(cg::TextRange range, const std::string& replacement, std::optional<cg::TextRange> marked);
    void textChanged();
    void updateContentSize();
    void scrollToCaret();
    void moveCaret(std::size_t to, bool extendSelection);
    std::size_t verticalNeighbour(std::size_t index, int lines) const;

    cg::AttributedString text_;
    std::optional<cg::Font> font_;
    std::optional<Color> textColor_;
    cg::TextAlignment alignment_ = cg::TextAlignment::Natural;
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editable_ = true;
    bool selectable_ = true;
    bool enablesReturnKey_ = false;
    bool editing_ = false;
    EdgeInsets inset_{8, 0, 8, 0};
    cg::TextRange selection_;
    std::optional<cg::TextRange> marked_;
    std::size_t anchor_ = 0; // the fixed end of a selection extended by Shift
    std::shared_ptr<LongPressGestureRecognizer> menuPress_;
    ns::Connection boundsWatch_;
};

} // namespace ui
