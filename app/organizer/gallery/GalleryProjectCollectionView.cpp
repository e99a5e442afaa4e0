/*
 * Runs the grid over the list held in the model. A first query brings in a new list and reloads
 * the grid, while a follow-up extends the current list and inserts only the added tiles. Both
 * share networkRequestInProgress_, so neither starts while the other runs. Changes of offset and
 * content size go to paging_, which decides when the next page is due, and OGQFirstPageOutcomeFor
 * decides what follows the end of a first query.
 */
#include "app/organizer/gallery/GalleryProjectCollectionView.h"

#include "app/core/base/RootViewHost.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/sharing/FolivoCommands.h"
#include "app/organizer/gallery/GalleryCollectionData.h"
#include "app/organizer/gallery/GalleryCommands.h"
#include "app/organizer/gallery/GalleryProjectAsset.h"
#include "app/organizer/gallery/GalleryProjectCollectionViewCell.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "kit/Localization.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/lists/RefreshControl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

// A delayed call is cancelled by its target and name, so the code that queues one and the code
// that cancels it must use the same constant.
const char* const kBeginFirstDataRequest = "beginFirstDataRequest";
const char* const kBeginFirstDataRequestWithRetryCount = "beginFirstDataRequest:";
const char* const kDidUpdateContentOffset = "didUpdateContentOffset";
const char* const kNetworkStatePath = "instance.networkState";

// A missing account model counts as offline, just as network state 0 does.
bool online()
{
    auto account = TWKAccountModel::instance();
    return account && account->networkState() != 0;
}

// Without a model the mode falls back to Organizer, so the mode checks below let the action
// through.
AppMode galleryAppMode()
{
    auto model = Model::instance();
    return model ? model->appMode() : AppMode::Organizer;
}

// Fetched from the model at each use and not kept in the view, because a first query replaces the
// list object.
std::shared_ptr<GalleryCollectionData> galleryList()
{
    auto model = Model::instance();
    return model ? model->galleryCollectionData() : nullptr;
}

// True both before a list exists and for a list that came back with no projects.
bool galleryEmpty()
{
    auto list = galleryList();
    return !list || list->assetCount() == 0;
}

std::shared_ptr<OrganizerViewDelegate> organizer()
{
    auto root = RootViewHost::current();
    return root ? root->organizerViewDelegate() : nullptr;
}

} // namespace

std::shared_ptr<GalleryProjectCollectionView>
GalleryProjectCollectionView::initWithFrame(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
{
    auto view = make<GalleryProjectCollectionView>();
    view->setUp();
    view->setFrame(frame);
    view->setCollectionViewLayout(std::move(layout), false);
    // Must follow setFrame(), since it centres the indicator from the frame, and make(), since it
    // calls shared_from_this().
    view->setUpGrid();
    return view;
}

void GalleryProjectCollectionView::setUpGrid()
{
    registerClass(CellMaker([] {
                      return GalleryProjectCollectionViewCell::initWithFrame({0, 0, 218, 202});
                  }),
                  kCellIdentifier);
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setShowsVerticalScrollIndicator(false);
    setAccessibilityLabel(std::string("GalleryProjectCollectionView"));
    auto self = std::static_pointer_cast<GalleryProjectCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));

    networkConnectivityAlert_ = ui::AlertView::create(
        twk::LocalizeZString("$$$/GalleryProjectCollectionView/netAlert/alertTitle=Viewing Community Pellocs Requires "
                             "an Active Network Connection"),
        "", std::static_pointer_cast<ui::AlertViewDelegate>(self), TWKAlertPresenterStrings::alertPresenterOkButton(),
        {});

    refreshControl_ = ui::RefreshControl::create();
    refreshControl_->setTintColor(ViewConstants::accentColor());
    refreshControl_->addAction(ui::ControlEventValueChanged, self, &GalleryProjectCollectionView::refreshRequested);
    addSubview(refreshControl_);

    const double w = frame().width(), h = frame().height();
    activityIndicatorView_ = MYRActivityIndicatorView::init();
    activityIndicatorView_->setAccentColor(ViewConstants::accentColor());
    // The centre sits 61 points above the middle: a frame of 768 by 900 gives 384, 389.
    activityIndicatorView_->setCenter(ui::Point{std::round(float(w * 0.5)), std::round(float(h * 0.5 - 61))});
    activityIndicatorView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    activityIndicatorView_->setHidden(true);
    addSubview(activityIndicatorView_);

    // The observers capture a bare this, so their connections must not outlive the view. The
    // destructor drops them.
    observers_.push_back(
        addObserver("contentOffset", [this](const std::string&, ns::Object&) { didUpdateContentOffset(); }));
    observers_.push_back(
        addObserver("contentSize", [this](const std::string&, ns::Object&) { didUpdateContentSize(); }));
    observers_.push_back(
        ns::ClassObject::named("TWKAccountModel")
            ->addObserver(kNetworkStatePath, [this](const std::string&, ns::Object&) { updateNetworkState(); }));
    observers_.push_back(
        ns::NotificationCenter::defaultCenter().addObserver(ui::ApplicationWillEnterForegroundNotification, nullptr,
                                                            [this](const ns::Notification&) { enterForeground(); }));
    // Comes last because the query uses the indicator and the refresh control made above.
    beginFirstDataRequest();
}

GalleryProjectCollectionView::~GalleryProjectCollectionView()
{
    // The observers go first, so no notice reaches a view that is being torn down. Calls still
    // queued under this address are then cancelled.
    observers_.clear();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void GalleryProjectCollectionView::refreshRequested()
{
    // Set before the call, which returns early if a query is running. The flag then stays, so a
    // first query already under way reports its failure as one the user asked for.
    askedByUser_ = true;
    beginFirstDataRequest();
}

// Starts a first-page query unless a query is running. The count travels in the callback: 0 for a
// fresh request, 1 for the retry after a failure, which is how the outcome rule tells them apart.
void GalleryProjectCollectionView::beginFirstDataRequestWithRetryCount(long retryCount)
{
    // Both forms of a pending retry go, so a pull or a network change never starts a second chain.
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kBeginFirstDataRequest);
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kBeginFirstDataRequestWithRetryCount);
    if (networkRequestInProgress_)
        return;
    // Raised before the submit, so that a callback arriving at once clears it and is not
    // overwritten.
    networkRequestInProgress_ = true;
    // Goes through setObservedValue so that observers of "unreachable" hear of the change. A plain
    // assignment would not tell them.
    setObservedValue("unreachable", unreachable_, false);
    // With tiles already on screen the query runs behind them without the indicator.
    if (galleryEmpty())
        activityIndicatorView_->startAnimating();
    // The answer may come after the view is gone. A weak pointer lets the view die meanwhile, and
    // the callback then does nothing.
    std::weak_ptr<GalleryProjectCollectionView> weak =
        std::static_pointer_cast<GalleryProjectCollectionView>(shared_from_this());
    GalleryCommands::submitNewCollectionProjectsQuery(
        FolivoConstants::galleryProjectCollectionId(), [weak, retryCount](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            self->activityIndicatorView_->stopAnimating();
            // Cleared before the outcome is handled, because a reload can move the offset, and
            // didUpdateContentOffset() ignores changes while the flag is up.
            self->networkRequestInProgress_ = false;
            if (self->refreshControl_->isRefreshing())
                self->refreshControl_->endRefreshing();
            // Emptiness is read now, not when the query began, since the model's list may have
            // changed in between.
            switch (OGQFirstPageOutcomeFor(error, retryCount, galleryEmpty())) {
            case OGQFirstPageOutcome::Show:
                self->askedByUser_ = false;
                self->showFirstNewData(galleryList());
                break;
            // This delayed call starts again at count 0, so it does not use up the single retry.
            case OGQFirstPageOutcome::RetryFresh:
                ns::RunLoop::main().performSelector(
                    ns::Selector::weak(self, kBeginFirstDataRequest,
                                       &GalleryProjectCollectionView::beginFirstDataRequest),
                    kOGQCommunityRetryDelay);
                break;
            // Ends the attempt without a word and leaves the grid as it is. The pull counts as
            // answered.
            case OGQFirstPageOutcome::Quiet:
                self->askedByUser_ = false;
                break;
            // The raw pointer only identifies the target for cancelling, and the closure goes
            // through the weak one. askedByUser_ stays set in both retry cases, so a pull is still
            // remembered when the retry ends.
            case OGQFirstPageOutcome::RetryOnce:
                ns::RunLoop::main().performSelector(ns::Selector(self.get(), kBeginFirstDataRequestWithRetryCount,
                                                                 [weak, retryCount] {
                                                                     if (auto grid = weak.lock())
                                                                         grid->beginFirstDataRequestWithRetryCount(
                                                                             retryCount + 1);
                                                                 }),
                                                    kOGQCommunityRetryDelay);
                break;
            case OGQFirstPageOutcome::Alert:
                // The card says so in the grid's place; only a pull's failure comes as an alert over the screen.
                self->setObservedValue("unreachable", self->unreachable_, true);
                // Reads and clears the flag in one step, so a later failure nobody asked about
                // stays silent.
                if (std::exchange(self->askedByUser_, false))
                    self->showFolivoNetworkConnectivityAlert();
                break;
            }
        });
}

// Needs a list to extend, so it does nothing until a first page has put one in the model.
void GalleryProjectCollectionView::beginFollowUpDataRequest()
{
    auto list = galleryList();
    if (networkRequestInProgress_ || !list)
        return;
    networkRequestInProgress_ = true;
    std::weak_ptr<GalleryProjectCollectionView> weak =
        std::static_pointer_cast<GalleryProjectCollectionView>(shared_from_this());
    GalleryCommands::submitFollowupQuery(list, [weak](const ns::ErrorPtr& error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->networkRequestInProgress_ = false;
        // A pull that came while this ran gets its answer here: nothing stays spinning.
        if (self->refreshControl_->isRefreshing())
            self->refreshControl_->endRefreshing();
        // With tiles on screen a failed follow-up is not announced, and only paging_ is told.
        if (error) {
            if (galleryEmpty())
                self->showFolivoNetworkConnectivityAlert();
            self->paging_.followUpFailed();
            return;
        }
        self->showNewData(galleryList());
    });
}

// The argument is unused because the data source reads the model's list. paging_ is updated before
// the reload, whose size change comes back to it through didUpdateContentSize().
void GalleryProjectCollectionView::showFirstNewData(const std::shared_ptr<GalleryCollectionData>&)
{
    paging_.firstPageShown();
    reloadData();
}

// Inserts only the tiles the grid lacks, which spares the existing ones a reload. With 24 shown
// and 36 in the list, items 24 to 35 go in. If the list did not grow, or is null, nothing is
// inserted, but paging_ still hears that the page was handled.
void GalleryProjectCollectionView::showNewData(const std::shared_ptr<GalleryCollectionData>& data)
{
    const std::uint64_t n = data ? std::uint64_t(data->assetCount()) : 0;
    paging_.newPageArriving(n);
    const long shown = numberOfItemsInSection(0);
    if (long(n) > shown) {
        std::vector<ns::IndexPath> paths;
        for (long i = shown; i < long(n); ++i)
            paths.push_back(ns::IndexPath::indexPathForItem(i, 0));
        performBatchUpdates([this, paths] { insertItemsAtIndexPaths(paths); }, nullptr);
    }
    paging_.newPageShown(std::uint64_t(numberOfItemsInSection(0)));
}

void GalleryProjectCollectionView::didUpdateContentOffset()
{
    // The flag is tested first, so paging_ is not asked about offsets while a query runs.
    if (!networkRequestInProgress_ && paging_.contentOffsetChanged(contentOffset().y, frame().height()))
        beginFollowUpDataRequest();
}

void GalleryProjectCollectionView::didUpdateContentSize()
{
    if (!paging_.contentSizeChanged(contentSize().height, frame().height()))
        return;
    // The content can grow without any scrolling, so the offset check is queued by hand. The zero
    // delay moves it to a later turn of the run loop, after the size change has been dealt with.
    ns::RunLoop::main().performSelector(
        ns::Selector::weak(std::static_pointer_cast<GalleryProjectCollectionView>(shared_from_this()),
                           kDidUpdateContentOffset, &GalleryProjectCollectionView::didUpdateContentOffset),
        std::chrono::milliseconds(0));
}

// Called on each change of the network state, but a gallery that already has tiles is left alone.
void GalleryProjectCollectionView::updateNetworkState()
{
    if (online() && galleryEmpty())
        beginFirstDataRequest();
}

void GalleryProjectCollectionView::enterForeground()
{
    // No network check here: an offline query fails and goes through the usual outcomes.
    if (galleryEmpty())
        beginFirstDataRequest();
}

void GalleryProjectCollectionView::showFolivoNetworkConnectivityAlert()
{
    if (online() && galleryAppMode() == AppMode::Organizer)
        networkConnectivityAlert_->show();
}

long GalleryProjectCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    auto list = galleryList();
    return list ? long(list->assetCount()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
GalleryProjectCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    auto cell = dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    auto list = galleryList();
    // A reused cell may still hold its former project, so setAsset() is called with null too when
    // the list or a matching asset is missing.
    if (auto tile = std::dynamic_pointer_cast<GalleryProjectCollectionViewCell>(cell))
        tile->setAsset(list ? std::dynamic_pointer_cast<GalleryProjectAsset>(list->assetAtIndex(path.item)) : nullptr);
    return cell;
}

void GalleryProjectCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                          const ns::IndexPath& path)
{
    if (galleryAppMode() != AppMode::Organizer)
        return;
    auto model = Model::instance();
    auto delegate = organizer();
    // While a project is selected, a tap on any tile only deselects it. The tapped project is not
    // opened, so that takes a second tap.
    if (model && model->project()) {
        if (delegate)
            delegate->selectProject(nullptr);
        return;
    }
    if (!online()) {
        networkConnectivityAlert_->show();
        return;
    }
    auto list = galleryList();
    // The list may have been replaced since the tile was drawn, so the asset is looked up again
    // and a null one is ignored.
    auto asset = list ? std::dynamic_pointer_cast<GalleryProjectAsset>(list->assetAtIndex(path.item)) : nullptr;
    if (delegate && asset)
        delegate->selectGalleryProject(asset);
}
