/*
 * Holds three pages of the pen setup: a greeting, a summary of the chosen settings and a choice of
 * writing style. Each controller creates its view in loadView(), and the views build their
 * subviews once and place them in layoutSubviews(). On the summary page, data flows from the
 * controller's setters into the view, which resizes the affected subview and asks for a new
 * layout. On the writing-style page it flows the other way, from a pressed button to the view's
 * delegate. Small helpers at the top give the pages the same label style and the same test for a
 * pen that is already set up.
 */
#include "device/setup/VoruzaDevicePenSetupPages.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/kit/core/VoruzaDeviceWritingStylePictures.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/setup/VoruzaDevicePenSetupSupport.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <cmath>

namespace {

// Halves in float and rounds down, so centres fall on whole coordinates: 541 gives 270.
double half(double v)
{
    return std::floor(double(float(v) / 2.0f));
}

cg::Font fontOr(const std::optional<cg::Font>& font, double size)
{
    return font.value_or(cg::Font::systemFont(size));
}

// The label is not sized here; callers fit it to its text or give it a frame during layout. A
// missing font becomes the system font at 17.
std::shared_ptr<ui::Label> label(const std::string& text, const cg::Color& colour, const std::optional<cg::Font>& font,
                                 cg::TextAlignment alignment)
{
    auto l = ui::Label::create();
    l->setBackgroundColor(ui::Color{0, 0, 0, 0});
    l->setText(text);
    l->setTextColor(colour);
    l->setFont(fontOr(font, 17));
    l->setTextAlignment(alignment);
    return l;
}

bool penIsSetUp()
{
    auto pen = VoruzaDevicePenSetupSupport::connectedPen();
    // Only a connected pen that reports itself factory fresh counts as not set up. With no pen
    // connected the answer is true, so the pages show the texts for a pen already set up.
    return !(pen && pen->isFactoryFresh());
}

cg::Image image(const std::string& name)
{
    return VoruzaDeviceBundleManager::getImage(name);
}

} // namespace

// The hello page.

std::shared_ptr<VoruzaDevicePenSetupHelloView> VoruzaDevicePenSetupHelloView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaDevicePenSetupHelloView>();
    view->setFrame(frame);
    // Read once, so both texts agree with each other; they do not change if the pen's state
    // changes while the page exists.
    const bool setUp = isPenSetup();
    const cg::Color dark = VoruzaDeviceColor::setupTintColorDark();
    view->welcome_ =
        label(setUp ? VoruzaDevicePenSetupSupport::text("IDS_NIBBET_SETUP_HELLO_SETUP_GREETING")
                    : VoruzaDevicePenSetupSupport::withShortName("IDS_NIBBET_SETUP_HELLO_NOT_SETUP_GREETING"),
              dark, VoruzaDeviceFont::standardFontLarge(), cg::TextAlignment::Center);
    view->second_ = label(VoruzaDevicePenSetupSupport::text(setUp ? "IDS_NIBBET_SETUP_HELLO_SETUP_TAP"
                                                                  : "IDS_NIBBET_SETUP_HELLO_NOT_SETUP_TAP"),
                          dark, VoruzaDeviceFont::standardFontMedium(), cg::TextAlignment::Center);
    view->penImage_ = ui::ImageView::create(image("setupHelloGreeting"));
    view->penImage_->sizeToFit();
    view->addSubview(view->welcome_);
    view->addSubview(view->second_);
    view->addSubview(view->penImage_);
    return view;
}

bool VoruzaDevicePenSetupHelloView::isPenSetup()
{
    return penIsSetUp();
}

void VoruzaDevicePenSetupHelloView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = bounds().width();
    // The three parts hang from one another, so the order matters. With a line height of 30 the
    // greeting covers 18 to 78, the second line starts at 80 and the picture's centre is at y 275.
    welcome_->setFrame({0, 18, w, 2 * cg::lineHeight(welcome_->font())});
    second_->setFrame(
        {0, welcome_->frame().minY() + welcome_->frame().height() + 2, w, cg::lineHeight(second_->font())});
    penImage_->setCenter({half(w), second_->frame().minY() + 195});
}

std::shared_ptr<VoruzaDevicePenSetupHelloViewController> VoruzaDevicePenSetupHelloViewController::create()
{
    return make<VoruzaDevicePenSetupHelloViewController>();
}

void VoruzaDevicePenSetupHelloViewController::loadView()
{
    setView(VoruzaDevicePenSetupHelloView::create());
}

// A touch that reaches this controller finishes the step as soon as it begins, without waiting for
// the finger to lift.
void VoruzaDevicePenSetupHelloViewController::touchesBegan(const ui::TouchSet&, ui::Event*)
{
    markStepCompleted();
}

// The summary page.

std::shared_ptr<VoruzaDevicePenSetupSummaryView> VoruzaDevicePenSetupSummaryView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaDevicePenSetupSummaryView>();
    view->setFrame(frame);
    view->setUp();
    return view;
}

bool VoruzaDevicePenSetupSummaryView::isPenSetup()
{
    return penIsSetUp();
}

void VoruzaDevicePenSetupSummaryView::setUp()
{
    const cg::Color dark = VoruzaDeviceColor::setupTintColorDark();
    const cg::Color light = VoruzaDeviceColor::setupTintColorMediumLight();
    summary_ = label(VoruzaDevicePenSetupSupport::text(isPenSetup() ? "IDS_NIBBET_SETUP_SUMMARY_CURRENT_GREETING"
                                                                    : "IDS_NIBBET_SETUP_SUMMARY_NEW_GREETING"),
                     dark, VoruzaDeviceFont::standardFontLarge(), cg::TextAlignment::Center);
    // Name and email start empty and are filled by their setters.
    nameLabel_ = label("", dark, VoruzaDeviceFont::standardFontMedium(), cg::TextAlignment::Left);
    emailLabel_ = label("", light, VoruzaDeviceFont::standardFontExtraSmall(), cg::TextAlignment::Left);
    colorLabel_ = label(VoruzaDevicePenSetupSupport::text("IDS_NIBBET_SETUP_SUMMARY_COLOR"), light,
                        VoruzaDeviceFont::standardFontExtraSmall(), cg::TextAlignment::Left);
    for (auto& l : {summary_, nameLabel_, emailLabel_, colorLabel_}) {
        l->sizeToFit();
        addSubview(l);
    }
    // Added before the border line, the style picture and the colour icon, so these are drawn on
    // top of the pen picture.
    penImage_ = ui::ImageView::create(image("setupSummary"));
    penImage_->sizeToFit();
    addSubview(penImage_);
    navBorder_ = ui::View::create();
    navBorder_->setBackgroundColor(VoruzaDeviceColor::setupTintColorMedium());
    addSubview(navBorder_);
    styleView_ = ui::ImageView::create();
    addSubview(styleView_);
    ledView_ = ui::ImageView::create(image("LEDemptyIcon"));
    ledView_->sizeToFit();
    addSubview(ledView_);
}

void VoruzaDevicePenSetupSummaryView::setEmailAddress(const std::string& email)
{
    email_ = email;
    emailLabel_->setText(email);
    // layoutSubviews() reads the label's current width and height to build its frame, so the label
    // must be fitted to the new text before the layout is requested.
    emailLabel_->sizeToFit();
    setNeedsLayout();
}

void VoruzaDevicePenSetupSummaryView::setPenName(const std::string& name)
{
    name_ = name;
    nameLabel_->setText(name);
    nameLabel_->sizeToFit();
    setNeedsLayout();
}

// An empty image is valid input: the controller passes one when the style has no picture, which
// takes the earlier picture away.
void VoruzaDevicePenSetupSummaryView::setWritingStyleImage(const cg::Image& picture)
{
    styleImage_ = picture;
    styleView_->setImage(picture);
    styleView_->sizeToFit();
    setNeedsLayout();
}

void VoruzaDevicePenSetupSummaryView::setPenColor(const std::optional<cg::Color>& colour)
{
    // No colour and a fully transparent colour look the same to the user, so both show the empty
    // icon; any other alpha gives the tinted one.
    if (!colour || colour->alpha == 0)
        ledView_->setImage(image("LEDemptyIcon"));
    else
        ledView_->setImage(colorImage(image("LEDIcon"), *colour));
    // The icon may have changed to one of another size, and the layout only moves its centre.
    ledView_->sizeToFit();
    colour_ = colour;
    setNeedsLayout();
}

cg::Image VoruzaDevicePenSetupSummaryView::colorImage(const cg::Image& icon, const cg::Color& withColor)
{
    return ui::tintedTemplateImage(icon, withColor);
}

// Works from top to bottom and from the pen picture outwards. The email and colour labels use the
// name's frame; the border, style picture and colour icon use frames set earlier in this pass, so
// moving a line up can make it read old positions.
void VoruzaDevicePenSetupSummaryView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    summary_->setFrame({0, 36, w, 2 * cg::lineHeight(summary_->font())});
    nameLabel_->setFrame({68, summary_->frame().minY() + 62, w, nameLabel_->frame().height()});
    const ui::Rect name = nameLabel_->frame();
    emailLabel_->setFrame({name.minX(), name.maxY() + 5, emailLabel_->frame().width(), emailLabel_->frame().height()});
    penImage_->setCenter({half(w), half(h) - 10});
    const ui::Rect picture = penImage_->frame();
    // Falls back to the view's own width when there is no image.
    const double imageWidth = penImage_->image() ? penImage_->image().size().width : picture.width();
    // Aligns the label's right edge 20 inside the picture's right edge. A picture at 40 that is
    // 460 wide and a label 50 wide give 40 + 460 - 50 - 20 = 430; the icon's centre then lies at
    // 430 + 50 + 13 = 493.
    colorLabel_->setFrame({picture.minX() + imageWidth - colorLabel_->frame().width() - 20, name.maxY() + 5,
                           colorLabel_->frame().width(), colorLabel_->frame().height()});
    navBorder_->setFrame({picture.minX(), picture.minY() + 76, picture.width(), 1});
    // Places the style picture 17 above the midpoint between the border and the bottom of the
    // page. With h 600 and the border's centre at 226.5 this is 826 * 0.5 - 17 = 396; because the
    // floor comes before the halving, the result can end in .5.
    styleView_->setCenter({half(w), std::floor(h + navBorder_->center().y) * 0.5 - 17});
    ledView_->setCenter({colorLabel_->frame().minX() + colorLabel_->frame().width() + 13, colorLabel_->center().y});
}

std::shared_ptr<VoruzaDevicePenSetupSummaryViewController> VoruzaDevicePenSetupSummaryViewController::create()
{
    return make<VoruzaDevicePenSetupSummaryViewController>();
}

void VoruzaDevicePenSetupSummaryViewController::loadView()
{
    setView(VoruzaDevicePenSetupSummaryView::create());
}

// view() loads the page if needed, so the setters below work before it has been shown. The cast is
// right only as long as loadView() installs a summary view.
std::shared_ptr<VoruzaDevicePenSetupSummaryView> VoruzaDevicePenSetupSummaryViewController::summaryView()
{
    return std::static_pointer_cast<VoruzaDevicePenSetupSummaryView>(view());
}

void VoruzaDevicePenSetupSummaryViewController::setEmailAddress(const std::string& email)
{
    email_ = email;
    summaryView()->setEmailAddress(email);
}

void VoruzaDevicePenSetupSummaryViewController::setPenColor(const std::optional<cg::Color>& colour)
{
    colour_ = colour;
    summaryView()->setPenColor(colour);
}

void VoruzaDevicePenSetupSummaryViewController::setPenName(const std::string& name)
{
    name_ = name;
    summaryView()->setPenName(name);
}

void VoruzaDevicePenSetupSummaryViewController::setWritingStyle(unsigned long style)
{
    auto name = VoruzaDeviceWritingStylePictures::imageNameForWritingStyle(style);
    // A style without a known picture clears the image instead of leaving the last one on the
    // page.
    summaryView()->setWritingStyleImage(name ? image(*name) : cg::Image());
}

// The writing-style page.

std::shared_ptr<VoruzaDevicePenSetupWritingStyleView>
VoruzaDevicePenSetupWritingStyleView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaDevicePenSetupWritingStyleView>();
    view->setFrame(frame);
    view->setUp();
    return view;
}

void VoruzaDevicePenSetupWritingStyleView::setUp()
{
    intro_ = label(VoruzaDevicePenSetupSupport::withShortName("IDS_NIBBET_SETUP_WRITING_STYLE_INTRO"),
                   VoruzaDeviceColor::setupTintColorDark(), VoruzaDeviceFont::standardFontMedium(),
                   cg::TextAlignment::Center);
    intro_->sizeToFit();
    addSubview(intro_);
    std::weak_ptr<VoruzaDevicePenSetupWritingStyleView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupWritingStyleView>(shared_from_this());
    // Buttons are added in the order of kPictures, and the rest of the class relies on buttons_[i]
    // belonging to kPictures[i]. The handlers capture the view weakly because the view owns the
    // buttons.
    for (const auto& picture : VoruzaDeviceWritingStylePictures::kPictures)
        buttons_.push_back(VoruzaDeviceWritingStylePictures::makeButton(picture, this, [weak](ui::Button& b) {
            if (auto s = weak.lock())
                s->writingStyleButtonPressed(b);
        }));
    for (const auto& button : buttons_)
        addSubview(button);
    // Has to follow the loop, as it tints the buttons already in the list.
    updateAccentColor();
}

// Also called on each layout, so a changed accent colour shows up the next time the page is laid
// out.
void VoruzaDevicePenSetupWritingStyleView::updateAccentColor()
{
    auto* hub = VoruzaDeviceHub::installed();
    const cg::Color accent = hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
    for (auto& button : buttons_)
        button->setTintColor(accent);
}

void VoruzaDevicePenSetupWritingStyleView::selectButtonForWritingStyle(unsigned long style)
{
    // Style 0 is shown as style 4, so a page opened with 0 has a button marked if the list
    // contains 4.
    if (style == 0)
        style = 4;
    // Expects buttons that are not yet selected: it marks the match and leaves the others as they
    // are. A style that is not in the list marks nothing, and the delegate is not called.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (VoruzaDeviceWritingStylePictures::kPictures[i].style == style)
            buttons_[i]->setSelected(true);
}

void VoruzaDevicePenSetupWritingStyleView::writingStyleButtonPressed(ui::Button& pressed)
{
    // Pressing the current choice neither clears it nor reports it again, so a choice once made
    // cannot be undone, only replaced.
    if (pressed.isSelected())
        return;
    unsigned long style = 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // One pass clears all other buttons, marks the pressed one and finds its style by index,
        // so a single button stays selected.
        buttons_[i]->setSelected(buttons_[i].get() == &pressed);
        if (buttons_[i].get() == &pressed)
            style = VoruzaDeviceWritingStylePictures::kPictures[i].style;
    }
    if (auto d = delegate_.lock())
        d->newWritingStyleSpecified(style);
}

void VoruzaDevicePenSetupWritingStyleView::layoutSubviews()
{
    updateAccentColor();
    ui::View::layoutSubviews();
    const double w = bounds().width();
    intro_->setFrame({0, 20, w, 2 * cg::lineHeight(intro_->font())});
    // Left column, right column; rows horizontal, average, vertical, each pair in the list's order.
    const double rows[] = {45, 160, 275};
    // Even indexes go left and odd ones right. With w 540, button 3 lands at x 540 - 140 - 90 =
    // 310 in row 1, y 160. The three rows hold six buttons; a longer picture list needs more
    // entries in rows, or the index runs past its end.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const double x = i % 2 == 0 ? 90 : w - 140 - 90;
        buttons_[i]->setFrame({x, rows[i / 2], 140, 140});
    }
}

std::shared_ptr<VoruzaDevicePenSetupWritingStyleViewController> VoruzaDevicePenSetupWritingStyleViewController::create()
{
    return make<VoruzaDevicePenSetupWritingStyleViewController>();
}

void VoruzaDevicePenSetupWritingStyleViewController::loadView()
{
    view_ = VoruzaDevicePenSetupWritingStyleView::create();
    view_->setDelegate(std::static_pointer_cast<VoruzaDevicePenSetupWritingStyleViewController>(shared_from_this()));
    // Applies the stored style to the new view before it is installed, so the page first appears
    // with its choice marked.
    view_->selectButtonForWritingStyle(style_);
    setView(view_);
}
