/*
 * Wraps one text field in a tinted view and passes text, placeholder and responder calls straight
 * to it. Events come back by two ways: the field's delegate calls go through an adapter to the
 * bar's delegate, while its editing-changed action leads to fieldChanged. create must run setUp
 * before the bar is used, since the accessors use field_ unchecked.
 */
#include "platform/ui/controls/SearchBar.h"

#include "platform/ca/Layer.h"
#include "platform/ui/controls/TextField.h"

namespace ui {

namespace {

// The platform's bar grey.
constexpr Color kSearchBarDefaultTint{201 / 255.0, 201 / 255.0, 206 / 255.0, 1};

} // namespace

// Turns the inner field's questions into the bar's; held by the bar, as the field holds its delegate weakly.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}
    bool textFieldShouldBeginEditing(TextField&) override
    {
        // With no delegate, or one already destroyed, editing is allowed.
        auto d = bar_.delegate();
        return !d || d->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(TextField&) override
    {
        if (auto d = bar_.delegate())
            d->searchBarTextDidBeginEditing(bar_);
    }
    void textFieldDidEndEditing(TextField&) override
    {
        if (auto d = bar_.delegate())
            d->searchBarTextDidEndEditing(bar_);
    }
    bool textFieldShouldChangeCharactersInRange(TextField&, cg::TextRange range, const std::string& text) override
    {
        auto d = bar_.delegate();
        return !d || d->searchBarShouldChangeTextInRange(bar_, range, text);
    }
    bool textFieldShouldReturn(TextField&) override
    {
        if (auto d = bar_.delegate())
            d->searchBarSearchButtonClicked(bar_);
        return true;
    }

private:
    // A bare reference, valid only while the bar lives; the bar's destructor takes this object off
    // the field.
    SearchBar& bar_;
};

std::shared_ptr<SearchBar> SearchBar::create(const Rect& frame)
{
    auto bar = make<SearchBar>();
    bar->setFrame(frame);
    bar->setUp();
    return bar;
}

SearchBar::~SearchBar()
{
    // A caller holding searchField() can keep the field alive past the bar, so the field is
    // detached here. field_ is null if setUp never ran.
    if (field_)
        field_->setDelegate({});
}

void SearchBar::setUp()
{
    setBackgroundColor(kSearchBarDefaultTint);
    field_ = TextField::create();
    field_->setBackgroundColor(Color{1, 1, 1, 1});
    field_->layer()->setCornerRadius(5);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setFont(cg::Font::systemFont(14));
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    field_->setDelegate(fieldDelegate_);
    // shared_from_this needs a shared_ptr that already owns the bar, so this runs from create and
    // not from the constructor. The action holds the bar weakly: a strong pointer would close a
    // cycle from bar to field to action and back.
    std::weak_ptr<SearchBar> weak = std::static_pointer_cast<SearchBar>(shared_from_this());
    field_->addTarget(ns::Selector(this, "searchFieldChanged",
                                   [weak] {
                                       if (auto bar = weak.lock())
                                           bar->fieldChanged();
                                   }),
                      ControlEventEditingChanged);
    addSubview(field_);
    setNeedsLayout();
}

void SearchBar::fieldChanged()
{
    if (auto d = delegate())
        d->searchBarTextDidChange(*this, field_->text());
}

const std::string& SearchBar::text() const
{
    return field_->text();
}

void SearchBar::setText(std::string text)
{
    field_->setText(std::move(text));
}

const std::string& SearchBar::placeholder() const
{
    return field_->placeholder();
}

void SearchBar::setPlaceholder(std::string placeholder)
{
    field_->setPlaceholder(std::move(placeholder));
}

void SearchBar::setBarTintColor(std::optional<Color> color)
{
    // The caller's choice is kept as given, so barTintColor() stays empty while the default grey
    // shows.
    barTint_ = color;
    setBackgroundColor(color.value_or(kSearchBarDefaultTint));
}

bool SearchBar::becomeFirstResponder()
{
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    return field_->resignFirstResponder();
}

void SearchBar::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    // A bar 44 high leaves 44 - 16 = 28 for the field; the max stops a bar under 16 from giving a
    // negative size.
    field_->setFrame({kFieldInset, kFieldInset, std::max(0.0, b.width() - 2 * kFieldInset),
                      std::max(0.0, b.height() - 2 * kFieldInset)});
}

} // namespace ui
