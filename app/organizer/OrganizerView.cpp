#include "app/organizer/OrganizerView.h"

#include "app/core/base/MemoryCommands.h"
#include "app/core/base/RootViewHost.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/AppDataConstants.h"
#include "device/kit/VoruzaDevice.h"
#include "app/model/Model.h"
#include "app/page/ProjectOperations.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "app/organizer/PageCollectionView.h"
#include "app/organizer/PageCollectionViewCell.h"
#include "app/organizer/PageCollectionViewLayout.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "platform/foundation/Log.h"

namespace {
// As the project list sets up each card's page list.
constexpr double kScrollingSpeed = 600;
constexpr double kScrollingTrigger = 100;
constexpr std::int32_t kDrawingMode = 5;
constexpr std::int32_t kImageMode = 6;
constexpr std::int32_t kEyedropperMode = 7;
const char* const kAppModePath = "instance.appMode";
} // namespace

std::shared_ptr<OrganizerView> OrganizerView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<OrganizerView>();
    view->setFrame(frame);
    view->setBackgroundColor(ui::Color{0.96, 0.96, 0.96, 1});
    ns::ClassObject::named("Model")->addObserver(
        view.get(), kAppModePath, [raw = view.get()](const std::string&, ns::Object&) { raw->appModeChanged(); });
    return view;
}

OrganizerView::~OrganizerView()
{
    ns::ClassObject::named("Model")->removeObserver(this);
}

void OrganizerView::appModeChanged()
{
    if (!pageCollectionView_)
        return;
    auto model = Model::instance();
    const std::int32_t mode = model ? model->appMode() : 0;
    const bool covered = mode == kDrawingMode || mode == kImageMode || mode == kEyedropperMode;
    // Under the drawing screen the list lets its pages go, so no spinner of the open page's stale rendition
    // keeps the program awake; back on the home screen it shows the focused project's pages afresh.
    if (covered && pageCollectionView_->project()) {
        pageCollectionView_->setProject(nullptr);
        pageCollectionView_->setHidden(true);
    } else if (!covered && !pageCollectionView_->project()) {
        if (auto project = model ? TWKProjectAssetBehind(model->project()) : nullptr) {
            pageCollectionView_->setProject(project);
            pageCollectionView_->setHidden(false);
        }
    }
}

std::shared_ptr<TWKAnyProjectAsset> OrganizerView::focusProject()
{
    auto model = Model::instance();
    if (!model)
        return nullptr;
    auto collection = model->rootCollection();
    if (!collection)
        return nullptr;
    // A focused project that is still in the store stays focused.
    if (auto focused = model->project();
        focused && !focused->isDeleted() && collection->indexOfAsset(focused) != kTWKNotFound)
        return focused;
    if (collection->assetCount() == 0) {
        if (auto error = ProjectOperations::createProjectWithName(AppDataConstants::pellocBookPrefix(), true)) {
            ns::logError("OrganizerView: no project could be created: " + error->description());
            return nullptr;
        }
        return model->project();
    }
    auto first = collection->assetAtIndex(0);
    model->setProject(first);
    return first;
}

void OrganizerView::projectsLoaded()
{
    auto project = TWKProjectAssetBehind(focusProject());
    if (!project) {
        if (pageCollectionView_)
            pageCollectionView_->setHidden(true);
        return;
    }
    if (!pageCollectionView_) {
        auto layout = PageCollectionViewLayout::create();
        layout->setScrollingSpeed(kScrollingSpeed);
        layout->setScrollingTriggerEdgeInsets(
            {kScrollingTrigger, kScrollingTrigger, kScrollingTrigger, kScrollingTrigger});
        pageCollectionView_ = PageCollectionView::initWithFrame(cardFrame(), layout);
        addSubview(pageCollectionView_);
    }
    if (pageCollectionView_->project() != project)
        pageCollectionView_->setProject(project);
    pageCollectionView_->setHidden(false);
}

ui::Rect OrganizerView::cardFrame() const
{
    const double left = OrganizerConstants::projectCollectionProjectSectionInset().left;
    const cg::Size card = OrganizerConstants::projectCollectionProjectSectionItemSize();
    return {bounds().minX() + left, bounds().minY(), card.width, card.height};
}

void OrganizerView::layoutSubviews()
{
    if (pageCollectionView_)
        pageCollectionView_->setFrame(cardFrame());
}

void OrganizerView::selectProject(const std::shared_ptr<TWKAnyProjectAsset>& handle)
{
    auto model = Model::instance();
    if (!model || !handle)
        return;
    model->setProject(handle);
    if (pageCollectionView_)
        pageCollectionView_->setProject(TWKProjectAssetBehind(handle));
}

void OrganizerView::openPageAtCell(const std::shared_ptr<ui::CollectionViewCell>& cell,
                                   const std::shared_ptr<ui::CollectionView>&)
{
    auto pageCell = std::dynamic_pointer_cast<PageCollectionViewCell>(cell);
    if (pageCell && !pageCell->documentGuid().empty())
        openPageWithGuid(pageCell->documentGuid());
}

void OrganizerView::openPageWithGuid(const std::string& guid)
{
    auto model = Model::instance();
    if (!model || model->appMode() != 0 || model->pageContents() || !pageOpener_)
        return;
    pageOpener_(guid);
    // Opened: the drawing screen comes in with its tool bar.
    if (model->appMode() != kDrawingMode)
        return;
    if (auto root = RootViewHost::current())
        root->enterDrawingScreen();
    MemoryCommands::flushCaches();
}

void OrganizerView::closePage()
{
    auto model = Model::instance();
    if (!model || (model->appMode() != kDrawingMode && model->appMode() != kImageMode))
        return;
    if (pageCloser_)
        pageCloser_();
    if (auto host = DrawingScreenHost::current())
        if (auto container = host->pellocContainerView())
            container->setHidden(true);
    if (auto device = VoruzaDevice::sharedInstanceIfMade())
        device->dismissNibbetMenuAnimated(true);
    if (auto root = RootViewHost::current())
        root->releasePellocToolsView();
}
