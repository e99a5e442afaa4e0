#include "app/organizer/OrganizerView.h"

#include "app/core/base/MemoryCommands.h"
#include "app/core/base/RootViewHost.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/AppDataConstants.h"
#include "device/kit/VoruzaDevice.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/page/ProjectOperations.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "app/organizer/GalleryProjectDelegate.h"
#include "app/organizer/PageCollectionView.h"
#include "app/organizer/PageCollectionViewCell.h"
#include "app/organizer/ProjectCollectionView.h"
#include "app/organizer/ProjectCollectionViewCell.h"
#include "app/organizer/ProjectCollectionViewLayout.h"
#include "platform/foundation/Log.h"

namespace {
constexpr std::int32_t kDrawingMode = 5;
constexpr std::int32_t kImageMode = 6;
constexpr std::int32_t kEyedropperMode = 7;
const char* const kAppModePath = "instance.appMode";

std::int32_t appMode()
{
    auto model = Model::instance();
    return model ? model->appMode() : 0;
}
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
    if (!projectCollectionView_)
        return;
    const std::int32_t mode = appMode();
    const bool covered = mode == kDrawingMode || mode == kImageMode || mode == kEyedropperMode;
    // Under the drawing screen the list leaves the window, so no spinner of the open page's stale rendition
    // keeps the program awake; back on the home screen it shows the projects' pages afresh.
    if (covered && projectCollectionView_->superview()) {
        projectCollectionView_->removeFromSuperview();
    } else if (!covered && !projectCollectionView_->superview()) {
        addSubview(projectCollectionView_);
        projectCollectionView_->reloadData();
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
    auto model = Model::instance();
    if (!model || !model->rootCollection()) {
        if (projectCollectionView_)
            projectCollectionView_->setHidden(true);
        return;
    }
    auto focused = focusProject();
    if (!projectCollectionView_) {
        projectCollectionView_ =
            ProjectCollectionView::initWithFrame(listFrame(), ProjectCollectionViewLayout::create());
        addSubview(projectCollectionView_);
    }
    auto collection = model->rootCollection();
    const std::int64_t index = focused ? collection->indexOfAsset(focused) : kTWKNotFound;
    projectCollectionView_->scrollToProjectIndex(index == kTWKNotFound ? -1 : long(index), false);
}

ui::Rect OrganizerView::listFrame() const
{
    // The application frame the cards' metrics are made for, at the top left of a larger window.
    const cg::Rect app = ViewConstants::appFrame();
    return {bounds().minX(), bounds().minY(), app.width(), app.height()};
}

void OrganizerView::layoutSubviews()
{
    if (projectCollectionView_)
        projectCollectionView_->setFrame(listFrame());
}

std::shared_ptr<PageCollectionView> OrganizerView::pageCollectionView() const
{
    auto model = Model::instance();
    auto focused = model ? TWKProjectAssetBehind(model->project()) : nullptr;
    if (!projectCollectionView_ || !projectCollectionView_->superview() || !focused)
        return nullptr;
    // The cards shown are those of the last layout pass.
    projectCollectionView_->layoutIfNeeded();
    for (const auto& path : projectCollectionView_->indexPathsForVisibleItems()) {
        auto card =
            std::dynamic_pointer_cast<ProjectCollectionViewCell>(projectCollectionView_->cellForItemAtIndexPath(path));
        if (card && card->project() == focused)
            return card->pageCollectionView();
    }
    return nullptr;
}

void OrganizerView::createProject()
{
    if (appMode() == 0 && projectCollectionView_)
        projectCollectionView_->createProject();
}

void OrganizerView::selectProject(const std::shared_ptr<TWKAnyProjectAsset>& handle)
{
    auto model = Model::instance();
    if (!model || !projectCollectionView_ || handle == model->project() || model->appMode() != 0)
        return;
    auto collection = model->rootCollection();
    const std::int64_t index = handle && collection ? collection->indexOfAsset(handle) : -1;
    if (handle && (!collection || index == kTWKNotFound))
        return;
    projectCollectionView_->scrollToProjectIndex(long(index), true);
}

void OrganizerView::selectGalleryProject(const std::shared_ptr<GalleryProjectAsset>& project)
{
    if (!galleryProjectDelegate_)
        galleryProjectDelegate_ = std::make_shared<GalleryProjectDelegate>();
    galleryProjectDelegate_->showProject(project);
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
