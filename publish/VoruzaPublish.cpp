#include "publish/VoruzaPublish.h"

#include "publish/base/VoruzaPublishUser.h"

#include "publish/kit/base/GXLocalization.h"

VoruzaPublish& VoruzaPublish::sharedInstance()
{
    static VoruzaPublish kit;
    return kit;
}

void VoruzaPublish::showProfileEditorWithSpecs(const std::optional<ns::DictionaryPtr>& specs,
                                               const std::shared_ptr<ui::ViewController>& presenter,
                                               const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate)
{
    // Copied first: the editor may install another while it runs.
    if (auto editor = profileEditor_)
        editor->showProfileEditor(specs, presenter, delegate);
}

void VoruzaPublish::showWorkInProgressWithId(const ns::Value& wipId,
                                             const std::shared_ptr<ui::ViewController>& presenter,
                                             const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate)
{
    current_ = Screen{Screen::Kind::WorkInProgress, wipId, presenter, delegate, {}, std::nullopt};
}

void VoruzaPublish::dismissWorkInProgressViewerAnimated(bool, std::function<void()> completion)
{
    dismiss(Screen::Kind::WorkInProgress, std::move(completion));
}

void VoruzaPublish::showProjectWithId(const ns::Value& projectId, const std::shared_ptr<ui::ViewController>& presenter,
                                      const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate)
{
    current_ = Screen{Screen::Kind::Project, projectId, presenter, delegate, {}, std::nullopt};
}

void VoruzaPublish::dismissProjectViewerAnimated(bool, std::function<void()> completion)
{
    dismiss(Screen::Kind::Project, std::move(completion));
}

void VoruzaPublish::showProjectEditorWithSpecs(const VoruzaPublishProjectSpecs& specs,
                                               const std::shared_ptr<ui::ViewController>& presenter,
                                               const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    current_ = Screen{Screen::Kind::ProjectEditor, specs.projectId, presenter, {}, delegate, specs};
}

void VoruzaPublish::dismiss(Screen::Kind kind, std::function<void()> completion)
{
    if (!current_ || current_->kind != kind)
        return;
    auto delegate = current_->componentDelegate.lock();
    if (delegate)
        delegate->componentWillClose();
    current_.reset();
    if (completion)
        completion();
    if (delegate)
        delegate->componentDidClose();
}

bool VoruzaPublish::isFolivoApp() const
{
    return GXKitBundle::isFolivoApp();
}

void VoruzaPublish::setIsFolivoApp(bool folivo)
{
    GXKitBundle::setIsFolivoApp(folivo);
}

std::shared_ptr<ns::Bundle> VoruzaPublish::bundle()
{
    return GXKitBundle::bundle();
}

std::shared_ptr<VoruzaPublishUser> VoruzaPublish::currentUser()
{
    return VoruzaPublishUser::currentUser();
}
