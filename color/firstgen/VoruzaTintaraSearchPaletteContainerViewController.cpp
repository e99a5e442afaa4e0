/*
 * Runs the search screen: a segmented control picks one of the pages of a hidden-bar tab
 * controller, and a single bar button leaves the screen. When the view has loaded, the client, the
 * user's themes and the completions are passed down to the pages. While the screen is visible, two
 * notifications drive the button's image and the spinner, with the view changes made on the main
 * queue. On the exit segue, the ticks of the list behind the selected segment are sorted and given
 * to that list's completion.
 */
#include "color/firstgen/VoruzaTintaraSearchPaletteContainerViewController.h"

#include "color/firstgen/VoruzaTintaraCommon.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteMyThemesMainViewController.h"
#include "color/firstgen/VoruzaTintaraViewConstants.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/containers/Storyboard.h"

namespace {

// The storyboard's layout: the segments along the top, the lists below them.
constexpr double kMargin = 10;
constexpr double kSegmentsTop = 9;
// Derived from the control's height, with the same 9 points below the segments as above them, so
// the lists move down if the control grows.
constexpr double kListsTop = kSegmentsTop + ui::SegmentedControl::kHeight + 9;
const cg::Color kSegmentsTint{0.17, 0.18, 0.2, 1};

// Bar buttons normally draw their image as a template in the tint colour; this rendering mode
// keeps the image's own colours.
cg::Image untinted(const cg::Image& image)
{
    return image.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal);
}

// A notification without user info counts as false, which means the check image for the button and
// a stop for the spinner.
bool boolIn(const ns::Notification& notification, const char* key)
{
    return notification.userInfo && notification.userInfo->objectForKey(key).boolValue();
}

} // namespace

// ---- Tab bar controller ----

std::shared_ptr<VoruzaTintaraSearchPaletteTabBarControllerViewController>
VoruzaTintaraSearchPaletteTabBarControllerViewController::create()
{
    auto tabs = make<VoruzaTintaraSearchPaletteTabBarControllerViewController>();
    // The controller is its own delegate. It has to be set after make(), when a shared pointer to
    // the object exists.
    tabs->setDelegate(tabs);
    return tabs;
}

void VoruzaTintaraSearchPaletteTabBarControllerViewController::viewDidLoad()
{
    // The bar is hidden because the search screen's segments do the switching.
    tabBar()->setHidden(true);
    // Must agree with the segment the search screen selects in its own viewDidLoad(), or the first
    // page shown would not match the highlighted segment.
    setSelectedIndex(1);
    view()->setNeedsLayout();
}

// ---- Search screen ----

std::shared_ptr<VoruzaTintaraSearchPaletteContainerViewController>
VoruzaTintaraSearchPaletteContainerViewController::create()
{
    return make<VoruzaTintaraSearchPaletteContainerViewController>();
}

VoruzaTintaraSearchPaletteContainerViewController::~VoruzaTintaraSearchPaletteContainerViewController()
{
    // The centre knows this object by its address, so the registrations must be gone before it is
    // destroyed, even if viewWillDisappear() never ran.
    stopObserving();
}

// Expects the tab controller to be the first child. With no children, or a first child of another
// type, the result is null, and the callers here then do nothing further with the pages.
std::shared_ptr<VoruzaTintaraSearchPaletteTabBarControllerViewController>
VoruzaTintaraSearchPaletteContainerViewController::tabBarController() const
{
    const auto& children = childViewControllers();
    return children.empty()
               ? nullptr
               : std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteTabBarControllerViewController>(children.front());
}

void VoruzaTintaraSearchPaletteContainerViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    const ui::Rect b = root->bounds();

    // Creates the three segments that viewDidLoad() titles. Their order is the order of the tab
    // controller's pages, since the selected index is used for both.
    auto segments = ui::SegmentedControl::create(
        {"", "", ""}, {kMargin, kSegmentsTop, b.size.width - 2 * kMargin, ui::SegmentedControl::kHeight});
    segments->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    segments->setTintColor(kSegmentsTint);
    // The control and the bar button keep their actions, and this controller keeps both of them; a
    // strong pointer in the actions would close a cycle and the screen would never be freed.
    std::weak_ptr<VoruzaTintaraSearchPaletteContainerViewController> weak =
        std::static_pointer_cast<VoruzaTintaraSearchPaletteContainerViewController>(shared_from_this());
    segments->addTarget(ns::Selector(this, "segmentedControlButtonPressed:",
                                     [weak] {
                                         if (auto self = weak.lock())
                                             self->segmentedControlButtonPressed();
                                     }),
                        ui::ControlEventValueChanged);
    root->addSubview(segments);
    segments_ = segments;

    // Takes what is left below the segments, and stops at zero on a screen shorter than that top
    // edge.
    auto container = ui::View::create({0, kListsTop, b.size.width, std::max(0.0, b.size.height - kListsTop)});
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(container);
    container_ = container;

    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({b.size.width / 2, kListsTop + 60});
    spinner->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    // Added after the container, so the spinner is drawn over the lists.
    root->addSubview(spinner);
    spinner_ = spinner;

    // The action is the same whichever image the button shows: it starts the exit segue, and
    // prepareForSegue() collects the ticks. The image only tells the user what leaving will do.
    barButtonItem_ = ui::BarButtonItem::createWithImage(
        VoruzaTintaraCommon::getImageFromTintaraResource("VoruzaTintaraButtonXLight"), ui::BarButtonItemStyle::Plain,
        ns::Selector(this, "barButtonItem", [weak] {
            if (auto self = weak.lock())
                self->performSegueWithIdentifier(tintara::kExitToPaletteSegue, self->barButtonItem_);
        }));
    navigationItem()->setRightBarButtonItem(barButtonItem_);
    setView(root);
}

void VoruzaTintaraSearchPaletteContainerViewController::viewDidLoad()
{
    navigationItem()->setHidesBackButton(true);
    setTitle(tintara::localizedString("IDS_CAPTION_SEARCH_NAVIGATIONBAR_TEXT_TAP_TO_ADD"));
    if (auto segments = segmentedControlMainChoices()) {
        for (std::size_t i = 0; i < 3; ++i)
            segments->setTitle(
                tintara::localizedString("IDS_CAPTION_SEARCH_SEGEMENTCONTROL_" + std::to_string(i) + "_TEXT"), i);
        // The same index as the tab controller's first page; setting it here does not rely on the
        // control's action to switch pages.
        segments->setSelectedSegmentIndex(1);
        cg::TextAttributes bold;
        bold.font = VoruzaTintaraViewConstants::uiBoldFontWithSize(14);
        segments->setTitleTextAttributes(bold, ui::ControlStateNormal);
        segments->setTitleTextAttributes(bold, ui::ControlStateHighlighted);
    }
    // Relies on loadView() having made the item, which is used without a test.
    barButtonItem_->setImage(untinted(barButtonItem_->image()));

    auto tabs = tabBarController();
    if (!tabs)
        return;
    // Pages are recognised by type, so their order does not matter in this loop, though it does in
    // prepareForSegue(). The values are handed over once, so they must be set on this screen
    // before its view loads.
    for (const auto& child : tabs->viewControllers()) {
        if (auto* all = dynamic_cast<VoruzaTintaraSearchPaletteAllTableViewController*>(child.get())) {
            all->setTintaraClient(tintaraClient_);
            all->setTintaraRandomThemesCompletion(random_);
        } else if (auto* popular = dynamic_cast<VoruzaTintaraSearchPalettePopularTableViewController*>(child.get())) {
            popular->setTintaraClient(tintaraClient_);
            popular->setTintaraPopularThemesCompletion(popular_);
        } else if (auto* page = dynamic_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController*>(child.get())) {
            // This page is not itself a list but holds one, so it gets the user's themes and the
            // sign-in and sign-up completions as well as the client.
            page->setTintaraClient(tintaraClient_);
            page->setMyTintaraThemes(myTintaraThemes_);
            page->setTintaraMyThemesCompletion(mine_);
            page->setTintaraCirraneSignInCompletion(signIn_);
            page->setTintaraCirraneSignUpCompletion(signUp_);
        }
    }
}

void VoruzaTintaraSearchPaletteContainerViewController::viewWillAppear(bool)
{
    auto& centre = ns::NotificationCenter::defaultCenter();
    // Clears any earlier registration, so two appearances without a disappearance between them do
    // not leave each notification handled twice.
    stopObserving();
    std::weak_ptr<VoruzaTintaraSearchPaletteContainerViewController> weak =
        std::static_pointer_cast<VoruzaTintaraSearchPaletteContainerViewController>(shared_from_this());
    centre.addObserver(this, kSearchTintaraPaletteSelectedButtonNotification, nullptr,
                       [weak](const ns::Notification& n) {
                           if (auto self = weak.lock())
                               self->buttonSelectedByNotification(n);
                       });
    centre.addObserver(this, kSearchTintaraPaletteSelectedActivityIndicatorNotification, nullptr,
                       [weak](const ns::Notification& n) {
                           if (auto self = weak.lock())
                               self->activityIndicatorByNotification(n);
                       });
    observing_ = true;
    // Posted after both observers are in place, since an earlier post would be missed. The screen
    // thus starts each appearance with the X shown and the spinner stopped, whatever the last
    // visit left.
    centre.postNotificationName(kSearchTintaraPaletteSelectedButtonNotification, this,
                                ns::Dictionary::create({{kDoShowClosedX, ns::Value(true)}}));
    centre.postNotificationName(kSearchTintaraPaletteSelectedActivityIndicatorNotification, this,
                                ns::Dictionary::create({{kDoStartSpinner, ns::Value(false)}}));
    if (auto* navigation = navigationController())
        navigation->navigationBar()->setBounds({0, 0, 330, 47});
    barButtonItem_->setImage(untinted(barButtonItem_->image()));
    // Loaded after the post above, yet in time: the handler sets the button's image from a block
    // queued on the main queue, which runs once this method has returned. Setting the image
    // directly in the handler would use an image not yet loaded on the first appearance.
    imageCheck_ = untinted(VoruzaTintaraCommon::getImageFromTintaraResource("VoruzaTintaraButtonCheckLight"));
    imageClose_ = untinted(VoruzaTintaraCommon::getImageFromTintaraResource("VoruzaTintaraButtonXLight"));
}

void VoruzaTintaraSearchPaletteContainerViewController::viewWillDisappear(bool)
{
    stopObserving();
}

void VoruzaTintaraSearchPaletteContainerViewController::stopObserving()
{
    // Makes a repeated call harmless, as this runs on appearing, on disappearing and from the
    // destructor.
    if (!observing_)
        return;
    ns::NotificationCenter::defaultCenter().removeObserver(this, kSearchTintaraPaletteSelectedButtonNotification);
    ns::NotificationCenter::defaultCenter().removeObserver(this,
                                                           kSearchTintaraPaletteSelectedActivityIndicatorNotification);
    observing_ = false;
}

void VoruzaTintaraSearchPaletteContainerViewController::buttonSelectedByNotification(const ns::Notification& n)
{
    // The flag is kept in the object and read when the block runs, so if true and then false
    // arrive before the queue gets to them, both blocks show the check image.
    doShowButtonClosedX_ = boolIn(n, kDoShowClosedX);
    std::weak_ptr<VoruzaTintaraSearchPaletteContainerViewController> weak =
        std::static_pointer_cast<VoruzaTintaraSearchPaletteContainerViewController>(shared_from_this());
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto item = self->navigationItem()->rightBarButtonItem())
            item->setImage(self->doShowButtonClosedX_ ? self->imageClose_ : self->imageCheck_);
    });
}

void VoruzaTintaraSearchPaletteContainerViewController::activityIndicatorByNotification(const ns::Notification& n)
{
    // Captured by value, unlike the button's flag: each block applies its own request, in the
    // order posted, so a start followed by a stop ends stopped.
    const bool start = boolIn(n, kDoStartSpinner);
    std::weak_ptr<ui::ActivityIndicatorView> weakSpinner = spinner_;
    ns::dispatch::async(ns::dispatch::mainQueue(), [weakSpinner, start] {
        if (auto spinner = weakSpinner.lock()) {
            if (start)
                spinner->startAnimating();
            else
                spinner->stopAnimating();
        }
    });
}

void VoruzaTintaraSearchPaletteContainerViewController::segmentedControlButtonPressed()
{
    auto segments = segmentedControlMainChoices();
    auto tabs = tabBarController();
    // A control with no selection reports a negative index, which the cast would turn into a huge
    // page number.
    if (segments && tabs && segments->selectedSegmentIndex() >= 0)
        tabs->setSelectedIndex(static_cast<std::size_t>(segments->selectedSegmentIndex()));
}

void VoruzaTintaraSearchPaletteContainerViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    // Other segues pass through untouched; only leaving for the palette hands over the ticks.
    if (segue.identifier() != tintara::kExitToPaletteSegue)
        return;
    auto segments = segmentedControlMainChoices();
    auto tabs = tabBarController();
    if (!segments || !tabs)
        return;
    const long index = segments->selectedSegmentIndex();
    // Rejects a missing selection and an index beyond the pages, so with two pages an index of 2
    // ends here instead of reading past the end.
    if (index < 0 || static_cast<std::size_t>(index) >= tabs->viewControllers().size())
        return;
    auto* page = tabs->viewControllers()[static_cast<std::size_t>(index)].get();
    VoruzaTintaraSearchPaletteBaseTableViewController* list = nullptr;
    // The third page wraps its list, so the list is fetched from it; the first two pages are lists
    // themselves. Moving the pages means changing this index too.
    if (index == 2) {
        if (auto* mine = dynamic_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController*>(page))
            list = mine->myThemesList().get();
    } else {
        list = dynamic_cast<VoruzaTintaraSearchPaletteBaseTableViewController*>(page);
    }
    if (!list)
        return;
    auto chosen = VoruzaTintaraCommon::sortDictionaryOfTintaraThemesInOrder(list->selectingTintaraThemes());
    // Stored before the completion runs, so code called from there already finds the final choice
    // on the list.
    list->setSelectedTintaraThemes(chosen);
    // An unset completion is skipped. A set one is called even when nothing is ticked, so it has
    // to cope with an empty choice.
    if (const auto& completion = list->themesCompletion())
        completion(chosen);
}
