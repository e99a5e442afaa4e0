/*
 * Builds the browser's tool bar for a pad or a phone and turns taps into calls on a weakly held
 * delegate. Once built, the isShowing calls bring the title, page control, add button and layout
 * picture into line with what the browser shows. A tooltip takes three steps: a request checks the
 * delegate and the add button, a delayed run loop call checks them again, and the menu then sits
 * in a process-wide slot until its dismissal empties it.
 */
#include "sharedui/content/browsers/OGQContentToolsView.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/browsers/OGQPopupMenu.h"

#include <chrono>
#include <cmath>

namespace {

constexpr auto kTooltipDelay = std::chrono::milliseconds(300);
// Scheduling and cancelling must use the same name, or a new request would leave the old one
// pending.
const char* const kShowTooltipMenu = "showAddProjectTooltipMenu";
constexpr double kPageControlHeight = 24;
constexpr double kLayoutButtonBottom = 30;
constexpr double kAddProjectY = 355;
// Towards the other page: a tap must pass the middle by this much to turn the page.
constexpr double kPageTurnMargin = 20;

// One slot for the process: the tooltip shown now. Main thread only.
std::shared_ptr<MYRPopupMenu>& toolTipSlot()
{
    static std::shared_ptr<MYRPopupMenu> sAddProjectToolTipMenu;
    return sAddProjectToolTipMenu;
}

std::shared_ptr<ui::Button> customButton(const ui::Rect& frame, const char* label)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setAccessibilityLabel(std::string(label));
    return button;
}

} // namespace

// The view must already be owned by a shared pointer when build runs, because build calls
// shared_from_this. The frame is set first since the layout reads bounds, and the delegate since
// build asks it for the accent colour and the tooltip.
std::shared_ptr<OGQContentToolsView>
OGQContentToolsView::initWithFrame(const ui::Rect& frame, std::weak_ptr<OGQContentToolsViewDelegate> delegate)
{
    auto view = make<OGQContentToolsView>();
    view->setFrame(frame);
    view->delegate_ = std::move(delegate);
    view->build();
    return view;
}

// Drops a tooltip request still waiting in the run loop, so none outlives its view.
OGQContentToolsView::~OGQContentToolsView()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::optional<ui::Color> OGQContentToolsView::accent() const
{
    auto owner = delegate_.lock();
    return owner ? owner->accentColor() : std::nullopt;
}

// Reads the bounds and the accent colour once. The pad branch returns early and leaves the title
// and page control null; on a phone the layout button and divider stay null, so later methods test
// for them.
void OGQContentToolsView::build()
{
    const bool pad = OGQUIDeviceCurrentDeviceIsPad();
    const double w = bounds().width(), h = bounds().height();
    const double column = OGQContentViewConstants::iPadContentToolsViewWidth();
    const double band = OGQContentViewConstants::iPhoneContentToolsViewHeight();
    const auto accentColour = accent();
    setAccessibilityLabel(std::string("OGQContentToolsView"));
    setBackgroundColor(pad ? std::optional<ui::Color>(ui::Color{1, 1, 1, 1})
                           : accentColour.value_or(ui::Color{0, 0, 0, 0}));
    auto self = std::static_pointer_cast<OGQContentToolsView>(shared_from_this());

    // On a phone the end buttons reach 5 points past the band: with a width of 320 and a column of
    // 63, settings spans -5 to 58 and add project 262 to 325.
    settingsButton_ =
        customButton(pad ? ui::Rect{0, 0, column, band} : ui::Rect{-5, 0, column, band}, "settingsButton");
    settingsButton_->setBackgroundColor(accentColour.value_or(ui::Color{0, 0, 0, 0}));
    settingsButton_->setImage(OGQResources::imageNamed("contentBrowser_settings.png"), ui::ControlStateNormal);
    settingsButton_->addAction(ui::ControlEventTouchUpInside, self, &OGQContentToolsView::settingsTapped);
    addSubview(settingsButton_);

    addProjectButton_ = customButton(
        pad ? ui::Rect{0, kAddProjectY, column, band} : ui::Rect{w - column + 5, 0, column, band}, "addProjectButton");
    addProjectButton_->setImage(OGQResources::imageNamed("contentBrowser_addProject.png"), ui::ControlStateNormal,
                                ui::ImageRenderingMode::AlwaysTemplate);
    addProjectButton_->setTintColor(pad ? accentColour : std::optional<ui::Color>(ui::Color{1, 1, 1, 1}));
    addProjectButton_->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Normal);
    addProjectButton_->addAction(ui::ControlEventTouchUpInside, self, &OGQContentToolsView::addProjectTapped);
    addSubview(addProjectButton_);

    if (pad) {
        gridImage_ = OGQResources::imageNamed("contentBrowser_projectGridView.png");
        singleImage_ = OGQResources::imageNamed("contentBrowser_singleProjectView.png");
        const cg::Size picture = gridImage_.size();
        // Centred in the column and rounded to a whole point: a picture 30 wide in a column of 63
        // gives 16.5, which becomes 17.
        projectsLayoutButton_ = customButton({double(std::round(float((column - picture.width) / 2))),
                                              h - picture.height - kLayoutButtonBottom, picture.width, picture.height},
                                             "projectsLayoutButton");
        projectsLayoutButton_->setImage(gridImage_, ui::ControlStateNormal);
        projectsLayoutButton_->setAdjustsImageWhenHighlighted(false);
        projectsLayoutButton_->addAction(ui::ControlEventTouchUpInside, self, &OGQContentToolsView::layoutTapped);
        addSubview(projectsLayoutButton_);

        const double divide = OGQContentViewConstants::dividerSize();
        divider_ = ui::View::create({column - divide, 0, divide, h});
        divider_->setBackgroundColor(OGQContentViewConstants::dividerColor());
        addSubview(divider_);
        // Must follow the creation of the add button, which the check reads. On a phone build asks
        // for no tooltip; isShowingProjectsCollection does.
        showAddProjectTooltip();
        return;
    }

    // Leaves a button column free on both sides: a band 320 wide gives a title of 194, which the
    // centring moves from x 0 to 63.
    titleLabel_ = ui::Label::create({0, 0, w - 2 * column, h - kPageControlHeight});
    titleLabel_->setCenter({w / 2, titleLabel_->center().y});
    titleLabel_->setTextColor(ui::Color{1, 1, 1, 1});
    titleLabel_->setFont(OGQViewConstants::uiLightFontWithSize(19));
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    addSubview(titleLabel_);

    pageControl_ = ui::PageControl::create({0, titleLabel_->frame().maxY(), w - 2 * column, kPageControlHeight});
    pageControl_->setCenter({w / 2, pageControl_->center().y});
    pageControl_->setNumberOfPages(2);
    // Page 0 is the projects and page 1 the community. The title has no text until one of the two
    // collection calls sets it together with the page.
    pageControl_->setCurrentPage(1);
    pageControl_->setCurrentPageIndicatorTintColor(ui::Color{1, 1, 1, 1});
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(self, &OGQContentToolsView::pageControlTapped);
    pageControl_->addGestureRecognizer(tap);
    addSubview(pageControl_);
}

void OGQContentToolsView::isShowingProjectsCollection()
{
    if (pageControl_)
        pageControl_->setCurrentPage(0);
    if (titleLabel_)
        titleLabel_->setText(OGQLocalizeZString("$$$/OGQContentToolsView/HeaderTitle/MyProjects=My Projects"));
    // Must come before the request below, which is refused while the button is hidden.
    addProjectButton_->setHidden(false);
    showAddProjectTooltip();
}

void OGQContentToolsView::isShowingCommunityCollection()
{
    if (pageControl_)
        pageControl_->setCurrentPage(1);
    if (titleLabel_)
        titleLabel_->setText(
            OGQLocalizeZString("$$$/OGQContentToolsView/HeaderTitle/CommunityDrawings=Community Drawings"));
    // This also stops a tooltip still waiting, since the check after the delay looks at the
    // button.
    addProjectButton_->setHidden(true);
}

void OGQContentToolsView::isShowingProjectsLayoutSingleView()
{
    if (projectsLayoutButton_)
        projectsLayoutButton_->setImage(singleImage_, ui::ControlStateNormal);
}

void OGQContentToolsView::isShowingProjectsLayoutGridView()
{
    if (projectsLayoutButton_)
        projectsLayoutButton_->setImage(gridImage_, ui::ControlStateNormal);
}

// Checked at the request and again after the delay, as the owner's answer or the button may change
// in between. A gone delegate means no.
bool OGQContentToolsView::shouldShowAddProjectTooltip() const
{
    auto owner = delegate_.lock();
    return owner && owner->shouldShowAddProjectTooltip() && !addProjectButton_->isHidden();
}

void OGQContentToolsView::showAddProjectTooltip()
{
    if (!shouldShowAddProjectTooltip())
        return;
    auto& loop = ns::RunLoop::main();
    // Restarts the delay: requests at 0 and 200 ms give one tooltip, at 500 ms.
    loop.cancelPreviousPerformRequests(this, kShowTooltipMenu);
    loop.performSelector(ns::Selector::weak(std::static_pointer_cast<OGQContentToolsView>(shared_from_this()),
                                            kShowTooltipMenu, &OGQContentToolsView::showAddProjectTooltipMenu),
                         kTooltipDelay);
}

std::shared_ptr<MYRPopupMenu> OGQContentToolsView::addProjectToolTipMenu()
{
    return toolTipSlot();
}

void OGQContentToolsView::showAddProjectTooltipMenu()
{
    if (!shouldShowAddProjectTooltip())
        return;
    const ui::Color white{1, 1, 1, 1};
    const auto run = [](const char* text, const cg::Font& font, std::optional<ui::Color> colour) {
        return cg::AttributedString(OGQLocalizeZString(text), {.font = font, .foregroundColor = colour});
    };
    // Five runs make one text: title, body and closing line, with two spacers whose smaller font
    // sets the gap.
    cg::MutableAttributedString tip(run("$$$/OGQContentToolsView/CreateProjectTitle=Start Drawing",
                                        OGQViewConstants::uiNormalFontWithSize(20), white));
    tip.appendAttributedString(run("\n\n", OGQViewConstants::uiNormalFontWithSize(10), std::nullopt));
    tip.appendAttributedString(run("$$$/OGQContentToolsView/CreateProjectBody=Tap here to create a new project.",
                                   OGQViewConstants::uiLightFontWithSize(14), white));
    tip.appendAttributedString(run("\n\n", OGQViewConstants::uiNormalFontWithSize(10), std::nullopt));
    tip.appendAttributedString(
        run("$$$/OGQContentToolsView/CreateProjectOk=OK, got it.", OGQViewConstants::uiNormalFontWithSize(15), white));
    MYRPopupMenu::Descriptor entry{tip, nullptr, OGQContentViewConstants::toolTipWidth(), std::nullopt};
    auto menu = MYRPopupMenu::createWithDescriptors({entry}, accent().value_or(ui::Color{0, 0, 0, 0}), {20, 30},
                                                    MYRPopupMenu::MenuStyle::Narrow);
    // Filled before the menu is presented, so addProjectToolTipMenu can already return it while it
    // comes up.
    toolTipSlot() = menu;
    std::weak_ptr<OGQContentToolsViewDelegate> owner = delegate_;
    // The arrow points back at the add button, up to the phone's band or left to the pad's column.
    // The callback captures the delegate weakly and not the view, so it does not depend on the
    // view still existing.
    menu->presentMenu(addProjectButton_->frame(), std::static_pointer_cast<ui::View>(shared_from_this()),
                      OGQUIDeviceCurrentDeviceIsPhone() ? ui::PopoverArrowDirectionUp : ui::PopoverArrowDirectionLeft,
                      true, [owner](MYRPopupMenu& dismissed) {
                          if (auto host = owner.lock())
                              host->didDismissAddProjectTooltip();
                          // An older menu may be dismissed after a newer one took the slot;
                          // comparing addresses keeps the newer one in place.
                          if (toolTipSlot().get() == &dismissed)
                              toolTipSlot().reset();
                      });
}

void OGQContentToolsView::settingsTapped()
{
    if (auto owner = delegate_.lock())
        owner->settingsButtonTapped();
}

void OGQContentToolsView::addProjectTapped()
{
    if (auto owner = delegate_.lock())
        owner->addProjectButtonTapped();
}

// Leaves the button's picture alone; the isShowingProjectsLayout calls change it.
void OGQContentToolsView::layoutTapped()
{
    if (auto owner = delegate_.lock())
        owner->projectsLayoutButtonTapped();
}

void OGQContentToolsView::pageControlTapped(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() == ui::GestureRecognizerState::Ended)
        pageControlTappedAt(recognizer.locationInView(pageControl_.get()).x);
}

void OGQContentToolsView::pageControlTappedAt(double x)
{
    if (!pageControl_)
        return;
    const double half = pageControl_->bounds().width() / 2;
    const bool onFirst = pageControl_->currentPage() == 0;
    // A tap near the middle keeps the current page. In a control 194 wide the middle is 97: from
    // page 0 a tap at 117 or beyond goes to page 1, and from page 1 a tap below 77 goes to page 0.
    const long page = (onFirst ? x - kPageTurnMargin >= half : x + kPageTurnMargin >= half) ? 1 : 0;
    pageControl_->setCurrentPage(page);
    // Told even when the page stays the same, so the owner can scroll to it again.
    if (auto owner = delegate_.lock())
        owner->pageControlChangedToIndex((unsigned long)page);
}
