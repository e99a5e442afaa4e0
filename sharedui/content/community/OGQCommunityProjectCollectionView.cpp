/*
 * Shows the shared community feed in a grid and asks for its pages. The records stay in
 * OGQCommunityModel: counts and cells read the feed anew on each call, and a reload or an
 * insertion only brings the grid into line with it. Offset and size changes arrive through
 * observers and go to paging_, which tells when a follow-up is due. Answers come back to lambdas
 * that hold the grid weakly. First pages and follow-ups share networkRequestInProgress_, so a
 * request made while another runs is dropped, not queued.
 */
#include "sharedui/content/community/OGQCommunityProjectCollectionView.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/lists/RefreshControl.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/content/feed/OGQCommunityCollectionData.h"
#include "sharedui/content/feed/OGQCommunityCommands.h"
#include "sharedui/content/community/OGQCommunityDelegate.h"
#include "sharedui/content/feed/OGQCommunityModel.h"
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"
#include "sharedui/content/community/OGQCommunityProjectCollectionViewCell.h"
#include "sharedui/content/community/OGQCommunityProjectViewHeader.h"
#include "sharedui/content/OGQContentNotifications.h"

#include <cmath>
#include <cstdlib>

namespace {

// The names under which delayed calls are queued; beginFirstDataRequestAttempt cancels by the
// first of them, so the name queued and the name cancelled must stay the same.
const char* const kBeginFirstDataRequest = "beginFirstDataRequest";
const char* const kBeginFirstDataRequestAttempt = "beginFirstDataRequest:";
const char* const kDidUpdateContentOffset = "didUpdateContentOffset";

bool online()
{
    return OGQNetwork::instance()->networkState() != OGQNetwork::None;
}

// Null while the model has no feed, so callers check it or pass it on as it is.
std::shared_ptr<OGQCommunityCollectionData> feed()
{
    return OGQCommunityModel::instance()->communityCollectionData();
}

// No feed and a feed without records count alike: both mean there is nothing to show.
bool feedEmpty()
{
    auto current = feed();
    return !current || current->assetCount() == 0;
}

} // namespace

std::shared_ptr<OGQCommunityProjectCollectionView>
OGQCommunityProjectCollectionView::initWithFrame(const ui::Rect& frame,
                                                 std::shared_ptr<ui::CollectionViewFlowLayout> layout,
                                                 std::weak_ptr<OGQCommunityDelegate> communityDelegate)
{
    // The frame and the delegate are set before setUpGrid, which centres the spinner by the frame
    // and takes the accent colour and, with the first request, the collection id from the
    // delegate.
    auto view = make<OGQCommunityProjectCollectionView>();
    view->setUp();
    view->setFrame(frame);
    view->communityDelegate_ = std::move(communityDelegate);
    // Bound before the move below leaves `layout` empty; it holds as long as the view keeps the
    // layout it was given.
    const ui::CollectionViewFlowLayout& flow = *layout;
    view->setCollectionViewLayout(std::move(layout), false);
    view->setUpGrid(flow);
    return view;
}

void OGQCommunityProjectCollectionView::setUpGrid(const ui::CollectionViewFlowLayout& layout)
{
    // Cells are built for the layout's item size: a phone's row differs from a pad's tile.
    const ui::Size item = layout.itemSize();
    // The item size is captured by value, so the maker does not lean on the layout reference,
    // which ends with this call.
    registerClass(CellMaker([item] {
                      return OGQCommunityProjectCollectionViewCell::initWithFrame({0, 0, item.width, item.height});
                  }),
                  OGQCommunityProjectCollectionViewCell::kIdentifier);
    registerClassForSupplementaryViewOfKind(SupplementaryMaker([] {
                                                return OGQCommunityProjectViewHeader::initWithFrame({0, 0, 0, 0});
                                            }),
                                            ui::CollectionElementKindSectionHeader,
                                            OGQCommunityProjectViewHeader::identifier());
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setShowsVerticalScrollIndicator(false);
    setAccessibilityLabel(std::string("OGQCommunityProjectCollectionView"));
    // Needs the view to be owned by a shared_ptr already, which is why this set-up cannot run in
    // the constructor.
    auto self = std::static_pointer_cast<OGQCommunityProjectCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));

    networkConnectivityAlert_ = ui::AlertView::create(
        OGQLocalizeZString("$$$/OGQCommunityProjectCollectionView/netAlert/alertTitle=Viewing Community Drawings "
                           "Requires an Active Network Connection"),
        "", {}, OGQLocalizeZString("$$$/OGQLibrary/ErrorDialog/OK=OK"), {});

    const auto host = communityDelegate();
    const ui::Color accent = host ? host->accentColor() : ui::Color{0, 0, 0, 1};
    refreshControl_ = ui::RefreshControl::create();
    refreshControl_->setTintColor(accent);
    refreshControl_->addAction(ui::ControlEventValueChanged, self,
                               &OGQCommunityProjectCollectionView::beginFirstDataRequest);
    addSubview(refreshControl_);

    const ui::Rect f = frame();
    activityIndicator_ = OGQActivityIndicatorView::init();
    activityIndicator_->setAccentColor(accent);
    activityIndicator_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Centred across and 61 points above the middle, on whole points: a 320 by 480 frame at the
    // origin gives 160, 179.
    activityIndicator_->setCenter(
        ui::Point{std::round(float(f.minX() + f.width() / 2)), std::round(float(f.minY() + f.height() / 2 - 61))});
    addSubview(activityIndicator_);

    // This callback and those below hold a bare `this`, so their connections are kept in
    // observers_ for the destructor to drop.
    observers_.push_back(
        addObserver("contentOffset", [this](const std::string&, ns::Object&) { didUpdateContentOffset(); }));
    observers_.push_back(
        addObserver("contentSize", [this](const std::string&, ns::Object&) { didUpdateContentSize(); }));
    observers_.push_back(
        ns::ClassObject::named("OGQNetwork")
            ->addObserver("instance.networkState", [this](const std::string&, ns::Object&) { updateNetworkState(); }));
    auto& centre = ns::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver(ui::ApplicationWillEnterForegroundNotification, nullptr,
                                            [this](const ns::Notification&) { enterForeground(); }));
    observers_.push_back(centre.addObserver(kOGQProjectEditingBeganNotification, nullptr,
                                            [this](const ns::Notification&) { isEditingProject_ = true; }));
    observers_.push_back(centre.addObserver(kOGQProjectEditingEndedNotification, nullptr,
                                            [this](const ns::Notification&) { isEditingProject_ = false; }));
    // Comes last because the request uses the spinner and its answer the refresh control, both
    // made above.
    beginFirstDataRequest();
}

OGQCommunityProjectCollectionView::~OGQCommunityProjectCollectionView()
{
    // The observers go first, so that no callback reaches a grid being torn down; then the delayed
    // calls queued for this object are cancelled.
    observers_.clear();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void OGQCommunityProjectCollectionView::beginFirstDataRequestAttempt(long attempt)
{
    // A fresh retry still waiting is dropped, since this call takes its place. The numbered
    // attempt is queued under its own name.
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kBeginFirstDataRequest);
    if (networkRequestInProgress_)
        return;
    networkRequestInProgress_ = true;
    // With records on screen the request runs without the spinner.
    if (feedEmpty())
        activityIndicator_->startAnimating();
    const auto host = communityDelegate();
    std::weak_ptr<OGQCommunityProjectCollectionView> weak =
        std::static_pointer_cast<OGQCommunityProjectCollectionView>(shared_from_this());
    OGQCommunityCommands::submitNewCollectionProjectsQuery(
        host ? host->communityCollectionId() : std::nullopt, [weak, attempt](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            self->activityIndicator_->stopAnimating();
            self->networkRequestInProgress_ = false;
            // Requests that no pull started come through here too, so the control is ended only if
            // it is running.
            if (self->refreshControl_->isRefreshing())
                self->refreshControl_->endRefreshing();
            auto& loop = ns::RunLoop::main();
            // The feed is looked at now, not when the request was sent: if it holds records by
            // this time, an ordinary failure stays quiet.
            switch (OGQFirstPageOutcomeFor(error, attempt, feedEmpty())) {
            case OGQFirstPageOutcome::Show:
                self->showFirstNewData();
                break;
            case OGQFirstPageOutcome::RetryFresh:
                // Starts over at attempt 0, so an ordinary failure after it still gets its one
                // retry.
                loop.performSelector(ns::Selector::weak(self, kBeginFirstDataRequest,
                                                        &OGQCommunityProjectCollectionView::beginFirstDataRequest),
                                     kOGQCommunityRetryDelay);
                break;
            case OGQFirstPageOutcome::RetryOnce:
                // Carries the count on: a failure at attempt 0 queues attempt 1, and a failure at
                // 1 with the feed still empty ends in the alert.
                loop.performSelector(ns::Selector(self.get(), kBeginFirstDataRequestAttempt,
                                                  [weak, attempt] {
                                                      if (auto grid = weak.lock())
                                                          grid->beginFirstDataRequestAttempt(attempt + 1);
                                                  }),
                                     kOGQCommunityRetryDelay);
                break;
            case OGQFirstPageOutcome::Alert:
                self->showFolivoNetworkConnectivityAlert();
                break;
            case OGQFirstPageOutcome::Quiet:
                break;
            }
        });
}

void OGQCommunityProjectCollectionView::beginFollowUpDataRequest()
{
    if (networkRequestInProgress_)
        return;
    networkRequestInProgress_ = true;
    std::weak_ptr<OGQCommunityProjectCollectionView> weak =
        std::static_pointer_cast<OGQCommunityProjectCollectionView>(shared_from_this());
    OGQCommunityCommands::submitFollowupQuery(feed(), [weak](const ns::ErrorPtr& error) {
        auto self = weak.lock();
        if (!self)
            return;
        // Cleared before the records are shown, because didUpdateContentOffset asks nothing while
        // it is set, and the size change they bring may call for yet another page.
        self->networkRequestInProgress_ = false;
        if (!error) {
            self->showNewData(feed());
            return;
        }
        // Without a feed there was nothing to ask: the first page's own failure has spoken already.
        if (feedEmpty() && error->domain() != OGQContentErrorDomain)
            self->showFolivoNetworkConnectivityAlert();
        // Takes back the step made when this page was asked. In a grid 400 high a trigger at 1000
        // had moved by 600 to 1600; it returns to 1000, and scrolling beyond that asks again.
        self->paging_.followUpFailed();
    });
}

void OGQCommunityProjectCollectionView::showFirstNewData()
{
    // Told before the reload, so that the size change it brings sets the trigger outright, even
    // when the new content is shorter than the old.
    paging_.firstPageShown();
    reloadData();
}

// Inserts only the records the grid lacks, which leaves the cells already shown in place: with 20
// items shown and 30 records, items 20 to 29 go in. If the feed has not grown, nothing is
// inserted.
void OGQCommunityProjectCollectionView::showNewData(const std::shared_ptr<OGQCommunityCollectionData>& data)
{
    const long n = data ? long(data->assetCount()) : 0;
    // Comes before the insertion, whose size change reads the flag set here; the count recorded at
    // the end is what the next page is compared with.
    paging_.newPageArriving(std::uint64_t(n));
    const long shown = numberOfItemsInSection(0);
    if (n > shown) {
        std::vector<ns::IndexPath> paths;
        for (long i = shown; i < n; ++i)
            paths.push_back(ns::IndexPath::indexPathForItem(i, 0));
        performBatchUpdates([this, paths] { insertItemsAtIndexPaths(paths); }, nullptr);
    }
    paging_.newPageShown(std::uint64_t(numberOfItemsInSection(0)));
}

void OGQCommunityProjectCollectionView::didUpdateContentOffset()
{
    // The order of the two tests matters: contentOffsetChanged moves the trigger when it answers
    // true, so asking it during a request would use up the step without fetching a page.
    if (!networkRequestInProgress_ && paging_.contentOffsetChanged(contentOffset().y, frame().height()))
        beginFollowUpDataRequest();
}

void OGQCommunityProjectCollectionView::didUpdateContentSize()
{
    if (!paging_.contentSizeChanged(contentSize().height, frame().height()))
        return;
    // The offset is checked even if the user does not scroll, as short content may leave it past
    // the trigger already: content 300 high in a grid 400 high puts the trigger at 300 - 600 =
    // -300, and offset 0 asks the next page.
    ns::RunLoop::main().performSelector(
        ns::Selector::weak(std::static_pointer_cast<OGQCommunityProjectCollectionView>(shared_from_this()),
                           kDidUpdateContentOffset, &OGQCommunityProjectCollectionView::didUpdateContentOffset),
        std::chrono::milliseconds(0));
}

// Going offline does nothing, and coming back with records on screen keeps them as they are.
void OGQCommunityProjectCollectionView::updateNetworkState()
{
    if (online() && feedEmpty())
        beginFirstDataRequest();
}

// Asks without checking the network first; if that fails offline,
// showFolivoNetworkConnectivityAlert holds the alert back.
void OGQCommunityProjectCollectionView::enterForeground()
{
    if (feedEmpty())
        beginFirstDataRequest();
}

void OGQCommunityProjectCollectionView::showFolivoNetworkConnectivityAlert()
{
    // Offline the panel's notice speaks; while a project is edited nothing covers the editor.
    if (online() && !isEditingProject_)
        networkConnectivityAlert_->show();
}

long OGQCommunityProjectCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    auto current = feed();
    return current ? long(current->assetCount()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
OGQCommunityProjectCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    auto cell = dequeueReusableCellWithReuseIdentifier(OGQCommunityProjectCollectionViewCell::kIdentifier, path);
    auto current = feed();
    // A missing feed or a record of another type hands the cell null, which blanks it instead of
    // leaving the last project's content.
    if (auto projectCell = std::dynamic_pointer_cast<OGQCommunityProjectCollectionViewCell>(cell))
        projectCell->setAsset(
            current ? std::dynamic_pointer_cast<OGQCommunityProjectAsset>(current->assetAtIndex(path.item)) : nullptr);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
OGQCommunityProjectCollectionView::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&,
                                                                                   const std::string& kind,
                                                                                   const ns::IndexPath& path)
{
    if (kind != ui::CollectionElementKindSectionHeader)
        return nullptr;
    return dequeueReusableSupplementaryViewOfKind(kind, OGQCommunityProjectViewHeader::identifier(), path);
}

void OGQCommunityProjectCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                               const ns::IndexPath& path)
{
    // A tap offline is answered at once, so this shows the alert directly, without the online and
    // editing checks of showFolivoNetworkConnectivityAlert.
    if (!online()) {
        networkConnectivityAlert_->show();
        return;
    }
    auto current = feed();
    auto asset = current ? current->assetAtIndex(path.item) : nullptr;
    auto host = communityDelegate();
    // The id is text in the feed and a number for the host: "123" becomes 123, and text that does
    // not start with a number becomes 0.
    if (asset && host)
        host->openProjectWithFolivoId(std::int64_t(std::strtoll(asset->assetId().c_str(), nullptr, 10)));
}
