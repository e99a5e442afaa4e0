/*
 * Builds the strip with its two buttons and divider, and decides when the add-project tooltip
 * appears. Three observers on the model drive it: the app mode and the scrolling state switch
 * touches on the buttons, and the tooltip flag asks for the tooltip again. The tooltip goes from
 * showToolTip through a delay on the main run loop to showToolTipMenu, which checks the conditions
 * a second time. The menu shown is held in one slot for the process, so several strips share a
 * single tooltip.
 */
#include "app/organizer/OrganizerToolsView.h"

#include "app/core/base/RootViewHost.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/base/CoachingCommands.h"
#include "app/organizer/base/CoachingTooltip.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "imagepanel/MYRPopupMenu.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"

#include <chrono>

namespace {

// The observers are set on the Model class object, so each path goes through its instance first.
constexpr const char* kAppModePath = "instance.appMode";
constexpr const char* kScrollingPath = "instance.projectsScrolling";
constexpr const char* kTooltipFlagPath = "instance.appData.appState.hasSeenNewProjectTooltip";
constexpr const char* kShowToolTipMenu = "showToolTipMenu";
constexpr auto kToolTipDelay = std::chrono::milliseconds(300);
const ui::Rect kPlusButtonFrame{0, 355, 62, 55};

// The slot both keeps the menu alive while it is up and marks that one is up. It is returned by
// reference so that callers can fill and empty it.
std::shared_ptr<MYRPopupMenu>& toolTipSlot()
{
    // Never destroyed: a tooltip still up when the program ends must not close itself on a run loop that has gone.
    static auto* menu = new std::shared_ptr<MYRPopupMenu>();
    return *menu;
}

AppMode appMode()
{
    auto model = Model::instance();
    // Without a model the app counts as being on the home screen.
    return model ? model->appMode() : AppMode::Organizer;
}

} // namespace

std::shared_ptr<MYRPopupMenu> OrganizerToolsView::toolTipMenu()
{
    return toolTipSlot();
}

std::shared_ptr<OrganizerToolsView> OrganizerToolsView::initWithFrame(const ui::Rect& frame)
{
    // The view must be owned by a shared pointer before the buttons are made, as they take it as
    // target through shared_from_this. The observers come last because their handlers use the
    // buttons unchecked.
    auto view = make<OrganizerToolsView>();
    view->setFrame(frame);
    view->setAccessibilityLabel(std::string("OrganizerButtonContainer"));
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    const ui::Rect whole{0, 0, frame.width(), frame.height()};
    view->createButtons(whole);
    view->createDivider(whole);
    view->addObservers();
    return view;
}

OrganizerToolsView::~OrganizerToolsView()
{
    // Takes back a tooltip request that is still waiting for its delay.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void OrganizerToolsView::createButtons(const ui::Rect& frame)
{
    createVoruzaSettingsButton(frame);
    createPlusButton(frame);
}

void OrganizerToolsView::createVoruzaSettingsButton(const ui::Rect&)
{
    auto self = std::static_pointer_cast<OrganizerToolsView>(shared_from_this());
    voruzaSettingsButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    voruzaSettingsButton_->setFrame(
        {0, 0, OrganizerConstants::toolbarWidth(), ViewConstants::organizerSettingsButtonHeight()});
    voruzaSettingsButton_->setBackgroundColor(ViewConstants::accentColor());
    voruzaSettingsButton_->setAccessibilityLabel(std::string("settingsButton"));
    voruzaSettingsButton_->setImage(ui::imageNamed("organizer_settings.png"), ui::ControlStateNormal);
    voruzaSettingsButton_->addAction(ui::ControlEventTouchUpInside, self, &OrganizerToolsView::settingsButtonUp);
    addSubview(voruzaSettingsButton_);
}

void OrganizerToolsView::createPlusButton(const ui::Rect&)
{
    auto self = std::static_pointer_cast<OrganizerToolsView>(shared_from_this());
    plusButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    plusButton_->setFrame(kPlusButtonFrame);
    plusButton_->setImage(ui::imageNamed("organizer_addProject.png"), ui::ControlStateNormal,
                          cg::ImageRenderingMode::AlwaysTemplate);
    plusButton_->setAccessibilityLabel(std::string("addProjectButton"));
    plusButton_->addAction(ui::ControlEventTouchUpInside, self, &OrganizerToolsView::plusButtonUp);
    addSubview(plusButton_);
}

void OrganizerToolsView::createDivider(const ui::Rect& frame)
{
    const double size = ViewConstants::dividerSize();
    // The divider lies inside the strip's right edge: a toolbar width of 62 and a size of 0.5
    // would start it at 61.5.
    auto divider = ui::View::create({OrganizerConstants::toolbarWidth() - size, 0, size, frame.height()});
    divider->setBackgroundColor(ViewConstants::dividerColor());
    divider->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    addSubview(divider);
}

void OrganizerToolsView::addObservers()
{
    auto model = ns::ClassObject::named("Model");
    observers_.push_back(
        model->addObserver(kAppModePath, [this](const std::string&, ns::Object&) { appModeChanged(); }));
    observers_.push_back(
        model->addObserver(kScrollingPath, [this](const std::string&, ns::Object&) { projectsScrollingChanged(); }));
    observers_.push_back(
        model->addObserver(kTooltipFlagPath, [this](const std::string&, ns::Object&) { showToolTip(); }));
}

void OrganizerToolsView::settingsButtonUp()
{
    auto root = RootViewHost::current();
    if (!root)
        return;
    // One button both opens and closes the settings, going by the root view's own state.
    if (root->isSettingsOpen())
        root->closeSettingsAnimated(true);
    else
        root->openSettingsAnimated(true);
}

void OrganizerToolsView::plusButtonUp()
{
    auto root = RootViewHost::current();
    if (!root)
        return;
    // Open settings are closed first, so the new project is not made behind them. OrganizerView's
    // createProject in turn does nothing outside the Organizer mode.
    if (root->isSettingsOpen())
        root->closeSettingsAnimated(true);
    if (auto organizer = root->organizerViewDelegate())
        organizer->createProject();
}

void OrganizerToolsView::appModeChanged()
{
    const bool organizer = appMode() == AppMode::Organizer;
    voruzaSettingsButton_->setUserInteractionEnabled(organizer);
    plusButton_->setUserInteractionEnabled(organizer);
}

void OrganizerToolsView::projectsScrollingChanged()
{
    auto model = Model::instance();
    // A missing model counts as not scrolling, which leaves the button enabled.
    plusButton_->setUserInteractionEnabled(!(model && model->projectsScrolling()));
}

bool OrganizerToolsView::shouldShowToolTip() const
{
    auto account = TWKAccountModel::instance();
    auto model = Model::instance();
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    // A state is found just through a model, so once state has passed its test the model can be
    // used in the last condition.
    return account && account->authenticationState() == TWKAuthenticationState::SignedIn && state &&
           !state->hasSeenNewProjectTooltip() && !plusButton_->isHidden() && model->appMode() == AppMode::Organizer;
}

void OrganizerToolsView::showToolTip()
{
    if (!shouldShowToolTip())
        return;
    auto& loop = ns::RunLoop::main();
    // A new request replaces the waiting one and starts the delay again: calls at 0 and 200 ms
    // give one tooltip at 500 ms. The cancel finds the request by its name, so both calls must use
    // the same constant.
    loop.cancelPreviousPerformRequests(this, kShowToolTipMenu);
    loop.performSelector(ns::Selector::weak(std::static_pointer_cast<OrganizerToolsView>(shared_from_this()),
                                            kShowToolTipMenu, &OrganizerToolsView::showToolTipMenu),
                         kToolTipDelay);
}

void OrganizerToolsView::showToolTipMenu()
{
    // The mode, the sign-in or the flag may have changed during the delay, so the conditions are
    // tested again. A filled slot means that a tooltip is already up.
    if (toolTipSlot() || !shouldShowToolTip())
        return;
    const cg::AttributedString text =
        CoachingTooltip::text("$$$/OrganizerToolsView/AddProjectTitle=Add a Project",
                              "$$$/OrganizerToolsView/AddProjectBody=Tap here to create a new collection of pellocs. "
                              "We call them projects.",
                              "$$$/OrganizerToolsView/AddProjectOk=OK, got it.");
    auto menu = MYRPopupMenu::createWithDescriptors({{text, nullptr, CoachingTooltip::kWidth}},
                                                    ViewConstants::accentColor(), {20, 30});
    // The slot is filled before the menu is presented, so the closing block finds it set and
    // empties it afterwards.
    toolTipSlot() = menu;
    menu->presentMenu(plusButton_->frame(), std::static_pointer_cast<ui::View>(shared_from_this()),
                      ui::PopoverArrowDirectionLeft, true, [](MYRPopupMenu&) {
                          // The block captures nothing of the view, so it works even if the strip
                          // has gone by then. Emptying the slot lets a later tooltip appear;
                          // marking it as seen makes shouldShowToolTip refuse one.
                          toolTipSlot() = nullptr;
                          CoachingCommands::markNewProjectTooltipAsSeen();
                      });
}
