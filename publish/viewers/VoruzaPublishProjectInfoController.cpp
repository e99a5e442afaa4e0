/*
 * Builds the info screen in two stages: create() stores the project and weak delegates, and
 * viewDidLoad() later styles the screen and fills it with the info panel. The styling lives in a
 * free function that works on a plain GXViewController, so another info screen can use it too.
 */
#include "publish/viewers/VoruzaPublishProjectInfoController.h"

#include "platform/ui/containers/NavigationItem.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/GXProjectInfoView.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

void viewer_info::setUpInfoScreen(GXViewController& screen, const std::string& title)
{
    const bool clear = screen.isPresentedFromSDK() && isPad();
    screen.view()->setBackgroundColor(clear ? ui::Color{0, 0, 0, 0} : FolivoColor::folivoContentBackgroundColor());
    screen.setTitle(title);
    if (isPad())
        return;
    auto close = GXBarButton::create({0, 0, 33, 32});
    close->setImage(project_viewer::kitImage("icon_close_dark"), ui::ControlStateNormal);
    // shared_from_this() returns a base class pointer, and the action needs a GXViewController to
    // call goClose on. The screen must already be owned by a shared_ptr here.
    auto self = std::static_pointer_cast<GXViewController>(screen.shared_from_this());
    close->addAction(ui::ControlEventTouchUpInside, self, &GXViewController::goClose);
    screen.navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));
}

std::shared_ptr<VoruzaPublishProjectInfoController>
VoruzaPublishProjectInfoController::create(std::shared_ptr<VoruzaPublishProject> project,
                                           std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate,
                                           std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customization)
{
    // The constructor is protected, so the object is made through make(), which the befriended
    // ui::ViewController provides.
    auto info = make<VoruzaPublishProjectInfoController>();
    info->project_ = std::move(project);
    info->delegate_ = std::move(delegate);
    info->customizationDelegate_ = std::move(customization);
    return info;
}

void VoruzaPublishProjectInfoController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    viewer_info::setUpInfoScreen(*this, project_viewer::text("IDS_FOLIVOSDK_PROJECT_INFO_TITLE", "Info"));
    // Without a project the screen keeps its title and background but stays empty, and infoView()
    // remains null.
    if (!project_)
        return;
    infoView_ = GXProjectInfoView::create(view()->bounds(), project_, delegate_, customizationDelegate_);
    // The bounds at load time may not be the final ones, so the panel stretches both ways with the
    // view.
    infoView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view()->addSubview(infoView_);
}
