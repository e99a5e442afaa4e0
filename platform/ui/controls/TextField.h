#pragma once

#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/TextInputClient.h"
#include "platform/ui/kernel/Appearance.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TextField;

// With the platform's values.
enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class TextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
enum class KeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
    Twitter = 9,
    WebSearch = 10,
};
enum class ReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Done = 9
};
enum class TextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };

// Posted with the field as the object.
extern const char* const TextFieldTextDidBeginEditingNotification;
extern const char* const TextFieldTextDidChangeNotification;
extern const char* const TextFieldTextDidEndEditingNotification;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // Every change, with its UTF-16 range and replacement; NO refuses it whole.
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, cg::TextRange, const std::string&) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// One line of editable text. A tap begins editing with the caret where it falls; typed text, composition and
// editing keys come from the host while the field is first responder. Ranges are UTF-16, as on the platform.
class TextField : public Control, public TextInputClient, public AppearanceTarget {
public:
    static std::shared_ptr<TextField> create(const Rect& frame = {});
    ~TextField() override;
    const char* className() const override { return "TextField"; }

    const std::string& text() const { return text_; }
    // Puts the caret at the end; no delegate question, no change event, as on the platform.
    void setText(std::string text);
    const std::optional<cg::AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<cg::AttributedString> text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const cg::Font& font() const { return font_; }
    void setFont(cg::Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    cg::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(cg::TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);

    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);

    // Recorded only: the desktop's keyboard is a hardware one.
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }
    // When set, the return key does nothing while the field is empty: the hardware key as the on-screen one.
    bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
    void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKey_ = enables; }
    bool isReturnKeyEnabled() const { return !enablesReturnKey_ || !text_.empty(); }

    // Shown above the keyboard while this field, or a field it hands focus to, is first responder; on the window's
    // bottom edge with the desktop's hardware keyboard (height 0). Placed before the keyboard's did-show notice.
    const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }
    // The accessory view on screen now, if any.
    static std::shared_ptr<View> shownInputAccessoryView();
    // Also the caret's colour; without one the caret is the platform's blue.
    void setTintColor(std::optional<Color> color);

    class Appearance : public AppearanceProxy<TextField> {
    public:
        using AppearanceProxy::AppearanceProxy;
        void setTintColor(std::optional<Color> color) const;
    };
    static Appearance appearance() { return Appearance(); }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditing() const { return editing_; }
    cg::TextRange selectedRange() const { return selection_; }
    void setSelectedRange(cg::TextRange range);
    // The composing text's range, while there is one.
    std::optional<cg::TextRange> markedTextRange() const override { return marked_; }

    // Text input, as the host brings it. Each change asks the delegate first.
    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text, cg::TextRange selectedWithin) override;
    void unmarkText() override;
    // Up and Down go to the start and the end of the one line; Return asks the delegate, then ends on exit.
    void pressKey(EditingKey key, bool extendSelection = false) override;
    void selectAll() override;
    // Through the general pasteboard; a secure field copies and cuts nothing.
    void copy() override;
    void cut() override;
    void paste() override;

    // The line sits in the text rectangle by the content's vertical alignment (centred by default; fill centres
    // too, one line having no height to stretch).
    // In the field's coordinates: the editing rectangle while editing, else the text rectangle, of the bounds.
    Rect textRect() const;
    // Where the text goes within the given bounds, clear of the padding, the side views and the clear button;
    // subclasses inset it.
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    Rect clearButtonRect() const;
    Rect caretRect() const override;
    bool isCaretVisible() const { return editing_ && caretOn_ && selection_.length == 0; }
    // How far a long text is scrolled left to keep the caret in view.
    double scrollOffset() const { return scrollOffset_; }

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Ends editing without asking the delegate whether it should.
    bool endEditingNow();
    bool endEditingByForce() override { return endEditingNow(); }

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void layoutSubviews() override;
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect& rect) override;

protected:
    friend class View;
    TextField() = default;

private:
    void showInputAccessory();
    std::shared_ptr<View> inputAccessoryView_;
    bool caretTinted_ = false;

    // The text with the field's attributes (bullets when secure), as laid out.
    cg::AttributedString shownText() const;
    bool replace(cg::TextRange range, const std::string& replacement, std::optional<cg::TextRange> marked);
    bool finishEditing(bool ask);
    void clear();
    void changed();
    void restartBlink();
    void scrollToCaret();
    bool showsView(TextFieldViewMode mode) const;
    bool showsClearButton() const;
    std::size_t indexForPoint(Point point) const;
    double textOriginX(const cg::AttributedString& shown) const;
    double lineTop(const Rect& textRect) const;

    std::string text_;
    std::optional<cg::AttributedString> attributedText_;
    std::string placeholder_;
    cg::Font font_ = cg::Font::systemFont(17);
    Color textColor_{0, 0, 0, 1};
    cg::TextAlignment alignment_ = cg::TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool secure_ = false;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    bool enablesReturnKey_ = false;
    std::weak_ptr<TextFieldDelegate> delegate_;

    bool editing_ = false;
    cg::TextRange selection_;
    std::optional<cg::TextRange> marked_;
    std::size_t anchor_ = 0; // the fixed end of a selection extended by Shift
    bool caretOn_ = true;
    std::shared_ptr<ns::Timer> blink_;
    double scrollOffset_ = 0;
    bool clearPressed_ = false;
};

} // namespace ui
