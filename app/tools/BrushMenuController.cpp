/*
 * Runs the brush menu behind a library panel: it supplies the panel's texts and two lists, one of
 * built-in brushes and one of the chosen library's brushes, and turns a tapped row into the
 * current brush. Library rows are rebuilt from BrushesManager into libraryBrushes_, which the data
 * source methods read, so a change of that array is followed by a reload. brushesManagerLoading_
 * is raised when the library changes and lowered when the manager reports the end, and the spinner
 * follows it. Observers recolour cells when the brush or its colour changes and move the offline
 * banner when the network changes.
 */
#include "app/tools/BrushMenuController.h"

#include "app/core/base/RootViewHost.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/sync/SyncCommands.h"
#include "app/tools/BrushCallToActionView.h"
#include "app/tools/base/PellocConstants.h"
#include "app/tools/base/ToolCommands.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "imagepanel/MYRUIImageHelpers.h"
#include "kit/Localization.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKLibraryFacade.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URL.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {
// The paths start at the class's instance property, which is why the observers are registered on
// the class object and not on a model.
const char* const kBrushGuidPath = "instance.appData.appState.currentMarkingTool.brushGuid";
const char* const kColorPath = "instance.appData.appState.currentMarkingTool.color";
const char* const kSyncPath = "instance.voruzaLibraryFacade.isSynchronizing";
const char* const kNetworkPath = "instance.networkState";

// Null while the model or its data is missing; callers have to check.
std::shared_ptr<AppState> appState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

// Returns an empty array instead of null, because callers iterate over it and ask for its count
// without a check.
ns::ArrayPtr defaultBrushes()
{
    auto model = Model::instance();
    return model && model->defaultBrushes() ? model->defaultBrushes() : ns::Array::create();
}

// Looks among the available tools, not at the current one, so the brush can be verified while
// another marking tool is in use. Null when there is no brush tool.
std::shared_ptr<MarkingTool> brushTool()
{
    auto state = appState();
    if (!state)
        return nullptr;
    auto it = state->availableMarkingTools().find(kMarkingTypeBrush);
    return it == state->availableMarkingTools().end() ? nullptr : it->second;
}

ns::DictionaryPtr entryAt(const ns::ArrayPtr& entries, long index)
{
    // With three entries, index 2 gives the last one, while 3 and -1 give null.
    if (!entries || index < 0 || std::size_t(index) >= entries->count())
        return nullptr;
    return entries->objectAtIndex(std::size_t(index)).dictionary();
}

std::string guidOf(const ns::DictionaryPtr& entry)
{
    return entry ? entry->objectForKey("brushGUID").stringOr() : std::string();
}
} // namespace

std::shared_ptr<BrushMenuController> BrushMenuController::initWithDelegate(std::weak_ptr<BrushMenuDelegate> delegate)
{
    std::shared_ptr<BrushMenuController> controller(new BrushMenuController());
    // init calls shared_from_this, so it can run only once a shared_ptr owns the controller.
    controller->init(std::move(delegate));
    return controller;
}

void BrushMenuController::init(std::weak_ptr<BrushMenuDelegate> delegate)
{
    delegate_ = std::move(delegate);
    if (auto brushes = BrushesManager::instance())
        brushes->setDelegate(std::static_pointer_cast<BrushesManagerDelegate>(shared_from_this()));
    auto model = ns::ClassObject::named("Model");
    model->addObserver(this, kBrushGuidPath, [this](const std::string&, ns::Object&) { updateSelectedBrushColor(); });
    model->addObserver(this, kColorPath, [this](const std::string&, ns::Object&) { updateSelectedBrushColor(); });
    model->addObserver(this, kSyncPath, [this](const std::string&, ns::Object&) {
        auto m = Model::instance();
        // Acts only when synchronizing has ended; a missing model counts as ended. The stored flag
        // is applied instead of plain false, so the spinner goes on while the brush manager is
        // still loading.
        if (!(m && m->voruzaLibraryFacade() && m->voruzaLibraryFacade()->isSynchronizing()))
            showLibraryLoading(brushesManagerLoading_);
    });
    ns::ClassObject::named("TWKAccountModel")->addObserver(this, kNetworkPath, [this](const std::string&, ns::Object&) {
        // A network change cancels the user's earlier closing of the banner. The flag has to be
        // reset first because shouldShowOfflineAlert reads it.
        closedNoInternetAlert_ = false;
        showOfflineAlert(shouldShowOfflineAlert(), true);
    });
}

BrushMenuController::~BrushMenuController()
{
    // The observers captured this as a raw pointer, so they must be removed before the object is
    // gone, on both class objects.
    ns::ClassObject::named("Model")->removeObserver(this);
    ns::ClassObject::named("TWKAccountModel")->removeObserver(this);
}

bool BrushMenuController::isCaptureApplicationInstalled()
{
    // Asked afresh on each call, so an installation made while the menu exists is noticed at the
    // next reload or tap of the add button.
    return ui::Application::sharedApplication()->canOpenURL(kCaptureApplicationURL);
}

long BrushMenuController::currentBrushCount(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    // No library counts as zero brushes. Otherwise the matching elements are collected and
    // counted, so the cost grows with the library.
    if (!library)
        return 0;
    VoruzaLibraryElementFilter filter;
    filter.type = AppDataConstants::brushElementType();
    filter.contentTypes = AppDataConstants::brushContentTypes();
    return long(library->allElementsWithFilter(&filter).size());
}

// The panel's texts.

std::string BrushMenuController::libraryDescription(MYRLibraryPanelViewController&)
{
    return twk::LocalizeZString("$$$/BrushMenuController/BrushMenu/LibraryDescription=Choose any of your Libraries "
                                "to\n access your custom brushes.");
}

std::string BrushMenuController::libraryBuiltInLabel(MYRLibraryPanelViewController&)
{
    return twk::LocalizeZString("$$$/BrushMenuController/BrushMenu/BasicBrushes=App Brushes");
}

std::string BrushMenuController::libraryElementName(MYRLibraryPanelViewController&)
{
    return twk::LocalizeZString("$$$/BrushMenuController/BrushMenu/Brush=Brush");
}

std::string BrushMenuController::libraryElementNamePlural(MYRLibraryPanelViewController&)
{
    return twk::LocalizeZString("$$$/BrushMenuController/BrushMenu/Brushes=Brushes");
}

ui::Color BrushMenuController::libraryAccentColor(MYRLibraryPanelViewController&)
{
    return ViewConstants::accentColor();
}

// The lists' views.

std::shared_ptr<ui::CollectionView> BrushMenuController::createCollectionView(const ui::Rect& frame)
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setMinimumLineSpacing(1);
    layout->setMinimumInteritemSpacing(0);
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    auto view = ui::CollectionView::create(frame, layout);
    // Both cell kinds are registered for both lists, though only the library list asks for the
    // promotion. The makers use the default width of 320; brush cells adapt to the list's width in
    // their layoutSubviews.
    view->registerClass(ui::CollectionView::CellMaker([] { return BrushMenuCell::create(); }), kCellIdentifier);
    view->registerClass(ui::CollectionView::CellMaker([] { return BrushMenuUpsellCell::create(); }), kUpsellIdentifier);
    view->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(shared_from_this()));
    view->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(shared_from_this()));
    // Lets even a list shorter than its frame be pulled, which the refresh control of the library
    // list depends on.
    view->setAlwaysBounceVertical(true);
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    return view;
}

std::shared_ptr<ui::View> BrushMenuController::viewForBuiltInElements(MYRLibraryPanelViewController&,
                                                                      const ui::Rect& frame)
{
    builtInBrushesView_ = createCollectionView(frame);
    return builtInBrushesView_;
}

std::shared_ptr<ui::View> BrushMenuController::viewForLibraryElements(MYRLibraryPanelViewController&,
                                                                      const ui::Rect& frame)
{
    const double w = frame.width(), h = frame.height();
    auto container = ui::View::create(frame);
    // The list and the banner are children of the container, so their frames start at 0, 0
    // whatever the origin of the given frame.
    libraryBrushesView_ = createCollectionView({0, 0, w, h});
    container->addSubview(libraryBrushesView_);
    // The full height is kept because the open banner shortens the list, and closing it has to
    // restore this value.
    libraryBrushesViewHeight_ = h;
    refreshControl_ = ui::RefreshControl::create();
    // The control's action holds the controller weakly, since the controller itself owns the
    // control.
    std::weak_ptr<BrushMenuController> weak = shared_from_this();
    refreshControl_->addTarget(ns::Selector(this, "refreshLibrary",
                                            [weak] {
                                                if (auto s = weak.lock())
                                                    s->refreshLibrary();
                                            }),
                               ui::ControlEventValueChanged);
    libraryBrushesView_->addSubview(refreshControl_);
    noInternetView_ = createViewForNoInternetConnectionWithFrame({0, 0, w, kNoInternetViewHeight});
    container->addSubview(noInternetView_);
    noInternetViewHeight_ = kNoInternetViewHeight;
    // The banner is built at full height so that its contents get their places, then folded to
    // height zero, the state that showOfflineAlert takes as closed.
    ui::Rect closed = noInternetView_->frame();
    closed.size.height = 0;
    noInternetView_->setFrame(closed);
    // Comes last because showLibraryLoading does nothing until both the list and the refresh
    // control exist.
    updateLibraryBrushes();
    return container;
}

std::shared_ptr<ui::View> BrushMenuController::createViewForNoInternetConnectionWithFrame(const ui::Rect& frame)
{
    auto banner = ui::View::create(frame);
    // Without clipping, the label and the close button would still show when the banner's height
    // is zero.
    banner->setClipsToBounds(true);
    banner->setAccessibilityLabel(std::string("noInternetAlert"));
    auto label = ui::Label::create({0, 0, frame.width(), kNoInternetViewHeight});
    label->setText(twk::LocalizeZString("$$$/BrushMenu/NoInternetConnection=No Internet Connection"));
    label->setTextColor(ui::Color{0x86 / 255.0, 0x86 / 255.0, 0x86 / 255.0, 1});
    label->setBackgroundColor(ui::Color{0xDF / 255.0, 0xDF / 255.0, 0xDF / 255.0, 1});
    label->setFont(ViewConstants::uiNormalFontWithSize(14));
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setAccessibilityLabel(std::string("noInternetAlertLabel"));
    banner->addSubview(label);
    std::weak_ptr<BrushMenuController> weak = shared_from_this();
    auto close = MYRUIButtonHelpers::createButtonWithFrame(
        {frame.width() - kNoInternetViewHeight, 0, kNoInternetViewHeight, kNoInternetViewHeight},
        std::string("libraryPanel_x_close"), std::nullopt,
        ns::Selector(this, "closeButtonTapped",
                     [weak] {
                         if (auto s = weak.lock())
                             s->closeButtonTapped();
                     }),
        banner, MYRButtonImages::Original, MYRUIImageHelpers::myrixBundleName());
    close->setAccessibilityLabel(std::string("noInternetAlertCloseButton"));
    return banner;
}

// The library list.

void BrushMenuController::updateLibraryBrushes()
{
    reloadLibraryBrushes();
    // The stored flag decides, so a list update that arrives during loading leaves the spinner
    // turning.
    showLibraryLoading(brushesManagerLoading_);
}

void BrushMenuController::reloadLibraryBrushes()
{
    // Starts from a new array, so the list ends up empty, not null, when the manager or its brush
    // list is missing.
    libraryBrushes_ = ns::Array::create();
    auto brushes = BrushesManager::instance();
    auto guids = brushes ? brushes->getBrushList(false) : nullptr;
    if (guids) {
        // Equal entries have the same GUID, so only those are compared.
        std::unordered_map<std::string, std::vector<ns::DictionaryPtr>> byGuid;
        for (const auto& value : *guids) {
            const std::string guid = value.stringOr();
            auto info = brushes->getBrushInfo(guid);
            // Brushes without a description or a creation date are left out, so the entries sorted
            // below all have a date.
            if (!info || !info->containsKey("creationDate"))
                continue;
            // A mutable copy of the description, one level deep as the platform's.
            auto entry = std::make_shared<ns::Dictionary>(*info);
            // The GUID is written to the copy, leaving the manager's dictionary unchanged. guidOf
            // reads this key later for selection and colouring.
            entry->setObject(guid, "brushGUID");
            auto& same = byGuid[guid];
            // A GUID listed twice with equal descriptions gives one row; if the descriptions
            // differ, both rows stay.
            if (std::any_of(same.begin(), same.end(), [&entry](const ns::DictionaryPtr& d) { return *d == *entry; }))
                continue;
            same.push_back(entry);
            libraryBrushes_->addObject(entry);
        }
    }
    // Newest first; an entry without a date compares equal to any, and equal ones keep their order.
    std::stable_sort(
        libraryBrushes_->values().begin(), libraryBrushes_->values().end(), [](const ns::Value& a, const ns::Value& b) {
            auto da = a.dictionary(), db = b.dictionary();
            if (!da || !db || !da->containsKey("creationDate") || !db->containsKey("creationDate"))
                return false;
            // Dates are compared as text: "20" comes before "10" as newer, but "9" would come
            // before both. The order is by time only if the date format sorts the same way as
            // text.
            return db->objectForKey("creationDate").stringOr() < da->objectForKey("creationDate").stringOr();
        });
    // The selection is settled before the reload, so the new cells are coloured for the brush that
    // is then current.
    verifySelectedBrush();
    if (libraryBrushesView_)
        libraryBrushesView_->reloadData();
}

// Keeps the current brush if either list holds it. Otherwise it takes the first library brush,
// which is the newest, or else the first built-in one; with both lists empty the selection stays
// as it is. libraryBrushes_ must not be null here.
void BrushMenuController::verifySelectedBrush()
{
    auto tool = brushTool();
    // A tool without a brush GUID is treated like an empty GUID, which leads to the fallback
    // below.
    const std::string guid = tool && tool->brushGuid() ? *tool->brushGuid() : std::string();
    const auto holds = [&guid](const ns::ArrayPtr& entries) {
        return std::any_of(entries->begin(), entries->end(),
                           [&guid](const ns::Value& v) { return guidOf(v.dictionary()) == guid; });
    };
    const auto applicationBrushes = defaultBrushes();
    if (!guid.empty() && (holds(applicationBrushes) || holds(libraryBrushes_)))
        return;
    if (auto first = entryAt(libraryBrushes_, 0))
        ToolCommands::setCurrentBrush(guidOf(first));
    else if (auto builtIn = entryAt(applicationBrushes, 0))
        ToolCommands::setCurrentBrush(guidOf(builtIn));
}

ns::ArrayPtr BrushMenuController::entriesOf(const ui::CollectionView& view) const
{
    // The lists are told apart by address; any view other than the library list is served the
    // built-in brushes.
    return &view == libraryBrushesView_.get() ? libraryBrushes_ : defaultBrushes();
}

long BrushMenuController::numberOfSectionsInCollectionView(ui::CollectionView& view)
{
    // Section 1 holds the promotion and exists only in the library list while the capture
    // application is not installed. The other data source methods rely on that numbering.
    if (&view == libraryBrushesView_.get() && !isCaptureApplicationInstalled())
        return 2;
    return 1;
}

long BrushMenuController::collectionViewNumberOfItemsInSection(ui::CollectionView& view, long section)
{
    if (section == 1)
        return 1;
    return long(entriesOf(view)->count());
}

std::optional<ui::Size> BrushMenuController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                                        ui::CollectionViewLayout&,
                                                                                        const ns::IndexPath& path)
{
    // The promotion has a fixed size of 320 by 348, while a brush row takes the width of the list.
    if (path.section == 1)
        return BrushMenuUpsellCell::cellSize();
    return ui::Size{view.bounds().width(), PellocConstants::brushMenuButtonHeight()};
}

std::shared_ptr<ui::CollectionViewCell>
BrushMenuController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    if (&view == libraryBrushesView_.get() && path.section == 1) {
        auto cell = std::dynamic_pointer_cast<BrushMenuUpsellCell>(
            view.dequeueReusableCellWithReuseIdentifier(kUpsellIdentifier, path));
        if (cell)
            cell->setDelegate(std::static_pointer_cast<BrushMenuUpsellCellDelegate>(shared_from_this()));
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<BrushMenuCell>(view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path));
    if (!cell)
        return cell;
    // An index past the end gives a null entry, which the cell shows as an empty name. The entry
    // has to be set before recolour, which compares the cell's GUID with the tool's.
    cell->setBrushDictionary(entryAt(entriesOf(view), path.item));
    recolour(*cell);
    return cell;
}

void BrushMenuController::recolour(BrushMenuCell& cell) const
{
    auto state = appState();
    auto current = state ? state->currentMarkingTool() : nullptr;
    if (!current || current->markingType() != kMarkingTypeBrush)
        return;
    // A tool without a brush GUID matches no cell, so an entry lacking a GUID is not shown as
    // chosen either.
    const bool chosen = current->brushGuid() && guidOf(cell.brushDictionary()) == *current->brushGuid();
    cell.updateBrushColor(chosen ? std::optional<ui::Color>(current->color()) : std::nullopt);
}

void BrushMenuController::updateSelectedBrushColor()
{
    auto state = appState();
    auto current = state ? state->currentMarkingTool() : nullptr;
    if (!current || current->markingType() != kMarkingTypeBrush)
        return;
    // Either list may not have been created yet, as the panel asks for the two views separately.
    for (const auto& view : {builtInBrushesView_, libraryBrushesView_}) {
        if (!view)
            continue;
        const auto entries = entriesOf(*view);
        for (std::size_t i = 0; i < entries->count(); ++i)
            if (auto cell = std::dynamic_pointer_cast<BrushMenuCell>(
                    view->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(long(i), 0))))
                recolour(*cell);
    }
}

void BrushMenuController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    // A tap on the promotion outside its button neither selects a brush nor closes the menu.
    if (&view == libraryBrushesView_.get() && path.section == 1)
        return;
    auto entry = entryAt(entriesOf(view), path.item);
    if (!entry)
        return;
    ToolCommands::setCurrentBrush(guidOf(entry));
    closeMenu();
}

void BrushMenuController::closeMenu()
{
    if (auto d = delegate_.lock())
        d->closeBrushMenu();
}

// Loading, the banner and the pull.

void BrushMenuController::showLibraryLoading(bool loading)
{
    // Returning when the spinner is already in the wanted state keeps begin and end from being
    // called twice in a row, so callers can pass the flag as often as they like.
    if (!libraryBrushesView_ || !refreshControl_ || refreshControl_->isRefreshing() == loading)
        return;
    if (!loading) {
        refreshControl_->endRefreshing();
        return;
    }
    refreshControl_->beginRefreshing();
    // A list resting at the top is moved down to reveal the spinner: with a control 60 high the
    // offset goes from 0 to -60. A list scrolled elsewhere keeps its place.
    if (libraryBrushesView_->contentOffset().y == 0)
        libraryBrushesView_->setContentOffset({0, -refreshControl_->bounds().height()}, true);
}

bool BrushMenuController::shouldShowOfflineAlert() const
{
    // The user's closing of the banner outweighs the network state. After that, state 0 counts as
    // offline, and a missing account shows no banner.
    if (closedNoInternetAlert_)
        return false;
    auto account = TWKAccountModel::instance();
    return account && account->networkState() == 0;
}

void BrushMenuController::showOfflineAlert(bool show, bool animated)
{
    if (!noInternetView_)
        return;
    // The banner's height doubles as its state: zero is closed, anything else open. A request for
    // the state it already has ends here.
    const double height = noInternetView_->frame().height();
    if ((show && height != 0) || (!show && height == 0))
        return;
    const double d = show ? noInternetViewHeight_ : 0;
    // The animation block gets its own references and numbers, so it does not depend on the
    // controller. The list is not checked for null because it is created before the banner.
    auto list = libraryBrushesView_;
    auto banner = noInternetView_;
    const double full = libraryBrushesViewHeight_;
    ui::View::animateWithDuration(animated ? kBannerDuration : 0, [list, banner, d, full] {
        // With a full height of 500 and a banner of 40, the list moves to y = 40 and shrinks to
        // 460; closing brings back 0 and 500.
        list->setFrame({0, d, list->frame().width(), full - d});
        const ui::Rect f = banner->frame();
        banner->setFrame({f.origin.x, f.origin.y, f.width(), d});
    });
}

void BrushMenuController::closeButtonTapped()
{
    // Keeps the banner closed until the network changes, the user pulls to refresh or another
    // library is chosen.
    closedNoInternetAlert_ = true;
    showOfflineAlert(false, true);
}

void BrushMenuController::refreshLibrary()
{
    closedNoInternetAlert_ = false;
    SyncCommands::updateDesignLibraries();
    showOfflineAlert(shouldShowOfflineAlert(), true);
    auto account = TWKAccountModel::instance();
    // Offline, the spinner started by the pull is set back to the stored loading flag at once.
    // Online, it is left for the synchronizing observer to end.
    if (!account || account->networkState() == 0)
        showLibraryLoading(brushesManagerLoading_);
}

void BrushMenuController::libraryPanelWillAppear(MYRLibraryPanelViewController&, bool)
{
    // Set without animation, so the banner is already in place when the panel appears.
    showOfflineAlert(shouldShowOfflineAlert(), false);
    if (refreshControl_ && refreshControl_->isRefreshing() && libraryBrushesView_) {
        // Started again so that the spinner turns after the panel was off screen.
        const ui::Point offset = libraryBrushesView_->contentOffset();
        refreshControl_->endRefreshing();
        refreshControl_->beginRefreshing();
        libraryBrushesView_->setContentOffset(offset);
    }
}

void BrushMenuController::currentLibraryChanged(MYRLibraryPanelViewController& panel)
{
    auto library = panel.currentLibrary();
    auto state = appState();
    // Choosing the library already in use changes nothing and spares a reload. A null library does
    // not match and goes through the full change.
    if (library && state && library->libraryId() == state->currentBrushesLibraryGUID())
        return;
    closedNoInternetAlert_ = false;
    ToolCommands::setCurrentBrushLibrary(library);
    // Stays raised until brushesListFinishedLoading, so list updates in between do not stop the
    // spinner.
    brushesManagerLoading_ = true;
    // The old rows go at once, but verifySelectedBrush is not called here: the current brush stays
    // until the new library's list has been read.
    libraryBrushes_ = ns::Array::create();
    if (libraryBrushesView_)
        libraryBrushesView_->reloadData();
    showOfflineAlert(shouldShowOfflineAlert(), false);
    showLibraryLoading(true);
}

void BrushMenuController::addButtonTapped(MYRLibraryPanelViewController&)
{
    if (isCaptureApplicationInstalled()) {
        auto state = appState();
        const std::string id = state ? state->currentBrushesLibraryGUID() : std::string();
        // The id is one query value: it can add no parameter and no fragment.
        const std::string link = std::string(kCaptureApplicationURL) +
                                 "showLibrary?libraryID=" + ns::percentEncode(id, ns::URLAllowed::QueryItem);
        if (!ui::Application::sharedApplication()->openURL(link))
            ns::logError("the brush capture application did not open: " + link);
        return;
    }
    // The menu is closed before the card is shown, so the two are not on screen together.
    closeMenu();
    if (auto root = RootViewHost::current())
        root->showModalView(BrushCallToActionView::brushCallToActionView(), true, nullptr);
}

void BrushMenuController::appStoreButtonTapped()
{
    // Only the menu is closed here; the cell that sent the tap opens the store page itself.
    closeMenu();
}

// The brush library's reports.

void BrushMenuController::brushesListUpdated(BrushesManager&)
{
    // The update is put on the main queue because it changes views, and the weak reference lets
    // the controller go away while the block waits.
    std::weak_ptr<BrushMenuController> weak = shared_from_this();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        if (auto s = weak.lock())
            s->updateLibraryBrushes();
    });
}

void BrushMenuController::brushesListFinishedLoading(BrushesManager&)
{
    std::weak_ptr<BrushMenuController> weak = shared_from_this();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        if (auto s = weak.lock()) {
            // The flag changes on the main queue as well, so a list update reported earlier runs
            // first and still sees loading as true. It is lowered before the spinner stops, so
            // later updates do not start it again.
            s->brushesManagerLoading_ = false;
            s->showLibraryLoading(false);
        }
    });
}
