#include "publish/viewers/VoruzaPublishProjectInfoController.h"

#include "platform/ui/controls/Label.h"
#include "publish/base/VoruzaPublishContent.h"
#include "publish/kit/base/FolivoColor.h"

std::shared_ptr<VoruzaPublishProjectInfoController>
VoruzaPublishProjectInfoController::create(std::shared_ptr<VoruzaPublishProject> project,
                                           std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate,
                                           std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customization)
{
    auto info = make<VoruzaPublishProjectInfoController>();
    info->project_ = std::move(project);
    info->delegate_ = std::move(delegate);
    info->customizationDelegate_ = std::move(customization);
    return info;
}

void VoruzaPublishProjectInfoController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    view()->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    const std::string title = project_ && project_->title ? *project_->title : std::string();
    setTitle(title);
    auto label = ui::Label::create();
    label->setFrame({12, 12, view()->bounds().width() - 24, 44});
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label->setText(title);
    label->setTextColor(FolivoColor::folivoContentTitleColor());
    view()->addSubview(label);
}
