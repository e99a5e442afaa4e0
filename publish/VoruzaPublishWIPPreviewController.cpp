/*
 * Works on the image held in the shared VoruzaPublishWIPSpecs: viewDidLoad shows it, goEdit
 * replaces it with the editor's render, and goContinue moves on from it, either by pushing the
 * form or by dismissing the screens and starting the upload. The image is not handed over in these
 * steps; the shared specs carry it. While a render is pending, setEditingImage keeps Next and Edit
 * disabled, so the user can't continue with the picture as it was before the edit.
 */
#include "publish/VoruzaPublishWIPPreviewController.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishTitleView.h"
#include "publish/VoruzaPublishWIPViewController.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXButton.h"

namespace {

std::string previewText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

} // namespace

std::shared_ptr<VoruzaPublishWIPPreviewController> VoruzaPublishWIPPreviewController::create()
{
    return make<VoruzaPublishWIPPreviewController>();
}

// A navigation controller labels the back button of a pushed screen with the title of the screen
// below it, so this is what the form's back button reads. This screen's own bar shows the view
// from createPublishTitleView instead.
VoruzaPublishWIPPreviewController::VoruzaPublishWIPPreviewController()
{
    setTitle(previewText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_PREVIEW_TITLE", "Back"));
}

void VoruzaPublishWIPPreviewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color{0, 0, 0, 1});
    wipImageView_ = ui::ImageView::create();
    // The specs may hold no image. The view then stays empty, and goEdit returns early.
    if (auto image = VoruzaPublishWIPSpecs::sharedSpecs()->wipImage())
        wipImageView_->setImage(*image);
    wipImageView_->setFrame(view()->bounds());
    wipImageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    wipImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    view()->addSubview(wipImageView_);
    // Added after the image, so it is drawn above it. It stays still until goEdit has presented
    // the editor, and setEditingImage(false) stops it.
    editingIndicatorView_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    editingIndicatorView_->setFrame(view()->bounds());
    editingIndicatorView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view()->addSubview(editingIndicatorView_);
    setupNavigationBar();
}

void VoruzaPublishWIPPreviewController::setupNavigationBar()
{
    auto me = std::static_pointer_cast<VoruzaPublishWIPPreviewController>(shared_from_this());
    // nextItem_ and editItem_ are members, so a shared pointer captured in their handlers would
    // form a cycle and keep the screen alive. With the weak one, a tap that arrives after the
    // screen is gone does nothing.
    std::weak_ptr<VoruzaPublishWIPPreviewController> weak = me;
    auto close = GXButton::create();
    close->titleLabel()->setFont(cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17)));
    close->setTitle(previewText("IDS_FOLIVOSDK_PUBLISH_WIP_CLOSE", "Close"), ui::ControlStateNormal);
    close->setTitleColor(FolivoColor::sdkTextColor(), ui::ControlStateNormal);
    close->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishWIPPreviewController::goClose);
    close->sizeToFit();
    navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));

    const std::string next = previewText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_NEXT_BUTTON_TITLE", "Next");
    nextItem_ = ui::BarButtonItem::createWithTitle(next, ui::BarButtonItemStyle::Plain,
                                                   ns::Selector(this, "goContinue", [weak] {
                                                       if (auto self = weak.lock())
                                                           self->goContinue();
                                                   }));
    nextItem_->setAccessibilityLabel(next);
    // Without an editor, spaceItem_ and editItem_ stay null, which setEditingImage allows for.
    if (VoruzaPublishPhotoEditor::isEditorPresent()) {
        spaceItem_ = ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FixedSpace, {});
        spaceItem_->setWidth(20);
        const std::string edit = previewText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_EDIT_BUTTON_TITLE", "Edit");
        editItem_ = ui::BarButtonItem::createWithTitle(edit, ui::BarButtonItemStyle::Plain,
                                                       ns::Selector(this, "goEdit", [weak] {
                                                           if (auto self = weak.lock())
                                                               self->goEdit();
                                                       }));
        editItem_->setAccessibilityLabel(edit);
        // From the right edge inwards.
        navigationItem()->setRightBarButtonItems({nextItem_, spaceItem_, editItem_});
    } else {
        navigationItem()->setRightBarButtonItems({nextItem_});
    }
    navigationItem()->setTitleView(createPublishTitleView());
}

std::shared_ptr<ui::View> VoruzaPublishWIPPreviewController::createPublishTitleView()
{
    const bool pad = isPad();
    // A tablet outside the Folivo app gets the long title; a phone, or a tablet inside that app,
    // gets the short one.
    const bool shortTitle = VoruzaPublish::sharedInstance().isFolivoApp() || !pad;
    const std::string title = shortTitle ? previewText("IDS_FOLIVOSDK_PUBLISH_WRAPPER_TITLE_FOR_FOLIVO_APPS", "Publish")
                                         : previewText("IDS_FOLIVOSDK_PUBLISH_WRAPPER_TITLE", "Publish on Folivo");
    // rfind starting at 0 is a prefix test: "en_GB" matches, while "de_DE" on a phone falls
    // through to the empty view. The leading :: on the call is needed because this member hides
    // the free function of the same name.
    if (pad || ns::Locale::currentLocaleIdentifier().rfind("en_", 0) == 0)
        return ::createPublishTitleView(title);
    // A phone in another language shows no title.
    auto empty = ui::View::create();
    empty->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return empty;
}

void VoruzaPublishWIPPreviewController::goClose()
{
    if (dismissBlock_)
        dismissBlock_();
}

void VoruzaPublishWIPPreviewController::goContinue()
{
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // With this bit set the form takes over and does its own closing and publishing. It gets the
    // delegate so that its calls reach the same host, and the return keeps wipPublishWillClose
    // from being sent here too.
    if (specs->editingOptions() & VoruzaPublishWIPEditingOptionDetails) {
        auto editor = VoruzaPublishWIPViewController::create();
        editor->setDelegate(delegate_);
        if (auto* navigation = navigationController())
            navigation->pushViewController(editor, true);
        return;
    }
    auto host = delegate();
    if (host)
        host->wipPublishWillClose();
    VoruzaPublish::sharedInstance().setPublishDidReachUploadBeforeDismissal(true);
    // The controller that presented the publishing screens, read once they are gone.
    ui::ViewController* top = this;
    // Climbs out of the navigation controller to the outermost container, whose presenter has to
    // be fetched before the dismissal cuts that link.
    while (top->parentViewController())
        top = top->parentViewController();
    ui::ViewController* presenter = top->presentingViewController();
    auto self = std::static_pointer_cast<VoruzaPublishWIPPreviewController>(shared_from_this());
    std::weak_ptr<VoruzaPublishWIPPreviewController> weak = self;
    std::weak_ptr<ui::ViewController> weakPresenter =
        presenter ? std::static_pointer_cast<ui::ViewController>(presenter->shared_from_this()) : nullptr;
    // Runs once the dismissal has finished, so the strong self keeps the screen, and with it the
    // way to the delegate, until then. The presenter is held weakly and may come out null. A
    // non-null originalWIPId publishes a revision of that work, a null one a new work.
    // wipPublishDidClose answers the wipPublishWillClose sent above.
    const auto publish = [self, weak, weakPresenter] {
        auto presenting = weakPresenter.lock();
        auto host = weak.lock() ? weak.lock()->delegate() : nullptr;
        if (!VoruzaPublishWIPSpecs::sharedSpecs()->originalWIPId().isNull())
            VoruzaPublish::publishWIPRevisionWithPresentingViewController(presenting, host, nullptr);
        else
            VoruzaPublish::sharedInstance().publishWIPWithPresentingViewController(presenting, host, nullptr);
        if (host)
            host->wipPublishDidClose();
        (void)self; // held until the upload has been started
    };
    if (presenter)
        presenter->dismissViewControllerAnimated(true, publish);
    else
        publish();
}

void VoruzaPublishWIPPreviewController::goEdit()
{
    if (!VoruzaPublishPhotoEditor::canEdit())
        return;
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    if (!specs->wipImage())
        return;
    // A copy, because the render callback replaces the image in the specs. The editor and the
    // render both start from this one.
    const cg::Image image = *specs->wipImage();
    auto self = std::static_pointer_cast<VoruzaPublishWIPPreviewController>(shared_from_this());
    auto editor = VoruzaPublishPhotoEditor::makeEditor(image, self);
    auto controller = std::dynamic_pointer_cast<ui::ViewController>(editor);
    if (!controller)
        return;
    std::weak_ptr<VoruzaPublishWIPPreviewController> weak = self;
    // The dimming and the indicator wait until the editor has been presented, so the user finds
    // them only on returning to the preview.
    presentViewController(controller, true, [weak] {
        if (auto preview = weak.lock()) {
            preview->editingIndicatorView_->startAnimating();
            preview->wipImageView_->setAlpha(0.25);
        }
    });
    // Set before the render is queued, so that the callback's setEditingImage(false) comes after
    // it and the buttons don't stay disabled.
    setEditingImage(true);
    auto render = editor->enqueueHighResolutionRenderWithImage(
        image, [weak](const std::optional<cg::Image>& result, bool failed) {
            auto preview = weak.lock();
            if (!preview)
                return;
            // A failed or empty render leaves the specs and the shown image as they were and just
            // undoes the dimming.
            if (!result || failed) {
                preview->wipImageView_->setAlpha(1);
            } else {
                // Stored in the specs as well as shown, since the form takes its thumbnail from
                // there.
                VoruzaPublishWIPSpecs::sharedSpecs()->setWipImage(*result);
                preview->wipImageView_->setImage(*result);
                ui::View::animateWithDuration(0.3, [preview] { preview->wipImageView_->setAlpha(1); });
            }
            preview->setEditingImage(false);
        });
    if (render)
        render->setProgressHandler([](double) {});
}

// Switches the buttons both ways but only ever stops the indicator; goEdit starts it. The tests
// cover a call before viewDidLoad and a bar without Edit.
void VoruzaPublishWIPPreviewController::setEditingImage(bool editing)
{
    editingImage_ = editing;
    if (!editing && editingIndicatorView_)
        editingIndicatorView_->stopAnimating();
    if (nextItem_)
        nextItem_->setEnabled(!editing);
    if (editItem_)
        editItem_->setEnabled(!editing);
}

void VoruzaPublishWIPPreviewController::photoEditor(VoruzaUXImageEditorViewController& editor, const cg::Image&)
{
    // The edited image comes with the render.
    VoruzaPublishPhotoEditor::dismissEditor(editor);
}

// Cancelling frees Next and Edit without waiting for the render callback.
void VoruzaPublishWIPPreviewController::photoEditorCanceled(VoruzaUXImageEditorViewController& editor)
{
    setEditingImage(false);
    VoruzaPublishPhotoEditor::dismissEditor(editor);
}
