/*
 * Builds popup cards: a white rounded panel with an optional title bar, a content area and a row
 * of equal buttons. A concrete card makes its labels, puts them in a content view of fixed size
 * and hands that to addContentView, which adds the surrounding parts and sets the final height.
 * The labels get their frames later, in layoutSubviews, from the card's width.
 */
#include "device/setup/VoruzaDevicePopupBaseView.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace {

// The result may be empty, so callers set a font only when there is one and otherwise leave the
// control with the font it has.
std::optional<cg::Font> face(const char* name, double size)
{
    return cg::Font::fontWithName(name, size);
}

std::string text(const char* key)
{
    return VoruzaDeviceBundleManager::localizedString(key);
}

// Falls back to a generic localized name when there is no hub, no manager, no connected pen or an
// empty model name, so the sentences built from it never have a gap.
std::string shortPenName()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    auto pen = manager ? manager->connectedPen() : nullptr;
    std::string name = pen ? pen->vendorModelShortName() : std::string();
    return name.empty() ? text("IDS_GENERIC_PEN_SHORT_NAME") : name;
}

// The text wraps at word boundaries because the cards give it a column 80 narrower than
// themselves: 253 on a card 333 wide.
std::shared_ptr<ui::Label> makeMessageLabel(const std::string& message)
{
    auto label = ui::Label::create();
    label->setTextColor(VoruzaDeviceColor::popupTextColor());
    label->setLineBreakMode(cg::LineBreakMode::ByWordWrapping);
    label->setNumberOfLines(0);
    VoruzaDeviceFont::setText(message, *label, VoruzaDeviceFont::popupFontText(), 5);
    return label;
}

std::shared_ptr<ui::Label> makeTitleLabel(const std::string& title)
{
    auto label = ui::Label::create();
    label->setTextColor(VoruzaDeviceColor::popupTitleColor());
    VoruzaDeviceFont::setText(title, *label, VoruzaDeviceFont::popupFontTitle());
    return label;
}

// The accent comes from the installed hub, with a default colour so that a card can still be built
// when there is none.
cg::Color popupBaseViewAccent()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
}

} // namespace

// The card keeps the width it already has, while the title bar, content and buttons take the
// content's width. A caller therefore sets the card's frame first and uses the same width for
// both, as the two cards below do.
void VoruzaDevicePopupBaseView::addContentView(const std::shared_ptr<ui::View>& content, Title showTitle,
                                               const std::optional<std::string>& title,
                                               const std::vector<std::string>& buttonTitles)
{
    showsTitle_ = showTitle == Title::Shown;
    const auto size = content->bounds().size;
    const double w = size.width, h = size.height;
    const std::size_t n = buttonTitles.size();
    // The title bar adds 48 and the button row 44, each only if present. Content 156 high with one
    // button and no title gives 200; with a title as well it would give 248.
    const float height = float(h) + (showsTitle_ ? 48.0f : 0.0f) + (n > 0 ? 44.0f : 0.0f);
    setFrame({0, 0, frame().size.width, double(height)});
    layer()->setCornerRadius(7);
    setClipsToBounds(true);
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    if (showsTitle_) {
        auto bar = ui::View::create({0, 0, w, 48});
        bar->setBackgroundColor(VoruzaDeviceColor::popupDarkGray());
        auto label = ui::Label::create(bar->bounds());
        label->setText(title.value_or(""));
        label->setTextColor(VoruzaDeviceColor::setupTintColorLight());
        if (auto font = face("VoruzaClean-Light", 19))
            label->setFont(*font);
        label->setTextAlignment(cg::TextAlignment::Center);
        label->setBackgroundColor(cg::Color{0, 0, 0, 0});
        bar->addSubview(label);
        addSubview(bar);
    }
    const double top = showsTitle_ ? 48 : 0;
    contentView_ = ui::View::create({0, top, w, h});
    addSubview(contentView_);
    // Replaces the frame the content came with, so its own origin is dropped and it fills the
    // content area from the top left corner.
    content->setFrame(contentView_->bounds());
    contentView_->addSubview(content);
    // Leaves before the division by n below; a card without buttons also gets no rule.
    if (n == 0)
        return;
    const double y = h + top;
    // The buttons share the width equally, without rounding: two on a card 333 wide take 166.5
    // each, the second starting at 166.5.
    const float bw = float(w) / float(n);
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (std::size_t i = 0; i < n; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({double(bw) * double(i), y, double(bw), 44});
        button->setBackgroundColor(ui::Color{1, 1, 1, 1});
        button->setTitle(buttonTitles[i], ui::ControlStateNormal);
        button->setTitleColor(popupBaseViewAccent(), ui::ControlStateNormal);
        // A clear colour makes the title vanish while the button is held down.
        button->setTitleColor(cg::Color{0, 0, 0, 0}, ui::ControlStateHighlighted);
        // The last button, at the right end, gets the regular weight and the others the light one,
        // which marks it as the main choice.
        if (auto font = face(i + 1 == n ? "VoruzaClean-Regular" : "VoruzaClean-Light", 17))
            button->titleLabel()->setFont(*font);
        // Tags count down from left to right, so the rightmost button is 0 however many there are.
        // With three buttons the tags are 2, 1 and 0.
        button->setTag(long(n - 1 - i));
        buttons.push_back(button);
        addSubview(button);
        // Each button but the first gets a line on its left edge, so n buttons have n - 1
        // separators. The line is added after its button, or the button's white background would
        // cover it.
        if (i > 0) {
            auto separator = ui::View::create({double(bw) * double(i), y, 0.5, 44});
            separator->setBackgroundColor(VoruzaDeviceColor::popupMediumGray());
            addSubview(separator);
        }
    }
    // Added after all the buttons for the same reason: it lies along their top edge and has to be
    // drawn over them.
    auto rule = ui::View::create({0, y, w, 0.5});
    rule->setBackgroundColor(VoruzaDeviceColor::popupMediumGray());
    addSubview(rule);
    buttons_ = std::move(buttons);
}

// The height of 156 set here is only a start, as addContentView raises it to 200 for the button
// row. The width of 333 is what it keeps.
std::shared_ptr<VoruzaDevicePopupCouldNotConnectView> VoruzaDevicePopupCouldNotConnectView::create()
{
    auto card = make<VoruzaDevicePopupCouldNotConnectView>();
    card->setFrame({0, 0, 333, 156});
    auto content = ui::View::create({0, 0, 333, 156});
    content->setBackgroundColor(ui::Color{1, 1, 1, 1});
    const std::string name = shortPenName();
    card->titleLabel = makeTitleLabel(ns::formatLocalized(text("IDS_COULDNOTCONNECT_PEN_TITLE"), "%@", {name}));
    content->addSubview(card->titleLabel);
    card->messageOneLabel =
        makeMessageLabel(ns::formatLocalized(text("IDS_COULDNOTCONNECT_PEN_NOT_COMPATIBLE"), "%@", {name}));
    content->addSubview(card->messageOneLabel);
    card->addContentView(content, Title::Hidden, std::nullopt, {text("IDS_OK_BTN")});
    return card;
}

// Works from the card's width because the content is just as wide and, with no title bar, starts
// at the card's own origin. The message runs from 60 to 140, inside the 156 of the content.
void VoruzaDevicePopupCouldNotConnectView::layoutSubviews()
{
    VoruzaDevicePopupBaseView::layoutSubviews();
    const double w = frame().size.width;
    titleLabel->setFrame({0, 22, w, 32});
    messageOneLabel->setFrame({40, 60, w - 80, 80});
}

// Built like the card above but with two messages, so the content is 184 high and the finished
// card 228.
std::shared_ptr<VoruzaDevicePopupTroubleshootView> VoruzaDevicePopupTroubleshootView::create()
{
    auto card = make<VoruzaDevicePopupTroubleshootView>();
    card->setFrame({0, 0, 333, 184});
    auto content = ui::View::create({0, 0, 333, 184});
    content->setBackgroundColor(ui::Color{1, 1, 1, 1});
    card->titleLabel = makeTitleLabel(text("IDS_TROUBLESHOOT_PEN_TITLE"));
    card->messageOneLabel = makeMessageLabel(text("IDS_TROUBLESHOOT_PEN_BLUETOOTH"));
    card->messageTwoLabel = makeMessageLabel(text("IDS_TROUBLESHOOT_PEN_RESET"));
    for (auto& label : {card->titleLabel, card->messageOneLabel, card->messageTwoLabel})
        content->addSubview(label);
    card->addContentView(content, Title::Hidden, std::nullopt, {text("IDS_OK_BTN")});
    return card;
}

void VoruzaDevicePopupTroubleshootView::layoutSubviews()
{
    VoruzaDevicePopupBaseView::layoutSubviews();
    const double w = frame().size.width;
    titleLabel->setFrame({0, 24, w, 32});
    // The two messages take 66 to 114 and 116 to 164, which leaves a gap of 2 between them and 20
    // below. A longer text needs a taller content view in create as well.
    messageOneLabel->setFrame({40, 66, w - 80, 48});
    messageTwoLabel->setFrame({40, 116, w - 80, 48});
}

void VoruzaDevicePopupTroubleshootView::supportedPensTouched()
{
    ns::log(ns::LogLevel::Info, "Display supported pens");
}
