#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class SearchBar;
class TextField;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    // Before every edit, with its UTF-16 range in the current text and the replacement; NO refuses it whole.
    virtual bool searchBarShouldChangeTextInRange(SearchBar&, cg::TextRange, const std::string&) { return true; }
    // After an edit the person made (not after setText).
    virtual void searchBarTextDidChange(SearchBar&, const std::string&) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
};

// A bar holding one search field: the bar's tint around a white rounded field. Typing goes to the inner field
// through the host's text input while the bar's field is first responder; every edit asks the delegate first.
class SearchBar : public View {
public:
    static constexpr double kFieldInset = 8;
    static std::shared_ptr<SearchBar> create(const Rect& frame = {});
    ~SearchBar() override;
    const char* className() const override { return "SearchBar"; }

    const std::string& text() const;
    // No delegate question and no change call, as on the platform.
    void setText(std::string text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string placeholder);
    // The colour around the field; the platform's light grey without one.
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> color);
    // The field inside, for its font, colour and the keyboard's settings.
    const std::shared_ptr<TextField>& searchField() const { return field_; }

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    bool canBecomeFirstResponder() const override { return true; }
    // The inner field takes the text input: the field, not the bar, is then first responder.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void layoutSubviews() override;

protected:
    friend class View;
    SearchBar() = default;

private:
    class FieldDelegate;
    void setUp();
    void fieldChanged();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::optional<Color> barTint_;
    std::weak_ptr<SearchBarDelegate> delegate_;
};

} // namespace ui
