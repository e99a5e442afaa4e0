/*
 * Builds a list of eight tagged button rows and keeps a checkmark on the chosen one. loadView
 * creates and stores the buttons, the borders and the first row's height constraint; viewDidLoad
 * then styles them and marks the stored initial rule. A rule set from code goes through
 * updateHarmonyRule and leaves the delegate uncalled, while a tap goes through
 * harmonyRuleSelected, which reports the tag. Both paths blank the rows first, so at most one
 * checkmark shows.
 */
#include "color/ui/wheel/VoruzaColorHarmonyViewController.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"

namespace {

using ui::LayoutAttribute;

constexpr double kRowHeight = 44;

struct Row {
    const char* titleKey;
    long tag;
};
// Position matters as well as the tag: index 0 must stay the single-colour row, since
// updateHarmonyViewFrame collapses buttons_[0]. Tags run one behind the index, so tag 3 sits at
// index 4.
constexpr Row kRows[VoruzaColorHarmonyViewController::kRowCount] = {
    {"HARMONY_RULE_SINGLE_COLOR", -1}, {"HARMONY_RULE_ANALOGOUS", 0},     {"HARMONY_RULE_MONOCHROMATIC", 1},
    {"HARMONY_RULE_TRIAD", 2},         {"HARMONY_RULE_COMPLEMENTARY", 3}, {"HARMONY_RULE_COMPOUND", 4},
    {"HARMONY_RULE_SHADES", 5},        {"HARMONY_RULE_CUSTOM", 6},
};

cg::Image checkmark()
{
    return ui::imageNamed("list_checkmark.png", VoruzaColorAppModel::getFrameworkBundle());
}

} // namespace

std::shared_ptr<VoruzaColorHarmonyViewController> VoruzaColorHarmonyViewController::create()
{
    return make<VoruzaColorHarmonyViewController>();
}

// May run before the view is loaded: buttons_ then holds nulls, which the marking skips, and
// viewDidLoad applies the stored value.
void VoruzaColorHarmonyViewController::setInitialRule(std::int64_t rule)
{
    initialRule_ = rule;
    updateHarmonyRule(rule);
}

// The scene: eight rows of one height down the list, each with a one-point border along its foot.
void VoruzaColorHarmonyViewController::loadView()
{
    const double width = ui::Screen::mainScreen()->bounds().width();
    auto root = ui::View::create({0, 0, width, kRowHeight * kRowCount});
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // Each button keeps its action and this controller keeps the buttons, so a strong pointer here
    // would form a cycle.
    std::weak_ptr<VoruzaColorHarmonyViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorHarmonyViewController>(shared_from_this());
    std::shared_ptr<ui::View> above;
    for (std::size_t i = 0; i < kRowCount; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::System);
        button->setTag(kRows[i].tag);
        button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
        button->titleLabel()->setFont(VoruzaColorViewConstants::uiLightFontWithSize(15));
        // The label is the untranslated key; the visible title comes from clearAllButtonsImages.
        button->setAccessibilityLabel(std::string(kRows[i].titleKey));
        ui::Button* raw = button.get();
        button->addTarget(ns::Selector(this, "harmonyRuleSelected:",
                                       [weakSelf, raw] {
                                           if (auto self = weakSelf.lock()) {
                                               self->harmonyRuleSelected(*raw);
                                           }
                                       }),
                          ui::ControlEventTouchUpInside);
        root->addSubview(button);
        auto border = ui::View::create();
        root->addSubview(border);

        voruzacolor::pin(button, LayoutAttribute::Leading, root, LayoutAttribute::Leading);
        voruzacolor::pin(button, LayoutAttribute::Trailing, root, LayoutAttribute::Trailing);
        // Each row hangs from the foot of the one above, so shrinking the first from 44 to 0 moves
        // the other seven up by 44 points.
        voruzacolor::pin(button, LayoutAttribute::Top, above ? above : root,
                         above ? LayoutAttribute::Bottom : LayoutAttribute::Top);
        auto height = voruzacolor::pinSize(button, LayoutAttribute::Height, kRowHeight);
        if (i == 0) {
            singleColorHeight_ = height;
        }
        voruzacolor::pin(border, LayoutAttribute::Leading, button, LayoutAttribute::Leading, 14);
        voruzacolor::pin(border, LayoutAttribute::Trailing, button, LayoutAttribute::Trailing);
        voruzacolor::pin(border, LayoutAttribute::Bottom, button, LayoutAttribute::Bottom);
        voruzacolor::pinSize(border, LayoutAttribute::Height, 1);
        buttons_[i] = button;
        borders_[i] = border;
        above = button;
    }
    setView(root);
}

void VoruzaColorHarmonyViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setClipsToBounds(true);
    const ui::Color tone = VoruzaColorConstants::sharedConstants()->uxColors()->darkNeutralTone;
    for (std::size_t i = 0; i < kRowCount; ++i) {
        const auto& button = buttons_[i];
        button->setImageEdgeInsets({0, 14, 0, 0});
        button->setTitleEdgeInsets({0, 33, 0, 15});
        button->setTitleColor(tone, ui::ControlStateNormal);
        button->setTintColor(tone);
        borders_[i]->setBackgroundColor(tone);
    }
    updateHarmonyRule(initialRule_);
}

// Besides the pictures this sets the localised titles, which loadView leaves out, so the rows have
// no text until it has run.
void VoruzaColorHarmonyViewController::clearAllButtonsImages()
{
    // An empty picture the checkmark's size keeps every title where a marked one sits.
    ui::graphicsBeginImageContextWithOptions({21, 18}, false, 0);
    const cg::Image blank = ui::graphicsGetImageFromCurrentImageContext();
    ui::graphicsEndImageContext();
    for (std::size_t i = 0; i < kRowCount; ++i) {
        if (const auto& button = buttons_[i]) {
            button->setImage(blank, ui::ControlStateNormal, ui::ImageRenderingMode::Automatic);
            button->setTitle(VoruzaColorAppModel::localizedString(kRows[i].titleKey), ui::ControlStateNormal);
        }
    }
}

// With rule 2 the search stops at index 3, the triad row; with 7 no tag matches and every row
// stays blank.
void VoruzaColorHarmonyViewController::updateHarmonyRule(std::int64_t rule)
{
    clearAllButtonsImages();
    updateHarmonyViewFrame(showSingleColorRule_);
    for (const auto& button : buttons_) {
        if (button && button->tag() == rule) {
            button->setImage(checkmark(), ui::ControlStateNormal, ui::ImageRenderingMode::AlwaysTemplate);
            break;
        }
    }
}

// A tap leaves initialRule_ alone, so initialRule() gives the last rule set from code, not the
// current choice.
void VoruzaColorHarmonyViewController::harmonyRuleSelected(ui::Button& button)
{
    clearAllButtonsImages();
    button.setImage(checkmark(), ui::ControlStateNormal, ui::ImageRenderingMode::AlwaysTemplate);
    if (auto delegate = delegate_.lock()) {
        delegate->setSelectedHarmonyRule(button.tag());
    }
}

// With show true the row is left as it is. The flag starts false and viewDidLoad gets here through
// updateHarmonyRule, so setShowSingleColorRule(true) has to come before the view loads for the row
// to be seen.
void VoruzaColorHarmonyViewController::updateHarmonyViewFrame(bool show)
{
    if (show) {
        return;
    }
    if (buttons_[0]) {
        buttons_[0]->setHidden(true);
        borders_[0]->setHidden(true);
    }
    if (singleColorHeight_) {
        singleColorHeight_->setConstant(0);
    }
}
