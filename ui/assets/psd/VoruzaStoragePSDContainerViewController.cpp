/*
 * Runs the panel where a user picks layers of a PSD, and turns the picks into one posted result.
 * Loading the view queues the pull of the minimal composite on a serial queue; notifications then
 * add or cancel one pull per picked layer. A send request waits behind the queued operations, then
 * builds its record on the main thread from composite_ and pulls_. The spinner doubles as the flag
 * for a send under way, during which picks are neither pulled nor cancelled. If the minimal
 * composite fails, all work is cancelled and the panel is dismissed.
 */
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/preview/VoruzaSelectionPSD.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds, shared by the fade in and the fade out of the instructions overlay.
constexpr double kOverlayFade = 0.2;

// Works as a stack of the requests whose post() is still running, the innermost last. It holds
// bare pointers to objects that belong to the callers of post(), so an entry is good only for the
// length of that call. post() and of() share it without a lock, so both belong on one thread.
std::vector<const VoruzaStoragePSDSendRequest*>& postedRequests()
{
    static std::vector<const VoruzaStoragePSDSendRequest*> posted;
    return posted;
}

// The asset browser's table holds the clear, open and OK texts; the file browser's the rest.
std::string assetBrowserText(const std::string& key)
{
    // Without the bundle the caller gets an empty text instead of a null dereference.
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

std::string fileBrowserText(const std::string& key)
{
    auto bundle = VoruzaUXFileBrowser::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

// Falls back to the system font of the same size when the named font is not available, so callers
// need no check.
cg::Font font(const char* name, double size)
{
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

// pulls_ is keyed by this number, so each lookup has to go through here. Ids that differ must also
// differ as doubles, which whole numbers do up to 2 to the power of 53.
double layerKey(const ns::Value& layerId)
{
    return layerId.doubleValue();
}

// Gives a null value when the notification has no userInfo or no "layerId" in it. Both layer
// handlers test for null before they use the id as a key.
ns::Value layerIdOf(const ns::Notification& notification)
{
    return notification.userInfo && notification.userInfo->containsKey("layerId")
               ? notification.userInfo->objectForKey("layerId")
               : ns::Value();
}

bool isPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

} // namespace

// Puts this request on the stack for the time its observers run, so that of() can tell a real
// request from some other sender's object. An observer may post another request meanwhile: that
// one is pushed and popped on top, and this entry is last again when the inner call returns.
void VoruzaStoragePSDSendRequest::post() const
{
    auto& posted = postedRequests();
    posted.push_back(this);
    // Popped however the observers end: a throwing one must not leave a dangling entry behind.
    struct Pop {
        std::vector<const VoruzaStoragePSDSendRequest*>& posted;
        ~Pop() { posted.pop_back(); }
    } pop{posted};
    // of() knows the request only until this call returns. An observer that needs it later has to
    // copy it, as sendPSDLayersNotificationHandler() does.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaStorageSendPSDLayersNotification, this);
}

// Compares the notification's object by address only and never reads through it, so an object of
// another type under the same notification name is harmless: it is not on the stack and gives
// null. The pointer returned is valid until the matching post() ends.
const VoruzaStoragePSDSendRequest* VoruzaStoragePSDSendRequest::of(const ns::Notification& notification)
{
    const auto& posted = postedRequests();
    const auto found = std::find(posted.begin(), posted.end(), notification.object);
    return found == posted.end() ? nullptr : *found;
}

std::shared_ptr<VoruzaStoragePSDContainerViewController> VoruzaStoragePSDContainerViewController::create()
{
    return make<VoruzaStoragePSDContainerViewController>();
}

// Needs an object already owned by a shared_ptr, as create() returns it. In a constructor or the
// destructor shared_from_this() throws std::bad_weak_ptr, which is why the destructor works on the
// members directly.
std::shared_ptr<VoruzaStoragePSDContainerViewController> VoruzaStoragePSDContainerViewController::self()
{
    return std::static_pointer_cast<VoruzaStoragePSDContainerViewController>(shared_from_this());
}

VoruzaStoragePSDContainerViewController::~VoruzaStoragePSDContainerViewController()
{
    // The observers go first, so that no notification starts new work while the rest is taken
    // down. A send still in the queue needs no cancel here: it holds only a weak pointer and does
    // nothing once this object is gone.
    lifetimeObservers_.clear();
    appearanceObservers_.clear();
    if (mincompositeOp_ && !mincompositeOp_->isFinished())
        mincompositeOp_->cancel();
    for (auto& [id, pull] : pulls_)
        pull->cancel();
    // Closed without a result, the pulled composite is of no use to anyone.
    if (!resultPosted_ && !manifestFolder_.empty())
        ns::FileManager::defaultManager()->removeItemOrLog(manifestFolder_);
}

// Like the asset and the preview, the value is stored and also passed to a list that is already
// there. A list that comes later gets the stored values in embedCollectionViewController(), so the
// two calls may come in either order.
void VoruzaStoragePSDContainerViewController::setMainViewController(
    std::weak_ptr<VoruzaStoragePSDMainViewController> main)
{
    main_ = std::move(main);
    if (auto list = collection_.lock())
        list->setMainViewController(main_);
}

// Belongs before the view loads: viewDidLoad() gives asset_ to the minimal composite operation and
// takes the bar's title from it, and a later call here changes neither. Only a weak pointer is
// kept, so each use has to lock it and cope with null.
void VoruzaStoragePSDContainerViewController::setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> asset)
{
    asset_ = std::move(asset);
    if (auto list = collection_.lock())
        list->setCurrentAsset(asset_);
}

void VoruzaStoragePSDContainerViewController::setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview)
{
    preview_ = std::move(preview);
    if (auto list = collection_.lock())
        list->setPsdPreview(preview_);
}

// Called again after each pull, with the composite that pull hands over. The folder is taken from
// the first composite that has a path and then kept, so the destructor knows what to remove even
// if a later composite has none.
void VoruzaStoragePSDContainerViewController::setPsdComposite(std::shared_ptr<VoruzaPSDComposite> composite)
{
    composite_ = std::move(composite);
    if (composite_ && manifestFolder_.empty())
        if (auto path = composite_->dcxComposite() ? composite_->dcxComposite()->path() : std::nullopt)
            manifestFolder_ = *path;
}

// Lays everything out for a root of 320 by 568 and leaves other sizes to the autoresizing masks.
// The open button, for instance, starts at 320 - 190 = 130 and is 180 wide, which leaves 10 points
// at the right edge; its flexible left margin keeps that gap when the root grows.
void VoruzaStoragePSDContainerViewController::loadView()
{
    auto root = ui::View::create({0, 0, 320, 568});
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    const double width = root->bounds().width(), height = root->bounds().height();

    containerView_ = ui::View::create({0, 0, width, height});
    containerView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(containerView_);

    selectionToolbar_ = ui::View::create({0, height - kSelectionToolbarHeight, width, kSelectionToolbarHeight});
    selectionToolbar_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // The flexible top margin keeps the toolbar at the bottom edge when the root changes height,
    // as it does on a pad in viewDidLoad().
    selectionToolbar_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    selectionToolbar_->setHidden(true);
    separator_ = ui::View::create({0, 0, width, 1});
    separator_->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#DBDDE3", 1));
    separator_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    selectionToolbar_->addSubview(separator_);
    clearButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    clearButton_->setFrame({10, 7, 90, 30});
    clearButton_->setTitleColor(VoruzaCommonColorWithHexString::colorWithHexString("#2098F5", 1),
                                ui::ControlStateNormal);
    selectionToolbar_->addSubview(clearButton_);
    openButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    openButton_->setFrame({width - 190, 7, 180, 30});
    openButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    openButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    openButton_->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#2098F5", 1));
    selectionToolbar_->addSubview(openButton_);
    root->addSubview(selectionToolbar_);

    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner_->setCenter({width / 2, height / 2});
    spinner_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                  ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    root->addSubview(spinner_);

    instructionsView_ = ui::View::create({0, 0, width, height});
    instructionsView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    instructionsView_->setHidden(true);
    instructionsBackground_ = ui::ImageView::create();
    instructionsBackground_->setFrame({0, 0, width, height});
    instructionsBackground_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                                 ui::ViewAutoresizingFlexibleHeight);
    instructionsView_->addSubview(instructionsBackground_);
    selectLayersLabel_ = ui::Label::create({20, height / 2 - 120, width - 40, 40});
    selectLayersLabel_->setTextColor(ui::Color{1, 1, 1, 1});
    selectLayersLabel_->setTextAlignment(cg::TextAlignment::Center);
    selectLayersLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                                            ui::ViewAutoresizingFlexibleBottomMargin);
    instructionsView_->addSubview(selectLayersLabel_);
    instructionsLabel_ = ui::Label::create({20, height / 2 - 70, width - 40, 60});
    instructionsLabel_->setNumberOfLines(0);
    instructionsLabel_->setTextAlignment(cg::TextAlignment::Center);
    instructionsLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                                            ui::ViewAutoresizingFlexibleBottomMargin);
    instructionsView_->addSubview(instructionsLabel_);
    okButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    okButton_->setFrame({width / 2 - 100, height / 2 + 10, 200, 36});
    okButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    okButton_->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#2098F5", 1));
    okButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                   ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    instructionsView_->addSubview(okButton_);
    neverButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    neverButton_->setFrame({width / 2 - 100, height / 2 + 56, 200, 30});
    neverButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                      ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    instructionsView_->addSubview(neverButton_);
    // Index 0 puts the overlay behind the list, where it stays until showInstructionsOverlay()
    // brings it forward. hideInstructionsOverlay() sends it back to the same place.
    root->insertSubview(instructionsView_, 0);
    setView(root);
}

// Starts the work and the wiring that need the views from loadView(). The queue and the minimal
// composite operation come before the observers at the end, because the handlers use both without
// a null check.
void VoruzaStoragePSDContainerViewController::viewDidLoad()
{
    opQueue_ = ns::OperationQueue::create();
    // One at a time: every pull writes the one composite, and the assembly must see each finished.
    opQueue_->setMaxConcurrentOperationCount(1);
    opQueue_->setName("VoruzaStoragePSDContainer");
    mincompositeOp_ = VoruzaStoragePSDPullMinimalCompositeOperation::initWithPSDFile(
        asset_, std::weak_ptr<VoruzaStoragePSDCompositeOperationDelegate>(self()));
    opQueue_->addOperation(mincompositeOp_);

    const double scale = ui::Screen::mainScreen()->scale();
    const ui::Rect line = separator_->frame();
    // 1 / scale points is one physical pixel: 0.5 at scale 2, a third of a point at scale 3.
    // loadView() drew the line a full point high.
    separator_->setFrame({line.minX(), line.minY(), line.width(), 1 / scale});

    openButton_->titleLabel()->setFont(font("VoruzaClean-Regular", 14));
    // The images are optional. Without them the button keeps the plain blue background that
    // loadView() gave it.
    if (auto image = VoruzaUXAssetBrowserImpl::imageNamed("button-multi-select-open-image"))
        openButton_->setImage(*image, ui::ControlStateNormal);
    if (auto image = VoruzaUXAssetBrowserImpl::imageNamed("button-multi-select-open"))
        openButton_->setBackgroundImage(*image, ui::ControlStateNormal);
    clearButton_->titleLabel()->setFont(font("VoruzaClean-Regular", 14));
    clearButton_->setTitle(assetBrowserText("IDS_CAPTION_CLEAR"), ui::ControlStateNormal);
    selectLayersLabel_->setFont(font("VoruzaClean-Regular", 30));
    selectLayersLabel_->setText(fileBrowserText("IDS_CAPTION_SELECT_LAYERS"));
    selectLayersLabel_->setAccessibilityLabel(selectLayersLabel_->text());
    instructionsLabel_->setFont(font("VoruzaClean-Light", 20));
    instructionsLabel_->setTextColor(ui::Color{213 / 255.0, 217 / 255.0, 221 / 255.0, 1});
    instructionsLabel_->setText(fileBrowserText("IDS_CAPTION_CIRCLE_AREA"));
    instructionsLabel_->setAccessibilityLabel(instructionsLabel_->text());
    okButton_->titleLabel()->setFont(font("VoruzaClean-Regular", 14));
    okButton_->setTitle(fileBrowserText("IDS_CAPTION_OK_GOT_IT"), ui::ControlStateNormal);
    okButton_->setAccessibilityLabel(fileBrowserText("IDS_CAPTION_OK_GOT_IT"));
    neverButton_->titleLabel()->setFont(font("VoruzaClean-Regular", 14));
    neverButton_->setTitleColor(ui::Color{132 / 255.0, 143 / 255.0, 149 / 255.0, 1}, ui::ControlStateNormal);
    neverButton_->setTitle(fileBrowserText("IDS_CAPTION_NEVER_SHOW_AGAIN"), ui::ControlStateNormal);
    neverButton_->setAccessibilityLabel(fileBrowserText("IDS_CAPTION_NEVER_SHOW_AGAIN"));
    view()->setAccessibilityLabel(fileBrowserText("IDS_CAPTION_SELECT_LAYERS"));

    auto me = self();
    openButton_->addAction(ui::ControlEventTouchUpInside, me,
                           &VoruzaStoragePSDContainerViewController::openButtonTouchUpInside);
    clearButton_->addAction(ui::ControlEventTouchUpInside, me,
                            &VoruzaStoragePSDContainerViewController::clearButtonTouchUpInside);
    okButton_->addAction(ui::ControlEventTouchUpInside, me,
                         &VoruzaStoragePSDContainerViewController::okButtonTouchUpInside);
    neverButton_->addAction(ui::ControlEventTouchUpInside, me,
                            &VoruzaStoragePSDContainerViewController::neverButtonTouchUpInside);

    // Only a pad gets the fixed panel size and a bar of its own. The root is resized first, so the
    // masks have already stretched the list and moved the toolbar when the list's frame is read
    // further down.
    if (isPad()) {
        const ui::Rect frame = view()->frame();
        view()->setFrame({frame.minX(), frame.minY(), kPanelWidth, kPanelHeight});
        auto bar = std::dynamic_pointer_cast<VoruzaCommonToolBarViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonToolBarViewControllerIdentifier));
        if (bar) {
            addChildViewController(bar);
            bar->view()->setFrame({0, 0, kPanelWidth, kToolbarHeight});
            view()->addSubview(bar->view());
            bar->didMoveToParentViewController(this);
            bar->setNavBarLevel(1);
            if (auto file = asset_.lock())
                bar->setTitle(file->name());
            // The bar is a child of this controller and keeps the handlers. A strong pointer in
            // them would form a cycle, and the destructor, which cancels the pulls and removes the
            // folder, would never run.
            std::weak_ptr<VoruzaStoragePSDContainerViewController> weak = me;
            auto dismiss = [weak](ui::Button&) {
                if (auto container = weak.lock())
                    if (auto main = container->mainViewController())
                        main->dismissPSD();
            };
            bar->setLeftButtonPressHandler(dismiss);
            bar->setRightButtonPressHandler(dismiss);
            auto hairline = ui::View::create({0, kToolbarHeight - 1, kPanelWidth, 1 / scale});
            hairline->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#45484A", 1));
            if (auto mainView = bar->mainView())
                mainView->addSubview(hairline);
            navBar_ = bar;
            // The list and its toolbar start under the bar.
            const ui::Rect list = containerView_->frame();
            // The top moves down by the bar's height and the height shrinks by the same amount, so
            // the lower edge stays at kPanelHeight. The later layout methods keep this top and
            // change only the height.
            containerView_->setFrame({list.minX(), kToolbarHeight, list.width(), kPanelHeight - kToolbarHeight});
        }
    }

    std::weak_ptr<VoruzaStoragePSDContainerViewController> weak = me;
    auto& center = ns::NotificationCenter::defaultCenter();
    // From now on, also while the explorer is pushed above this screen.
    lifetimeObservers_.push_back(
        center.addObserver(VoruzaStorageSendPSDLayersNotification, nullptr, [weak](const ns::Notification& n) {
            if (auto c = weak.lock())
                c->sendPSDLayersNotificationHandler(n);
        }));
    lifetimeObservers_.push_back(center.addObserver(VoruzaStoragePullComponentsForLayersNotification, nullptr,
                                                    [weak](const ns::Notification& n) {
                                                        if (auto c = weak.lock())
                                                            c->pullComponentsForLayersNotificationHandler(n);
                                                    }));
    lifetimeObservers_.push_back(center.addObserver(VoruzaStorageCancelPullComponentsForLayersNotification, nullptr,
                                                    [weak](const ns::Notification& n) {
                                                        if (auto c = weak.lock())
                                                            c->cancelPullComponentsForLayersNotificationHandler(n);
                                                    }));
    // The copy matters: embedCollectionViewController() takes its argument by reference and resets
    // pendingChild_ before it is done with the child. Passing pendingChild_ itself would leave it
    // with a null pointer halfway through.
    if (auto child = pendingChild_)
        embedCollectionViewController(child);
}

// The child has to be a view controller that also implements the list's delegate interface;
// anything else is ignored. It may be called before the view exists: the child then gets its data
// at once but waits in pendingChild_, and viewDidLoad() calls again to put its view in place.
void VoruzaStoragePSDContainerViewController::embedCollectionViewController(
    const std::shared_ptr<ui::ViewController>& child)
{
    auto list = std::dynamic_pointer_cast<VoruzaStoragePSDContainerChildViewControllerDelegate>(child);
    if (!child || !list)
        return;
    // collection_ is weak, so it does not keep the list alive. Until the view is loaded
    // pendingChild_ does that, afterwards the child controller relation.
    collection_ = list;
    list->setCurrentAsset(asset_);
    list->setPsdPreview(preview_);
    list->setMainViewController(main_);
    if (!isViewLoaded()) {
        pendingChild_ = child;
        return;
    }
    pendingChild_ = nullptr;
    addChildViewController(child);
    auto childView = child->view();
    childView->setFrame(containerView_->bounds());
    childView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    containerView_->addSubview(childView);
    child->didMoveToParentViewController(this);
}

// Sets up the observers that matter only while the panel is on screen; viewDidDisappear() drops
// them again. The send, pull and cancel observers are not among them, since they have to work
// while another screen covers this one.
void VoruzaStoragePSDContainerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    std::weak_ptr<VoruzaStoragePSDContainerViewController> weak = self();
    auto& center = ns::NotificationCenter::defaultCenter();
    // Guards against a second appearance with no disappearance between, which would otherwise
    // register each handler twice.
    appearanceObservers_.clear();
    appearanceObservers_.push_back(center.addObserver(VoruzaStorageSelectedPSDLayerImageCountChangeNotification,
                                                      nullptr, [weak](const ns::Notification&) {
                                                          if (auto c = weak.lock())
                                                              c->selectedPSDLayerCountChangedNotificationHandler();
                                                      }));
    appearanceObservers_.push_back(
        center.addObserver(ui::KeyboardDidShowNotification, nullptr, [weak](const ns::Notification& n) {
            if (auto c = weak.lock())
                c->keyboardDidShow(n);
        }));
    appearanceObservers_.push_back(
        center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const ns::Notification& n) {
            if (auto c = weak.lock())
                c->keyboardWillHide(n);
        }));
    appearanceObservers_.push_back(center.addObserver(VoruzaStoragePSDExtractionWillDisplayMainControllerNotification,
                                                      nullptr, [weak](const ns::Notification&) {
                                                          if (auto c = weak.lock())
                                                              c->showInstructionsOverlay();
                                                      }));
    // The selection may have changed while nobody was listening, so the toolbar and the list are
    // brought up to date once by hand.
    selectedPSDLayerCountChangedNotificationHandler();
}

void VoruzaStoragePSDContainerViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    appearanceObservers_.clear();
}

// Up to one pick gives the plain open text, 2 to 99 the text with the number, and 100 or more the
// fixed "99+" form. So 42 picks show 42, while 100 and 250 look the same, which keeps the title
// short enough for the button.
std::string VoruzaStoragePSDContainerViewController::openSelectionTitle(std::size_t count)
{
    const std::string open = assetBrowserText("IDS_CAPTION_OPEN_SELECTION");
    if (count <= 1)
        return open;
    if (count < 100)
        return ns::formatLocalized(assetBrowserText("IDS_CAPTION_OPEN_SELECTION_NUMBER"), "%@ %li Files",
                                   {open, long(count)});
    return ns::formatLocalized(assetBrowserText("IDS_CAPTION_OPEN_SELECTION_HUNDRED"), "%@ 99+ Files", {open});
}

// Fits the list between its own top and a lower line, which is the keyboard's top edge when that
// is up and the bottom of the view when not. With the line at 568, the list's top at 0 and a bar
// 44 high, the list gets 524 points while something is selected and 568 when nothing is.
void VoruzaStoragePSDContainerViewController::layoutForSelection()
{
    const std::size_t count = VoruzaStoragePSDLayerImageSelectionState::count();
    const double line = keyboardVisible_ ? keyboardEndFrame_.minY() : view()->bounds().height();
    const ui::Rect list = containerView_->frame();
    const ui::Rect bar = selectionToolbar_->frame();
    if (count > 0) {
        selectionToolbar_->setHidden(false);
        containerView_->setFrame({list.minX(), list.minY(), list.width(), line - list.minY() - bar.height()});
        // Moved only for the keyboard. Without it the bar already sits at the bottom, where
        // loadView() or keyboardWillHide() put it.
        if (keyboardVisible_)
            selectionToolbar_->setFrame({bar.minX(), line - bar.height(), bar.width(), bar.height()});
        const std::string title = openSelectionTitle(count);
        openButton_->setTitle(title, ui::ControlStateNormal);
        openButton_->setAccessibilityLabel(title);
    } else {
        selectionToolbar_->setHidden(true);
        containerView_->setFrame({list.minX(), list.minY(), list.width(), line - list.minY()});
    }
}

void VoruzaStoragePSDContainerViewController::selectedPSDLayerCountChangedNotificationHandler()
{
    layoutForSelection();
}

void VoruzaStoragePSDContainerViewController::keyboardDidShow(const ns::Notification& notification)
{
    keyboardVisible_ = true;
    ui::Rect frame;
    if (notification.userInfo)
        frame = ui::keyboardFrame(*notification.userInfo, ui::KeyboardFrameEndUserInfoKey);
    auto root = view();
    auto key = ui::Application::sharedApplication()->keyWindow();
    // The list and the toolbar are laid out in this view's coordinates, and the view may be a
    // panel that does not start at the window's corner. Converted, the keyboard's top can be
    // compared directly with their frames. Without a key window the frame is used as it came.
    keyboardEndFrame_ = key ? root->convertRectFromView(frame, key.get()) : frame;
    const double line = keyboardEndFrame_.minY();
    if (root->bounds().height() <= line)
        return;
    // Placed against the keyboard's top rather than moved by the overlap, so a repeated notice moves nothing.
    const bool selected = VoruzaStoragePSDLayerImageSelectionState::count() > 0;
    const ui::Rect list = containerView_->frame();
    const ui::Rect bar = selectionToolbar_->frame();
    containerView_->setFrame(
        {list.minX(), list.minY(), list.width(), line - list.minY() - (selected ? bar.height() : 0)});
    if (selected)
        selectionToolbar_->setFrame({bar.minX(), line - bar.height(), bar.width(), bar.height()});
}

// The counterpart of keyboardDidShow(): the keyboard state is cleared and both frames are worked
// out again from the view's full height. The bar is moved even when hidden, because
// layoutForSelection() does not place it while no keyboard is up and would show it at its old
// height.
void VoruzaStoragePSDContainerViewController::keyboardWillHide(const ns::Notification&)
{
    keyboardVisible_ = false;
    keyboardEndFrame_ = {};
    const double height = view()->bounds().height();
    const ui::Rect list = containerView_->frame();
    const ui::Rect bar = selectionToolbar_->frame();
    const bool selected = VoruzaStoragePSDLayerImageSelectionState::count() > 0;
    containerView_->setFrame(
        {list.minX(), list.minY(), list.width(), height - list.minY() - (selected ? bar.height() : 0)});
    selectionToolbar_->setFrame({bar.minX(), height - bar.height(), bar.width(), bar.height()});
}

// Sends the whole selection. Only the layer comp travels in the request; the picked images are
// read from the shared selection state when the record is built.
void VoruzaStoragePSDContainerViewController::openButtonTouchUpInside()
{
    VoruzaStoragePSDSendRequest request;
    request.multiSelect = true;
    if (auto list = collection_.lock())
        request.layerComp = list->selectedLayerComp();
    // Blocks a second send, a clear and a dismissal before the request goes out, so the selection
    // cannot be cleared from here while the pulls finish. unblock() lifts it again when nothing
    // could be handed on or the minimal composite failed.
    openButton_->setUserInteractionEnabled(false);
    clearButton_->setUserInteractionEnabled(false);
    if (auto main = main_.lock())
        main->setDismissDisabled(true);
    request.post();
}

void VoruzaStoragePSDContainerViewController::clearButtonTouchUpInside()
{
    // Clears the shared state first and then the marks in the list, which are kept separately.
    VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    if (auto list = collection_.lock())
        list->deselectAllSelectedLayers();
}

void VoruzaStoragePSDContainerViewController::okButtonTouchUpInside()
{
    hideInstructionsOverlay();
}

void VoruzaStoragePSDContainerViewController::neverButtonTouchUpInside()
{
    VoruzaCommonLearnedSettings::setSuppressAssetLayerExtractionInstructions(true);
    hideInstructionsOverlay();
}

void VoruzaStoragePSDContainerViewController::showInstructionsOverlay()
{
    // Taken before the overlay is brought forward, or the picture would contain the overlay
    // itself. Darkened, it serves as the background, so the panel seems to dim behind the
    // instructions.
    const cg::Image shot = VoruzaCommonScreenShot::captureScreenShot(*view());
    instructionsBackground_->setImage(VoruzaStorageImageEffects::applyDarkEffect(shot));
    view()->bringSubviewToFront(instructionsView_.get());
    // Made transparent before it is unhidden, so it does not flash at full strength before the
    // fade starts. The label is unhidden too, because the last hideInstructionsOverlay() hid it.
    instructionsView_->setAlpha(0);
    instructionsView_->setHidden(false);
    instructionsLabel_->setHidden(false);
    auto overlay = instructionsView_;
    ui::View::animateWithDuration(
        kOverlayFade, [overlay] { overlay->setAlpha(1); }, [overlay](bool) { overlay->setAlpha(1); });
}

// The blocks hold the overlay and the label strongly, so the fade can end even if this controller
// goes away meanwhile; the root is held weakly and skipped if gone. The overlay is not hidden
// afterwards but left transparent at the back, where it no longer covers the list and its touches.
void VoruzaStoragePSDContainerViewController::hideInstructionsOverlay()
{
    auto overlay = instructionsView_;
    auto label = instructionsLabel_;
    std::weak_ptr<ui::View> root = view();
    ui::View::animateWithDuration(
        kOverlayFade, [overlay] { overlay->setAlpha(0); },
        [overlay, label, root](bool) {
            overlay->setAlpha(0);
            label->setHidden(true);
            if (auto view = root.lock())
                view->sendSubviewToBack(overlay.get());
        });
}

// Starts at most one pull per layer. Before the composite is there, or for an id the current
// branch does not know, nothing happens. A pull stays in pulls_ after it ends, also with an error,
// so a repeated pick of the same layer does not pull again unless it was cancelled in between.
void VoruzaStoragePSDContainerViewController::pullComponentsForLayersNotificationHandler(
    const ns::Notification& notification)
{
    // An animating spinner means a send is waiting. Its dependencies were fixed when it was made,
    // so a pull added now would not be among them.
    if (spinner_->isAnimating())
        return;
    const ns::Value layerId = layerIdOf(notification);
    if (layerId.isNull() || !composite_)
        return;
    auto node = composite_->current()->getLayer(layerId);
    if (!node || pulls_.count(layerKey(layerId)))
        return;
    auto file = asset_.lock();
    auto pull = VoruzaStoragePSDPullComponentsForLayersOperation::initWithComposite(
        composite_, {node}, file ? file->cloud() : nullptr,
        std::weak_ptr<VoruzaStoragePSDPullComponentsForLayersOperationDelegate>(self()));
    pulls_[layerKey(layerId)] = pull;
    // States the order outright instead of leaning on the queue's own: the layer's components are
    // pulled into the composite that the first operation brings.
    pull->addDependency(mincompositeOp_);
    opQueue_->addOperation(pull);
}

// Undoes a pick. The entry is erased as well as cancelled, so that a later pick of the layer
// starts a new pull and callSendPSDLayer() finds no stale error under this id. While a send is
// waiting it does nothing, since that send still reads pulls_.
void VoruzaStoragePSDContainerViewController::cancelPullComponentsForLayersNotificationHandler(
    const ns::Notification& notification)
{
    if (spinner_->isAnimating())
        return;
    const ns::Value layerId = layerIdOf(notification);
    if (layerId.isNull())
        return;
    const auto found = pulls_.find(layerKey(layerId));
    if (found == pulls_.end())
        return;
    found->second->cancel();
    pulls_.erase(found);
}

// Queues the hand-over behind whatever is in the queue at this moment and returns at once. For two
// picked layers still being pulled, the send waits for both and callSendPSDLayer() runs after
// them, whether they succeeded or not; errors are sorted out there.
void VoruzaStoragePSDContainerViewController::sendPSDLayersNotificationHandler(const ns::Notification& notification)
{
    const VoruzaStoragePSDSendRequest* posted = VoruzaStoragePSDSendRequest::of(notification);
    if (!posted)
        return;
    spinner_->startAnimating();
    // A copy, because the posted request lives only as long as its post() call, while the block
    // runs much later.
    const VoruzaStoragePSDSendRequest request = *posted;
    std::weak_ptr<VoruzaStoragePSDContainerViewController> weak = self();
    // The queue only waits for the pulls; the record is made on the main thread, after the composite handed
    // over by every finished pull (main queue work queued before this) is in place.
    auto send = ns::BlockOperation::create([weak, request] {
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, request] {
            if (auto container = weak.lock())
                container->callSendPSDLayer(request);
        });
    });
    // Done before the send itself is added, so it cannot end up depending on itself and never run.
    for (const auto& operation : opQueue_->operations())
        send->addDependency(operation);
    send->setQueuePriority(ns::OperationQueuePriority::High);
    // Kept so that cancelAllOperations() can reach it.
    sends_.push_back(send);
    opQueue_->addOperation(send);
}

// Builds the result once the pulls are done: it gathers the picked layers, drops those whose pull
// failed, and then either posts a record or tells the user that nothing came. It reads composite_,
// pulls_ and the selection state, so it must run on the main thread, where the handlers change
// them.
void VoruzaStoragePSDContainerViewController::callSendPSDLayer(const VoruzaStoragePSDSendRequest& request)
{
    // The composite never came: the failure was told once and the panel closes.
    if (minimalPullFailed_)
        return;
    std::vector<std::string> failed;
    std::vector<std::shared_ptr<VoruzaSelectionPSDLayer>> layers;
    auto branch = composite_ ? composite_->current() : nullptr;
    // A layer whose pixels did not come is left out rather than handed on empty.
    auto pick = [&](const std::shared_ptr<VoruzaPSDLayerImage>& image, const ns::Value& layerId) {
        if (!branch || !image || !image->layer() || layerId.isNull())
            return;
        auto node = branch->getLayer(layerId);
        if (!node)
            return;
        // A layer without an entry here has no known error and is accepted. Only a pull that ended
        // with an error rules it out.
        const auto pull = pulls_.find(layerKey(layerId));
        if (pull != pulls_.end() && pull->second->error()) {
            // The user hears the name; the cause goes to the log.
            const ns::ErrorPtr& error = pull->second->error();
            const ns::Value& cause =
                error->userInfo() ? error->userInfo()->objectForKey(ns::kUnderlyingErrorKey) : ns::Value();
            ns::logWarning("psd: the layer " + node->name().value_or(layerId.description()) +
                           " was not pulled: " + error->description() +
                           (cause.error() ? " (" + cause.error()->description() + ")" : std::string()));
            failed.push_back(node->name().value_or(layerId.description()));
            return;
        }
        auto selection = std::make_shared<VoruzaSelectionPSDLayer>(node);
        selection->setBounds(image->layer()->bounds());
        layers.push_back(selection);
    };
    if (request.multiSelect) {
        for (const auto& image : VoruzaStoragePSDLayerImageSelectionState::selectedLayerImages())
            if (image && image->layer())
                pick(image, image->layer()->layerId());
        // The picks arrive in selection order; the receiver gets them by layer index. Picks with
        // the indexes 7, 2 and 5 become 2, 5, 7, and equal indexes keep the order in which they
        // were picked.
        std::stable_sort(layers.begin(), layers.end(), [](const auto& a, const auto& b) {
            return a->layer()->layerIndex() < b->layer()->layerIndex();
        });
    } else {
        pick(request.layerImage, request.layerId);
    }
    // Stopped before either outcome, which also lets the pull and cancel handlers work again.
    spinner_->stopAnimating();
    auto file = asset_.lock();
    if (layers.empty() || !file) {
        // Nothing to hand on: the user is told and may pick again or leave.
        unblock();
        std::string names;
        // Puts a comma before each name but the first, so "Sky" and "Tree" become "Sky, Tree".
        // With no failed layer to name, the message names the file instead, or nothing if the
        // asset is gone.
        for (const auto& name : failed)
            names += (names.empty() ? "" : ", ") + name;
        showAlert(fileBrowserText("IDS_CAPTION_COMPOSITE_DOWNLOAD_FAILURE"),
                  ns::formatLocalized(fileBrowserText("IDS_CAPTION_COMPOSITE_DOWNLOAD_FAILURE_MESSAGE"), "%@",
                                      {names.empty() ? (file ? file->name() : std::string()) : names}));
        return;
    }
    auto record = std::make_shared<VoruzaSelectionAssetPSDFile>(file, composite_, request.layerComp, std::move(layers));
    VoruzaAssetReturnObject result;
    result.psdLayers = std::vector<std::shared_ptr<VoruzaSelection>>{record};
    // Set before the post, since an observer may close the panel in response. The destructor would
    // then remove the folder of the composite that the record has just handed on.
    resultPosted_ = true;
    // Part of the selection may still be useful: if one of three layers failed, its name is shown
    // and the other two are handed on.
    if (!failed.empty()) {
        std::string names;
        for (const auto& name : failed)
            names += (names.empty() ? "" : ", ") + name;
        showAlert(fileBrowserText("IDS_CAPTION_LAYER_DOWNLOAD_FAILURE"),
                  ns::formatLocalized(fileBrowserText("IDS_CAPTION_LAYER_DOWNLOAD_FAILURE_MESSAGE"), "%@", {names}));
    }
    result.post(VoruzaAssetReturnPSDLayersNotification);
    // Comes after the result, so whoever waits for the end of the send finds the result already
    // delivered. When nothing could be handed on, unblock() posts the same notification, so both
    // outcomes end a send.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaStoragePSDSendDidEndNotification);
}

void VoruzaStoragePSDContainerViewController::unblock()
{
    openButton_->setUserInteractionEnabled(true);
    clearButton_->setUserInteractionEnabled(true);
    if (auto main = main_.lock())
        main->setDismissDisabled(false);
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaStoragePSDSendDidEndNotification);
}

void VoruzaStoragePSDContainerViewController::showAlert(const std::string& title, const std::string& message)
{
    auto alert = ui::AlertView::create(title, message, {}, assetBrowserText("IDS_CAPTION_OK"), {});
    alert->show();
}

// Stops the minimal pull, the layer pulls and the waiting sends. It needs the queue that
// viewDidLoad() creates. pulls_ and sends_ keep their entries.
void VoruzaStoragePSDContainerViewController::cancelAllOperations()
{
    if (mincompositeOp_)
        mincompositeOp_->cancel();
    for (auto& [id, pull] : pulls_)
        pull->cancel();
    for (auto& send : sends_)
        send->cancel();
    opQueue_->cancelAllOperations();
}

void VoruzaStoragePSDContainerViewController::pullMinimalCompositeDidFinish(
    const std::shared_ptr<VoruzaPSDComposite>& composite)
{
    // From here on composite_ is set and the pull handler stops turning picks away.
    setPsdComposite(composite);
    // Picks made before this pulled nothing; the line tells when a pick starts pulling its layer.
    auto file = asset_.lock();
    ns::logDebug("psd: the minimal composite of " + (file ? file->name() : std::string()) +
                 " is in; picks pull their layers");
}

// Takes over the composite the pull worked on. It has to be in place before a waiting send builds
// its record, because callSendPSDLayer() looks up its layers in composite_.
void VoruzaStoragePSDContainerViewController::pullComponentsForLayersDidFinish(
    const std::shared_ptr<VoruzaPSDComposite>& composite)
{
    setPsdComposite(composite);
}

void VoruzaStoragePSDContainerViewController::pullMinimalCompositeDidFail(const std::string& psdFileName)
{
    // Set first because cancelling cannot reach everything: a send whose block has already run has
    // put callSendPSDLayer() on the main queue. That call sees the flag and returns, so the user
    // gets no second alert.
    minimalPullFailed_ = true;
    cancelAllOperations();
    // A send already under way would leave the spinner turning and the panel shut for good.
    spinner_->stopAnimating();
    unblock();
    showAlert(
        fileBrowserText("IDS_CAPTION_COMPOSITE_DOWNLOAD_FAILURE"),
        ns::formatLocalized(fileBrowserText("IDS_CAPTION_COMPOSITE_DOWNLOAD_FAILURE_MESSAGE"), "%@", {psdFileName}));
    // Comes after unblock(), which lifts the dismiss lock that the open button may have set.
    if (auto main = main_.lock())
        main->dismissPSD();
}
