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
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace {
constexpr double kButtonWidth = 320;
constexpr double kButtonHeight = 56;
constexpr std::int32_t kDrawingMode = 5;
constexpr std::int32_t kImageMode = 6;
} // namespace

std::shared_ptr<OrganizerView> OrganizerView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<OrganizerView>();
    view->setFrame(frame);
    view->setBackgroundColor(ui::Color{0.96, 0.96, 0.96, 1});
    return view;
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
        if (projectButton_)
            projectButton_->setHidden(true);
        return;
    }
    if (!projectButton_) {
        projectButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
        projectButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
        projectButton_->setBackgroundColor(ui::Color{0.16, 0.45, 0.85, 1});
        std::weak_ptr<OrganizerView> weak = std::static_pointer_cast<OrganizerView>(shared_from_this());
        projectButton_->addTarget(ns::Selector(this, "openFocusedProject",
                                               [weak] {
                                                   if (auto self = weak.lock())
                                                       self->openFocusedProject();
                                               }),
                                  ui::ControlEventTouchUpInside);
        addSubview(projectButton_);
    }
    projectButton_->setTitle(project->name(), ui::ControlStateNormal);
    projectButton_->setHidden(false);
    layoutSubviews();
}

void OrganizerView::layoutSubviews()
{
    if (!projectButton_)
        return;
    const ui::Rect b = bounds();
    projectButton_->setFrame({b.minX() + (b.width() - kButtonWidth) / 2, b.minY() + (b.height() - kButtonHeight) / 2,
                              kButtonWidth, kButtonHeight});
}

void OrganizerView::openFocusedProject()
{
    auto model = Model::instance();
    // Only from the home screen: a page already open stays as it is.
    if (!model || model->appMode() != 0 || model->pageContents() || !pageOpener_)
        return;
    auto project = TWKProjectAssetBehind(model->project());
    auto page = project && project->documentCount() > 0 ? project->documentAtIndex(0) : nullptr;
    if (!page)
        return;
    pageOpener_(page->guid());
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
