/*
 * Builds a fixed-size panel that shows either the host's built-in elements or the elements of a
 * current library, and lets the user switch between the two. loadView makes the views, asking the
 * host through a weak delegate for the element views, the texts and the accent colour. The library
 * side sits in a navigation controller, onto which changeLibrary pushes a list of libraries; the
 * pick comes back through currentLibraryChanged, which updates the panel and then tells the host.
 * While the panel is on screen it is registered with the library manager, whose callbacks refresh
 * the library name and any open list. A built-in-only panel has no navigation controller, mode
 * buttons or selection bar, so the methods test for those before using them.
 */
#include "imagepanel/libraries/MYRLibraryPanelViewController.h"

#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "imagepanel/MYRUIViewHelpers.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kWidth = 320;
constexpr double kHeight = 480;
constexpr double kBar = 44;
// Two bars of 44: the title in the upper one, the mode buttons in the lower one.
constexpr double kHeader = 88;
// The selection bar is 2 high, so 86 + 2 ends it exactly at the bottom of the header, 88.
constexpr double kSelectionY = 86;

} // namespace

std::shared_ptr<MYRLibraryPanelViewController>
MYRLibraryPanelViewController::createForElementType(std::string elementType, std::vector<std::string> contentTypes,
                                                    Elements elements, AddButton addButton,
                                                    std::weak_ptr<MYRLibraryPanelDelegate> delegate)
{
    // The mode flags must be set before the view loads, because loadView reads them once to decide
    // which views exist. The panel has to be owned by a shared_ptr, since later steps call
    // shared_from_this.
    auto panel = make<MYRLibraryPanelViewController>();
    panel->elementType_ = std::move(elementType);
    panel->contentTypes_ = std::move(contentTypes);
    panel->builtInOnly_ = elements == Elements::BuiltInOnly;
    panel->showAddButton_ = addButton == AddButton::Shown;
    panel->delegate_ = std::move(delegate);
    panel->setPreferredContentSize({kWidth, kHeight});
    return panel;
}

MYRLibraryPanelViewController::~MYRLibraryPanelViewController()
{
    // Covers a panel destroyed while still registered. The manager is given the plain pointer here
    // because shared_from_this no longer works during destruction.
    if (addedLibraryObserver_)
        if (auto manager = VoruzaLibraryManager::sharedInstance())
            manager->deregisterDelegate(this);
}

cg::Color MYRLibraryPanelViewController::titleBackgroundColor()
{
    return twk::UIColorWithHexGray(241, 1);
}

cg::Color MYRLibraryPanelViewController::titleTextColor()
{
    return twk::UIColorWithHexGray(51, 1);
}

cg::Color MYRLibraryPanelViewController::subtitleTextColor()
{
    return twk::UIColorWithHexGray(103, 1);
}

cg::Font MYRLibraryPanelViewController::largeFont()
{
    return MYRViewConstants::uiLightFontWithSize(20);
}

cg::Font MYRLibraryPanelViewController::smallFont()
{
    return MYRViewConstants::uiLightFontWithSize(14);
}

// Asks the host on every call and keeps nothing, so a changed colour shows up wherever it is next
// applied. The fallback without a host equals the default accent of the library list.
cg::Color MYRLibraryPanelViewController::accent()
{
    auto host = delegate();
    return host ? host->libraryAccentColor(*this) : cg::Color{0, 0.48, 1, 1};
}

void MYRLibraryPanelViewController::loadView()
{
    auto root = ui::View::create({0, 0, kWidth, kHeight});
    setView(root);
    auto title = ui::View::create({0, 0, kWidth, kHeader});
    title->setBackgroundColor(titleBackgroundColor());
    root->addSubview(title);

    auto host = delegate();
    // Without mode buttons the elements start right under the title bar and get 480 - 44 = 436 in
    // height; with them they start at 88 and get 392.
    const ui::Rect builtInFrame =
        builtInOnly_ ? ui::Rect{0, kBar, kWidth, kHeight - kBar} : ui::Rect{0, kHeader, kWidth, kHeight - kHeader};
    builtInElementsView_ = host ? host->viewForBuiltInElements(*this, builtInFrame) : nullptr;
    if (builtInElementsView_)
        root->addSubview(builtInElementsView_);

    auto self = std::static_pointer_cast<MYRLibraryPanelViewController>(shared_from_this());
    // The button handlers outlive this call and are stored in views that the panel owns. Capturing
    // the panel strongly there would form a cycle and keep it alive for good, so they lock a weak
    // pointer on each tap.
    std::weak_ptr<MYRLibraryPanelViewController> weak = self;
    if (!builtInOnly_) {
        auto container = createLibraryContainer();
        // This root is a view controller and hides the outer view of the same name, which is why
        // subviews are added through view() in this block.
        auto root = ui::ViewController::create();
        root->setView(container);
        navigation_ = ui::NavigationController::create(root);
        navigation_->setNavigationBarHidden(true);
        addChildViewController(navigation_);
        navigation_->view()->setFrame({0, kHeader, kWidth, kHeight - kHeader});
        view()->addSubview(navigation_->view());
        // Completes the containment begun by addChildViewController, and so comes after the
        // child's view has been put into the panel.
        navigation_->didMoveToParentViewController(this);

        // The 140-wide buttons at x 10 and 170 are centred on 80 and 240, the middles of the
        // panel's two halves. The button is captured as a raw pointer, since a shared one inside
        // its own handler would keep it alive.
        auto modeButton = [&](double x, const char* label) {
            auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            button->setFrame({x, kBar, 140, kBar});
            button->titleLabel()->setFont(smallFont());
            button->titleLabel()->setTextAlignment(cg::TextAlignment::Center);
            button->setTitleColor(subtitleTextColor(), ui::ControlStateNormal);
            button->setAccessibilityLabel(std::string(label));
            ui::Button* raw = button.get();
            button->addTarget(ns::Selector(this, "showElementViewForButton:",
                                           [weak, raw] {
                                               if (auto panel = weak.lock())
                                                   panel->showElementViewForButton(*raw);
                                           }),
                              ui::ControlEventTouchUpInside);
            view()->addSubview(button);
            return button;
        };
        builtInButton_ = modeButton(10, "BuiltInButton");
        builtInButton_->setTitle(host ? host->libraryBuiltInLabel(*this) : std::string(), ui::ControlStateNormal);
        libraryButton_ = modeButton(170, "LibraryButton");
        libraryButton_->titleLabel()->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
        view()->addSubview(MYRUIViewHelpers::createDivider({0, kHeader - 1, kWidth, MYRViewConstants::dividerSize()},
                                                           MYRViewConstants::dividerColor()));
        // The starting frame is only a placeholder; showBuiltInElements, at the end of loading,
        // fits the bar to the button title. The bar is created after both mode buttons, so
        // wherever it exists they do too.
        selectionIndicator_ = ui::View::create({0, kSelectionY, 160, 2});
        selectionIndicator_->setBackgroundColor(accent());
        view()->addSubview(selectionIndicator_);
    }

    auto titleLabel = ui::Label::create({0, 0, kWidth, kBar});
    titleLabel->setFont(largeFont());
    titleLabel->setTextColor(titleTextColor());
    titleLabel->setTextAlignment(cg::TextAlignment::Center);
    titleLabel->setText(host ? host->libraryElementNamePlural(*this) : std::string());
    view()->addSubview(titleLabel);

    // A built-in-only panel gets no add button, even if the creator asked for one.
    if (showAddButton_ && !builtInOnly_) {
        const cg::Image plus = MYRResources::templateImageNamed("libraryPanel_add.png");
        const ui::Size size = plus ? plus.size() : ui::Size{0, 0};
        // The right edge stays at x 306 whatever the image width, and the image is centred in the
        // title bar: a height of 20 gives y = floor((44 - 20) / 2) = 12. If the image cannot be
        // loaded, the size falls back to zero.
        addButton_ = MYRUIButtonHelpers::createButtonWithFrame(
            {306 - size.width, std::floor((kBar - size.height) / 2), size.width, size.height}, {60, 60},
            std::string("libraryPanel_add.png"), std::nullopt,
            ns::Selector(this, "addButtonHandler:",
                         [weak] {
                             if (auto panel = weak.lock())
                                 panel->addButtonHandler();
                         }),
            view(), MYRButtonImages::Tinted, MYRResources::getMYRBundleName());
    }
    view()->addSubview(MYRUIViewHelpers::createDivider({0, kBar, kWidth, MYRViewConstants::dividerSize()},
                                                       MYRViewConstants::dividerColor()));

    // Comes last because it hides, colours and measures views made above. A library set before
    // loading was only stored, so its name is put on the button now.
    showBuiltInElements();
    if (currentLibrary_)
        showLibraryName();
}

std::shared_ptr<ui::View> MYRLibraryPanelViewController::createLibraryContainer()
{
    // The container is 480 - 88 = 392 high: 348 for the elements and 44 for the button below them.
    // A change to kHeight, kHeader or kBar therefore needs the literal 348 adjusted as well.
    auto container = ui::View::create({0, 0, kWidth, kHeight - kHeader});
    auto host = delegate();
    libraryElementsView_ = host ? host->viewForLibraryElements(*this, {0, 0, kWidth, 348}) : nullptr;
    if (libraryElementsView_)
        container->addSubview(libraryElementsView_);
    changeLibraryButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    changeLibraryButton_->setFrame({0, 348, kWidth, kBar});
    changeLibraryButton_->setTitle(myr::LocalizeZString("$$$/Myrix/LibraryPanel/ChangeLibrary=Change Library"),
                                   ui::ControlStateNormal);
    changeLibraryButton_->titleLabel()->setFont(smallFont());
    changeLibraryButton_->titleLabel()->setTextAlignment(cg::TextAlignment::Center);
    changeLibraryButton_->setTitleColor(accent(), ui::ControlStateNormal);
    changeLibraryButton_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    changeLibraryButton_->setAccessibilityLabel(std::string("ChangeLibraryButton"));
    std::weak_ptr<MYRLibraryPanelViewController> weak =
        std::static_pointer_cast<MYRLibraryPanelViewController>(shared_from_this());
    changeLibraryButton_->addTarget(ns::Selector(this, "changeLibrary",
                                                 [weak] {
                                                     if (auto panel = weak.lock())
                                                         panel->changeLibrary();
                                                 }),
                                    ui::ControlEventTouchUpInside);
    container->addSubview(changeLibraryButton_);
    container->addSubview(MYRUIViewHelpers::createDivider({0, 348, kWidth, MYRViewConstants::dividerSize()},
                                                          MYRViewConstants::dividerColor()));
    return container;
}

void MYRLibraryPanelViewController::setCurrentLibrary(std::shared_ptr<VoruzaLibraryComposite> library)
{
    // Libraries are compared by pointer, so a different object for the same library counts as a
    // change. Null is accepted and clears the current library. The host is not told from here;
    // only a pick in the list reaches it, through currentLibraryChanged.
    if (library == currentLibrary_)
        return;
    currentLibrary_ = std::move(library);
    if (isViewLoaded())
        showLibraryName();
    if (auto list = openLibraryList())
        list->setCurrentLibrary(currentLibrary_);
}

void MYRLibraryPanelViewController::showLibraryName()
{
    if (!libraryButton_)
        return;
    libraryButton_->setTitle(currentLibrary_ ? currentLibrary_->name() : std::nullopt, ui::ControlStateNormal);
    // The bar is as wide as the title, so a new name has to be measured again, even if the
    // built-in side is showing.
    updateSelectionIndicatorWithAnimation(false);
}

void MYRLibraryPanelViewController::showBuiltInElements()
{
    showBuiltInElements_ = true;
    if (isViewLoaded()) {
        updateDelegateViews();
        updateSelectionIndicatorWithAnimation(false);
    }
}

void MYRLibraryPanelViewController::showLibraryElements()
{
    // There is no library side to show in this mode, and switching would hide the built-in
    // elements with nothing in their place.
    if (builtInOnly_)
        return;
    showBuiltInElements_ = false;
    if (isViewLoaded()) {
        updateDelegateViews();
        updateSelectionIndicatorWithAnimation(false);
    }
}

void MYRLibraryPanelViewController::updateDelegateViews()
{
    // The two sides are hidden rather than removed, so each view, and the navigation stack with
    // it, survives a switch.
    if (builtInElementsView_)
        builtInElementsView_->setHidden(!showBuiltInElements_);
    if (navigation_)
        navigation_->view()->setHidden(showBuiltInElements_);
    if (builtInButton_ && libraryButton_) {
        const cg::Color active = accent();
        builtInButton_->setTitleColor(showBuiltInElements_ ? active : subtitleTextColor(), ui::ControlStateNormal);
        libraryButton_->setTitleColor(showBuiltInElements_ ? subtitleTextColor() : active, ui::ControlStateNormal);
    }
}

void MYRLibraryPanelViewController::updateSelectionIndicatorWithAnimation(bool animated)
{
    if (!selectionIndicator_)
        return;
    // Both buttons can be used unchecked, because the test above has shown that the bar exists.
    const auto& button = showBuiltInElements_ ? builtInButton_ : libraryButton_;
    const std::string title = button->titleForState(ui::ControlStateNormal).value_or("");
    const double w = title.empty() ? 0 : twk::sizeForString(title, smallFont()).width;
    const ui::Rect b = button->frame();
    // Centres the bar under the title but keeps it within the button. For the button at x 10, 140
    // wide, a title of 50.4 gives x = 10 + 70 - 26 = 54 and width 51; a title of 200 would start
    // at -20, so x is held at 10 and the width at 140.
    const ui::Rect frame{std::max(b.minX(), b.minX() + b.width() / 2 - std::ceil(w / 2)), kSelectionY,
                         std::min(b.width(), std::ceil(w)), 2};
    auto bar = selectionIndicator_;
    ui::View::animateWithDuration(animated ? 0.3 : 0, [bar, frame] { bar->setFrame(frame); });
}

void MYRLibraryPanelViewController::showElementViewForButton(const ui::Button& sender)
{
    // The sender is told apart by address, and any button other than the built-in one means the
    // library side. A tap on the side already showing changes nothing.
    const bool builtIn = &sender == builtInButton_.get();
    if (builtIn == showBuiltInElements_)
        return;
    showBuiltInElements_ = builtIn;
    updateDelegateViews();
    updateSelectionIndicatorWithAnimation(true);
}

std::shared_ptr<MYRLibraryListView> MYRLibraryPanelViewController::openLibraryList() const
{
    // The bottom controller holds the library elements, so a list can be open only with at least
    // two on the stack. The cast then confirms that the top view really is a list; otherwise the
    // result is null, which callers take as no open list.
    if (!navigation_ || navigation_->viewControllers().size() < 2)
        return nullptr;
    auto top = navigation_->topViewController();
    return top && top->isViewLoaded() ? std::dynamic_pointer_cast<MYRLibraryListView>(top->view()) : nullptr;
}

void MYRLibraryPanelViewController::changeLibrary()
{
    if (!navigation_)
        return;
    auto host = delegate();
    // A new list is made for each visit and fully set up before it is pushed. Without a host the
    // description and element names stay empty. The list holds the panel only weakly, so the two
    // do not own each other.
    auto list = MYRLibraryListView::initWithFrame({0, 0, kWidth, kHeight - kHeader});
    if (host) {
        list->setLibraryDescription(host->libraryDescription(*this));
        list->setElementName(host->libraryElementName(*this));
        list->setElementNamePlural(host->libraryElementNamePlural(*this));
    }
    list->setElementType(elementType_);
    list->setContentTypes(contentTypes_);
    list->setAccentColor(accent());
    list->setCurrentLibrary(currentLibrary_);
    list->setLibraryListDelegate(std::static_pointer_cast<MYRLibraryPanelViewController>(shared_from_this()));
    auto holder = ui::ViewController::create();
    holder->setView(list);
    navigation_->pushViewController(holder, true);
}

void MYRLibraryPanelViewController::currentLibraryChanged(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    // The list closes on any pick, including none or the library already current; only a real
    // change goes further. The new library is stored before the host is called, so the host finds
    // it already in place.
    if (openLibraryList())
        navigation_->popViewControllerAnimated(true);
    if (!library || library == currentLibrary_)
        return;
    setCurrentLibrary(library);
    if (auto host = delegate())
        host->currentLibraryChanged(*this);
}

void MYRLibraryPanelViewController::addButtonHandler()
{
    if (auto host = delegate())
        host->addButtonTapped(*this);
}

void MYRLibraryPanelViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Registration is tied to visibility: it starts before the host hears of the appearance and
    // ends in viewDidDisappear.
    addLibraryObserver();
    if (auto host = delegate())
        host->libraryPanelWillAppear(*this, animated);
}

void MYRLibraryPanelViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    removeLibraryObserver();
    // Drops an open list without animation, as the panel is already off screen, so the next
    // appearance starts from the library elements.
    if (openLibraryList())
        navigation_->popViewControllerAnimated(false);
}

void MYRLibraryPanelViewController::addLibraryObserver()
{
    if (addedLibraryObserver_)
        return;
    // Without a manager the flag stays false, and the next appearance tries again. The flag also
    // keeps repeated appearances from registering twice.
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!manager)
        return;
    VoruzaLibraryDelegateStartupOptions options;
    options.setElementTypesFilter(std::vector<std::string>{elementType_});
    // The cast goes down to the panel first and then up to the delegate base, so the compiler can
    // find the right base within the object.
    manager->registerDelegate(std::static_pointer_cast<VoruzaLibraryDelegate>(
                                  std::static_pointer_cast<MYRLibraryPanelViewController>(shared_from_this())),
                              options);
    addedLibraryObserver_ = true;
}

void MYRLibraryPanelViewController::removeLibraryObserver()
{
    if (!addedLibraryObserver_)
        return;
    if (auto manager = VoruzaLibraryManager::sharedInstance())
        manager->deregisterDelegate(this);
    addedLibraryObserver_ = false;
}

std::shared_ptr<ns::OperationQueue> MYRLibraryPanelViewController::libraryQueue()
{
    // The library callbacks below change views, which must happen on the main thread.
    return ns::OperationQueue::mainQueue();
}

void MYRLibraryPanelViewController::reloadOpenList()
{
    if (auto list = openLibraryList())
        list->reloadData();
}

void MYRLibraryPanelViewController::libraryWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    // The update may have changed the name, so the button title and the bar under it are
    // refreshed, but only for the current library. An open list is reloaded in either case, since
    // it can show the updated library in a row of its own.
    if (library && library == currentLibrary_)
        showLibraryName();
    reloadOpenList();
}

void MYRLibraryPanelViewController::libraryWasAdded(const std::shared_ptr<VoruzaLibraryComposite>&)
{
    reloadOpenList();
}

void MYRLibraryPanelViewController::libraryWasDeleted(const std::string&)
{
    // The list reads all its libraries again, so there is no need to know which one went away.
    reloadOpenList();
}

void MYRLibraryPanelViewController::libraryWasUnshared(const std::string&, const std::string&)
{
    reloadOpenList();
}
