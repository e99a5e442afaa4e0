#include "publish/testing/PublishDoubles.h"

#include "platform/ui/containers/NavigationController.h"
#include "publish/VoruzaPublishWIPViewController.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/net/Reachability.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "publish/VoruzaPublishScreens.h"

namespace publish_testing {

void setOnline(bool online)
{
    // One provider serves every call, so going offline and online again changes the flags of the
    // same object.
    static const auto provider = std::make_shared<ns::SettableReachabilityProvider>();
    provider->setFlags(online ? std::uint32_t{ns::kReachabilityFlagsReachable} : 0u);
    ns::setReachabilityProvider(provider);
    auto monitor = VoruzaNetworkReachability::sharedNetworkReachability();
    (void)monitor->startNotifier();
    // Tells the monitor directly, so the new state does not depend on a notification arriving
    // first.
    monitor->handleNetworkChange(0);
}

bool RecordingPublishDelegate::shouldShowNetworkConnectionErrorAndCancel()
{
    calls.push_back("shouldShowNetworkConnectionErrorAndCancel");
    // While unset, the implements answer is already false; a caller that asks all the same gets
    // true.
    return offlineAnswer.value_or(true);
}

// Only the failure callbacks come through here, so errors is shorter than calls and the indexes
// differ: after a will-close and then a failure, errors[0] belongs to calls[1].
void RecordingPublishDelegate::record(const char* call, const ns::ErrorPtr& error)
{
    calls.push_back(call);
    errors.push_back(error);
}

std::shared_ptr<TestComponent> TestComponent::create(const VoruzaPublishScreenArguments& arguments)
{
    auto component = make<TestComponent>();
    component->identifier = arguments.identifier;
    component->revisionId = arguments.revisionId;
    component->delegate = arguments.delegate;
    return component;
}

void TestComponent::viewDidLoad()
{
    GXViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color{1, 1, 1, 1});
}

ui::Size TestComponent::componentSizeInContainerView(ui::View& container)
{
    const ui::Rect bounds = container.bounds();
    auto own = viewIfLoaded();
    // Orientation comes from the window once the view is in one, since a container may be narrower
    // than the screen; before that the container stands in. In a 1024x768 window a full-size
    // container gives 825x768, and in a 768x1024 one it gives 768x1024. A square counts as
    // portrait.
    const ui::Rect screen = own && own->window() ? own->window()->bounds() : bounds;
    const bool landscape = screen.size.width > screen.size.height;
    return {landscape ? landscapeWidth : bounds.size.width, bounds.size.height};
}

std::shared_ptr<VoruzaPublishComponentDelegate> TestComponent::componentDelegate() const
{
    // Null when the host is gone or does not also implement the component protocol.
    return std::dynamic_pointer_cast<VoruzaPublishComponentDelegate>(delegate.lock());
}

TestViewersScope::TestViewersScope()
{
    for (const char* name :
         {VoruzaPublishProjectDisplayViewControllerClass, VoruzaPublishWIPDisplayViewControllerClass})
        VoruzaPublishScreens::registerMaker(
            name, [](const VoruzaPublishScreenArguments& arguments) { return TestComponent::create(arguments); });
}

TestViewersScope::~TestViewersScope()
{
    VoruzaPublishScreens::registerMaker(VoruzaPublishProjectDisplayViewControllerClass, nullptr);
    VoruzaPublishScreens::registerMaker(VoruzaPublishWIPDisplayViewControllerClass, nullptr);
}

namespace {
// Weak, so remembering the editor does not prolong its life: last() gives null once its owners let
// go.
std::weak_ptr<FakePhotoEditor> lastEditor;
} // namespace

std::shared_ptr<FakePhotoEditor> FakePhotoEditor::create()
{
    auto editor = make<FakePhotoEditor>();
    lastEditor = editor;
    return editor;
}

std::shared_ptr<FakePhotoEditor> FakePhotoEditor::last()
{
    return lastEditor.lock();
}

void FakePhotoEditor::finishRender()
{
    // The completion is taken out and the member cleared before the call, so a completion that
    // enqueues another held render keeps the new one. A second call with nothing held does
    // nothing.
    if (auto completion = std::move(held_)) {
        held_ = nullptr;
        // A failure wins over a set renderResult; with neither, the image given to the render
        // comes back unchanged.
        completion(renderFails    ? std::nullopt
                   : renderResult ? renderResult
                                  : std::optional<cg::Image>(heldImage_),
                   renderFails);
    }
}

namespace {

class RecordedRender : public VoruzaUXImageEditorRenderContext {
public:
    void setProgressHandler(std::function<void(double)> handler) override { progress = std::move(handler); }
    std::function<void(double)> progress;
};

class RecordingCustomization : public ns::Object, public VoruzaImageEditorCustomization {
public:
    void setToolOrder(const std::vector<std::string>& tools) override { toolOrder = tools; }
    void setSupportedIpadOrientations(const std::vector<std::int64_t>& orientations) override
    {
        ipadOrientations = orientations;
    }
    std::vector<std::string> toolOrder;
    std::vector<std::int64_t> ipadOrientations;
};

} // namespace

std::shared_ptr<VoruzaUXImageEditorRenderContext>
FakePhotoEditor::enqueueHighResolutionRenderWithImage(const cg::Image& image, RenderCompletion completion)
{
    held_ = std::move(completion);
    heldImage_ = image;
    // Unless held, the completion runs inside this call, before the caller has received the render
    // context.
    if (!holdsRender)
        finishRender();
    return std::make_shared<RecordedRender>();
}

FakePhotoEditorScope::FakePhotoEditorScope()
{
    VoruzaPublishScreens::registerMaker(VoruzaUXImageEditorViewControllerClass,
                                        [](const VoruzaPublishScreenArguments&) { return FakePhotoEditor::create(); });
    VoruzaPublishScreens::registerMaker(VoruzaImageEditorCustomizationClass, [](const VoruzaPublishScreenArguments&) {
        return std::make_shared<RecordingCustomization>();
    });
}

// Only the makers are removed. The static render answers outlive the scope, so a test that changes
// them has to put them back.
FakePhotoEditorScope::~FakePhotoEditorScope()
{
    VoruzaPublishScreens::registerMaker(VoruzaUXImageEditorViewControllerClass, nullptr);
    VoruzaPublishScreens::registerMaker(VoruzaImageEditorCustomizationClass, nullptr);
}

std::shared_ptr<VoruzaPublishWIPViewController> presentedWIPEditor(const ui::ViewController& presenter)
{
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter.presentedViewController());
    if (!navigation || navigation->viewControllers().empty())
        return nullptr;
    // The front of the stack is the root, so the editor is found even with other screens pushed
    // above it; a root of another class gives null.
    return std::dynamic_pointer_cast<VoruzaPublishWIPViewController>(navigation->viewControllers().front());
}

} // namespace publish_testing
