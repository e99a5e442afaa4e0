/*
 * Puts publishing screens and the viewer component on screen, takes them down again and tells
 * their delegates. A publishing screen goes up with the upload flag cleared; on its way down the
 * flag decides whether the project or WIP specs are reset, and a cancel is tracked unless the
 * success screen was the one closed. The viewer is remembered with its action type when presented,
 * and both ways of dismissing it do nothing when none is remembered. Completions go back through
 * the shared instance instead of capturing this object.
 */
#include "publish/VoruzaPublish.h"

#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "platform/ui/containers/NavigationController.h"
#include "publish/VoruzaPublishComponent.h"
#include "publish/VoruzaPublishSuccessViewController.h"

namespace {

// The close callbacks of a publishing screen's action type, sent when the host answers them.
void sendWillClose(VoruzaPublishActionType type, VoruzaPublishDelegate* delegate)
{
    // The cast yields null for a null delegate and for one of another kind, so either simply
    // receives no callback. The gates rely on this when they pass no delegate.
    if (type == VoruzaPublishActionTypeProjectPublish) {
        if (auto* host = dynamic_cast<VoruzaPublishProjectDelegate*>(delegate))
            host->projectPublishWillClose();
    } else if (type == VoruzaPublishActionTypeWIPPublish) {
        if (auto* host = dynamic_cast<VoruzaPublishWIPDelegate*>(delegate))
            host->wipPublishWillClose();
    } else if (type == VoruzaPublishActionTypeProfileEdit) {
        if (auto* host = dynamic_cast<VoruzaPublishProfileDelegate*>(delegate))
            host->profileEditWillClose();
    }
}

void sendDidClose(VoruzaPublishActionType type, VoruzaPublishDelegate* delegate)
{
    if (type == VoruzaPublishActionTypeProjectPublish) {
        if (auto* host = dynamic_cast<VoruzaPublishProjectDelegate*>(delegate))
            host->projectPublishDidClose();
    } else if (type == VoruzaPublishActionTypeWIPPublish) {
        if (auto* host = dynamic_cast<VoruzaPublishWIPDelegate*>(delegate))
            host->wipPublishDidClose();
    } else if (type == VoruzaPublishActionTypeProfileEdit) {
        if (auto* host = dynamic_cast<VoruzaPublishProfileDelegate*>(delegate))
            host->profileEditDidClose();
    }
}

// This is a range test, so it depends on the order of the enumerators: whatever is declared from
// project publish up to profile edit counts as publishing.
bool isPublishing(VoruzaPublishActionType type)
{
    return type >= VoruzaPublishActionTypeProjectPublish && type <= VoruzaPublishActionTypeProfileEdit;
}

} // namespace

void VoruzaPublish::presentPublishNavigationController(const std::shared_ptr<ui::NavigationController>& navigation,
                                                       const std::shared_ptr<ui::ViewController>& presenter,
                                                       VoruzaPublishActionType actionType,
                                                       const std::shared_ptr<VoruzaPublishDelegate>&)
{
    if (!isPublishing(actionType))
        return;
    // Cleared for each presentation, so that an upload reached in an earlier publish does not
    // carry over into this one.
    reachedUpload_ = false;
    if (presenter && navigation)
        presenter->presentViewController(navigation, true);
}

void VoruzaPublish::dismissPublishNavigationController(const std::shared_ptr<ui::NavigationController>& navigation,
                                                       VoruzaPublishActionType actionType,
                                                       const std::shared_ptr<VoruzaPublishDelegate>& delegate)
{
    // Sent before the dismissal starts, and also when there is no navigation controller left to
    // dismiss.
    sendWillClose(actionType, delegate.get());
    // Closing the success screen ends a publish that succeeded: no cancel to report.
    const bool succeeded =
        navigation && !navigation->viewControllers().empty() &&
        dynamic_cast<VoruzaPublishSuccessViewController*>(navigation->viewControllers().front().get());
    // Whether the publish succeeded is worked out beforehand, while the controller stack is still
    // there to inspect. The delegate is captured strongly, so it lives until its did-close call.
    auto closed = [actionType, delegate, succeeded] {
        auto& kit = sharedInstance();
        const bool publishing =
            actionType == VoruzaPublishActionTypeProjectPublish || actionType == VoruzaPublishActionTypeWIPPublish;
        // Profile editing is left out, so closing the editor keeps the profile specs, which the
        // save and the last-editor call read later. Once the upload was reached, the project or
        // WIP specs are kept as well.
        if (publishing && !kit.publishDidReachUploadBeforeDismissal()) {
            const bool project = actionType == VoruzaPublishActionTypeProjectPublish;
            if (project)
                VoruzaPublishProjectSpecs::sharedSpecs()->resetSpecs();
            else
                VoruzaPublishWIPSpecs::sharedSpecs()->resetSpecs();
            // Closing a project form before upload resets the project specs and tracks a cancel
            // for the project target. Closing the success screen with the flag still unset resets
            // them too but tracks nothing.
            if (!succeeded)
                VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypePublishUXCancel,
                                                               project ? VoruzaAnalyticsShareTargetFolivoProject
                                                                       : VoruzaAnalyticsShareTargetFolivoWIP);
        }
        // Comes last, so the host hears of the close after the specs have been reset.
        sendDidClose(actionType, delegate.get());
    };
    // Without a navigation controller there is no animation to wait for, so the closing steps run
    // before this call returns.
    if (navigation)
        navigation->dismissViewControllerAnimated(true, closed);
    else
        closed();
}

void VoruzaPublish::presentPublishComponent(const std::shared_ptr<ui::ViewController>& component,
                                            const std::shared_ptr<ui::ViewController>& presenter,
                                            VoruzaPublishActionType actionType)
{
    if (actionType != VoruzaPublishActionTypeProjectView && actionType != VoruzaPublishActionTypeWIPView)
        return;
    // The component itself is remembered, not the container made below, because the dismissals
    // start from it.
    currentComponent_ = component;
    currentComponentActionType_ = actionType;
    // Made with the first component and reused for later ones.
    if (!transitionDelegate_)
        transitionDelegate_ = VoruzaPublishComponentModalTransitionDelegate::create();
    auto container = VoruzaPublishComponentNavigationController::createWithComponentViewController(component);
    container->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    container->setModalPresentationCapturesStatusBarAppearance(true);
    container->setTransitioningDelegate(transitionDelegate_);
    if (presenter)
        presenter->presentViewController(container, true);
}

void VoruzaPublish::dismissPublishComponent()
{
    // The local copy keeps the component alive through the will-close callback, even if the host's
    // code changes what is remembered.
    auto component = currentComponent_;
    if (!component)
        return;
    // A controller that is not a VoruzaPublishComponent is still dismissed, only without
    // callbacks.
    auto* adopted = dynamic_cast<VoruzaPublishComponent*>(component.get());
    auto delegate = adopted ? adopted->componentDelegate() : nullptr;
    if (delegate)
        delegate->componentWillClose();
    // The did-close call comes while the component is still recorded as current; the record is
    // cleared right after it.
    component->dismissViewControllerAnimated(true, [delegate] {
        if (delegate)
            delegate->componentDidClose();
        auto& kit = sharedInstance();
        kit.currentComponent_.reset();
        kit.currentComponentActionType_ = VoruzaPublishActionTypeNone;
    });
}

void VoruzaPublish::dismissViewer(VoruzaPublishActionType type, bool animated, std::function<void()> completion)
{
    // The type must match as well: asking to dismiss a WIP viewer while a project viewer is up
    // does nothing, and the completion is not run.
    if (!currentComponent_ || currentComponentActionType_ != type)
        return;
    // The controller that presented the component's container.
    ui::ViewController* top = currentComponent_.get();
    // The component sits inside its container, and the container is what was presented, so the
    // climb goes on until a controller has no parent.
    while (top->parentViewController())
        top = top->parentViewController();
    if (auto* presenter = top->presentingViewController())
        presenter->dismissViewControllerAnimated(animated, std::move(completion));
}
