/*
 * Builds the views of a theme row and gives small helpers for titles, offsets and the offline
 * banner. buildThemeRow() lays the strip over the background and returns the views as outlets for
 * the caller to keep. Both layers place their children by frames in layoutSubviews(), so moving
 * the strip's trailing edge resizes its patches too. openThemeOffset() computes how far that edge
 * moves, and indexAmongSiblings() turns a view into its number among its siblings.
 */
#include "color/ui/themes/VoruzaColorThemeRowLayout.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/controls/ImageNamed.h"

#include <algorithm>

namespace voruzacolor {

namespace {

constexpr int kPatchCount = 5;
constexpr double kMargin = 10;

// The strip: its patches share its width equally; other subviews (a confirmation label) keep their frames.
class ThemeStripView : public ui::View {
public:
    static std::shared_ptr<ThemeStripView> create() { return make<ThemeStripView>(); }
    const char* className() const override { return "ThemeStripView"; }
    std::vector<std::weak_ptr<ui::View>> patches;
    void layoutSubviews() override
    {
        ui::View::layoutSubviews();
        const ui::Rect b = bounds();
        // The patches shrink with the strip: at 375 wide each gets 75 and patch 2 starts at 150,
        // while a strip narrowed to 75 gives them 15 each.
        const double width = b.width() / kPatchCount;
        for (std::size_t i = 0; i < patches.size(); ++i) {
            if (auto patch = patches[i].lock()) {
                patch->setFrame({static_cast<double>(i) * width, 0, width, b.height()});
            }
        }
    }

protected:
    friend class ui::View;
    ThemeStripView() = default;
};

// What lies behind the strip, placed by frames in its own layout pass so that a row adds few constraints
// to the list's system (which is made again whenever rows come and go): title and author at the top, the two
// buttons at the bottom right.
class ThemeRowBackground : public ui::View {
public:
    static std::shared_ptr<ThemeRowBackground> create() { return make<ThemeRowBackground>(); }
    const char* className() const override { return "ThemeRowBackground"; }
    std::weak_ptr<ui::View> title, author, first, second;
    void layoutSubviews() override
    {
        ui::View::layoutSubviews();
        const ui::Rect b = bounds();
        // The text starts clear of an open strip on common phone widths: openThemeOffset() leaves
        // 75 of 375 and 80 of 414.
        constexpr double textLeft = 80, buttonWidth = 64, buttonHeight = 30;
        if (auto v = title.lock()) {
            // Below a width of 90 the difference turns negative, so it is held at zero.
            v->setFrame({textLeft, kMargin + 2, std::max(0.0, b.width() - textLeft - kMargin), 20});
        }
        if (auto v = author.lock()) {
            v->setFrame({textLeft, kMargin + 24, std::max(0.0, b.width() - textLeft - kMargin), 16});
        }
        // The buttons end 8 above the bottom edge: in a row 84 high their top is 84 - 10 + 2 - 30
        // = 46.
        const double buttonTop = b.height() - kMargin + 2 - buttonHeight;
        if (auto v = second.lock()) {
            v->setFrame({b.width() - kMargin - buttonWidth, buttonTop, buttonWidth, buttonHeight});
        }
        if (auto v = first.lock()) {
            // Leaves a gap of 4 between the buttons: at 375 wide this one spans 233 to 297 and the
            // second starts at 301.
            v->setFrame({b.width() - kMargin - 2 * buttonWidth - 4, buttonTop, buttonWidth, buttonHeight});
        }
    }

protected:
    friend class ui::View;
    ThemeRowBackground() = default;
};

std::shared_ptr<ui::Button> rowButton(const std::string& key)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const auto colors = VoruzaColorConstants::sharedConstants()->uxColors();
    button->setTitle(VoruzaColorAppModel::localizedString(key), ui::ControlStateNormal);
    button->setTitleColor(colors->accentColor, ui::ControlStateNormal);
    button->setTitleColor(colors->lightNeutralTone, ui::ControlStateDisabled);
    button->titleLabel()->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(14));
    return button;
}

} // namespace

ThemeRowOutlets buildThemeRow(ui::TableViewCell& cell, const std::string& firstTitleKey,
                              const std::string& secondTitleKey)
{
    ThemeRowOutlets out;
    const auto content = cell.contentView();
    auto background = ThemeRowBackground::create();
    background->setFrame(content->bounds());
    background->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    out.backGroundEmptyView = background;
    out.backGroundEmptyView->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // Has to be added before the strip: later subviews lie on top, and a closed strip must hide
    // the title and the buttons.
    content->addSubview(out.backGroundEmptyView);

    const auto& back = out.backGroundEmptyView;
    out.themeTitleLabel = ui::Label::create();
    out.themeTitleLabel->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(15));
    back->addSubview(out.themeTitleLabel);
    out.themeAuthorLabel = ui::Label::create();
    out.themeAuthorLabel->setFont(VoruzaColorViewConstants::uiLightFontWithSize(12));
    back->addSubview(out.themeAuthorLabel);
    out.firstButton = rowButton(firstTitleKey);
    back->addSubview(out.firstButton);
    out.secondButton = rowButton(secondTitleKey);
    back->addSubview(out.secondButton);

    auto strip = ThemeStripView::create();
    // Subviews that keep their own frames would otherwise show beyond a narrowed strip.
    strip->setClipsToBounds(true);
    content->addSubview(strip);
    out.expandedTheme = strip;
    // The patches go in first, so indexAmongSiblings() numbers them 0 to 4; a subview inserted
    // before them would shift those numbers. They stay black until a caller colours them.
    for (int i = 0; i < kPatchCount; ++i) {
        auto patch = ui::View::create();
        patch->setBackgroundColor(ui::Color{0, 0, 0, 1});
        strip->addSubview(patch);
        strip->patches.push_back(patch);
        out.swatches.push_back(patch);
    }
    // Closed (constant 0) the strip covers the row; open, it keeps its left part.
    pin(strip, ui::LayoutAttribute::Leading, content, ui::LayoutAttribute::Leading);
    // The content view keeps the frame the cell gives it, so this one is made without pin().
    out.themeConstraint = ui::LayoutConstraint::create(
        content, ui::LayoutAttribute::Trailing, ui::LayoutRelation::Equal, strip, ui::LayoutAttribute::Trailing, 1, 0);
    // The equation is content trailing = strip trailing + constant, so a positive constant moves
    // the strip's edge inwards: 300 in a content view 375 wide puts it at 75. Swapping the two
    // items would flip the sign.
    out.themeConstraint->setActive(true);
    pin(strip, ui::LayoutAttribute::Top, content, ui::LayoutAttribute::Top);
    pin(strip, ui::LayoutAttribute::Bottom, content, ui::LayoutAttribute::Bottom);

    // The background holds these weakly; a layout pass before this point finds them empty and
    // places nothing.
    background->title = out.themeTitleLabel;
    background->author = out.themeAuthorLabel;
    background->first = out.firstButton;
    background->second = out.secondButton;
    return out;
}

double openThemeOffset(double width)
{
    // Width 390 gives 78, remainder 3, so 80 stays visible and the offset is 310. Width 414 gives
    // 82, remainder 2, rounded down to 80, and the offset is 334.
    const long fifth = static_cast<long>(width / 5);
    const long remainder = fifth % 5;
    const long rounded = remainder <= 2 ? fifth - remainder : fifth + 5 - remainder;
    return width - static_cast<double>(rounded);
}

std::string shortenedTitle(const std::string& title)
{
    constexpr std::size_t kMaxUnits = 30;
    constexpr std::size_t kCutAt = 29;
    const std::size_t length = ns::utf16Length(title);
    // The range grows to whole composed characters, so the text kept can exceed 30 units when a
    // character straddles the limit.
    const ns::UTF16Range kept = ns::rangeOfComposedCharacterSequences(title, {0, std::min(length, kMaxUnits)});
    std::string shown = ns::utf16Substring(title, kept);
    if (length <= kMaxUnits) {
        return shown;
    }
    // With 31 plain letters, units 0 to 28 stay and the dots replace unit 29, which makes 32
    // units: the limit holds for the text taken, not for the result.
    const ns::UTF16Range cut = ns::rangeOfComposedCharacterSequences(shown, {kCutAt, 1});
    return ns::utf16Substring(shown, {0, cut.location}) + "..." +
           ns::utf16Substring(shown, {cut.location + cut.length, ns::utf16Length(shown)});
}

std::shared_ptr<ui::GestureRecognizerDelegate> swipesAlongsideScrolling()
{
    class Alongside : public ui::GestureRecognizerDelegate {
    public:
        bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                                 ui::GestureRecognizer&) override
        {
            return true;
        }
    };
    // One object serves all callers because it has no state, and the static keeps it alive while
    // recognisers use it.
    static const auto shared = std::make_shared<Alongside>();
    return shared;
}

std::shared_ptr<ui::Button> addOfflineBanner(const std::shared_ptr<ui::View>& view, ns::Selector onTap)
{
    auto banner = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Title, background colour and image inset are left to showOfflineBanner(), since the inset
    // depends on the list's width.
    banner->setHidden(true);
    // The title from the left edge, the image moved to the right end by its inset.
    banner->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    banner->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    banner->titleLabel()->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(13));
    banner->setImage(ui::imageNamed("offline_banner", VoruzaColorAppModel::getFrameworkBundle()),
                     ui::ControlStateNormal);
    view->addSubview(banner);
    pin(banner, ui::LayoutAttribute::Leading, view, ui::LayoutAttribute::Leading);
    pin(banner, ui::LayoutAttribute::Trailing, view, ui::LayoutAttribute::Trailing);
    pin(banner, ui::LayoutAttribute::Top, view, ui::LayoutAttribute::Top);
    pinSize(banner, ui::LayoutAttribute::Height, 30);
    banner->addTarget(std::move(onTap), ui::ControlEventTouchUpInside);
    return banner;
}

void showOfflineBanner(ui::Button& banner, double width)
{
    banner.setBackgroundColor(VoruzaColorConstants::sharedConstants()->uxColors()->mediumNeutralTone);
    // Puts the image in the last 30 points, from 345 at a width of 375. The inset is a fixed
    // number, so a new width needs another call.
    banner.setImageEdgeInsets({0, width - 30, 0, 0});
    banner.setTitleEdgeInsets({0, 0, 0, 0});
    banner.setTitle(VoruzaColorAppModel::localizedString("MENU_ITEM_THEMES_NO_INTERNET"), ui::ControlStateNormal);
    banner.setHidden(false);
}

long indexAmongSiblings(const ui::View& view)
{
    const ui::View* parent = view.superview();
    if (!parent) {
        return -1;
    }
    const auto& siblings = parent->subviews();
    // Matches by address in subview order, so bringing a sibling to the front changes the numbers.
    auto found = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == &view; });
    return found == siblings.end() ? -1 : static_cast<long>(found - siblings.begin());
}

} // namespace voruzacolor
