#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishComponent.h"
#include "publish/VoruzaPublishPhotoEditor.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXViewController.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishWIPViewController;

namespace publish_testing {

// The network as the facade's offline check sees it: installs a settable reachability and tells the shared monitor.
void setOnline(bool online);

// The work-in-progress editor at the root of what the presenter presents, or none.
std::shared_ptr<VoruzaPublishWIPViewController> presentedWIPEditor(const ui::ViewController& presenter);

// A host of every facade protocol that records its calls, in order, by name ("projectPublishDidFail" ...), with
// the errors it was given. The implements answers are settable: an unset offline answer is "not implemented".
class RecordingPublishDelegate : public VoruzaPublishProjectDelegate,
                                 public VoruzaPublishWIPDelegate,
                                 public VoruzaPublishProfileDelegate,
                                 public VoruzaPublishProjectViewDelegate,
                                 public VoruzaPublishWIPViewDelegate {
public:
    std::vector<std::string> calls;
    std::vector<ns::ErrorPtr> errors;
    std::optional<bool> offlineAnswer;

    bool implementsShouldShowNetworkConnectionErrorAndCancel() const override { return offlineAnswer.has_value(); }
    bool shouldShowNetworkConnectionErrorAndCancel() override;
    void componentWillClose() override { calls.push_back("componentWillClose"); }
    void componentDidClose() override { calls.push_back("componentDidClose"); }
    void projectPublishWillClose() override { calls.push_back("projectPublishWillClose"); }
    void projectPublishDidClose() override { calls.push_back("projectPublishDidClose"); }
    void projectPublishDidFail(const ns::ErrorPtr& error) override { record("projectPublishDidFail", error); }
    void projectEditDidFail(const ns::ErrorPtr& error) override { record("projectEditDidFail", error); }
    void wipPublishWillClose() override { calls.push_back("wipPublishWillClose"); }
    void wipPublishDidClose() override { calls.push_back("wipPublishDidClose"); }
    void wipPublishDidFail(const ns::ErrorPtr& error) override { record("wipPublishDidFail", error); }
    void wipPublishDidStart() override { calls.push_back("wipPublishDidStart"); }
    void wipPublishImageUploadBytesWritten(std::uint64_t written, std::int64_t total, std::int64_t expected) override
    {
        progress.push_back({static_cast<std::int64_t>(written), total, expected});
    }
    bool implementsWipPublishDidComplete() const override { return true; }
    std::shared_ptr<ui::ViewController> wipPublishDidComplete(const ns::Value& wipId,
                                                              const ns::Value& revisionId) override
    {
        calls.push_back("wipPublishDidComplete");
        completedWIPs.emplace_back(wipId, revisionId);
        return nullptr;
    }
    // (work in progress, revision) per completed upload.
    std::vector<std::pair<ns::Value, ns::Value>> completedWIPs;
    void projectPublishDidStart() override { calls.push_back("projectPublishDidStart"); }
    bool implementsProjectPublishDidComplete() const override { return true; }
    std::shared_ptr<ui::ViewController> projectPublishDidComplete(const ns::Value& projectId) override
    {
        calls.push_back("projectPublishDidComplete");
        completedProjects.push_back(projectId);
        return nullptr;
    }
    void projectPublishImageUploadBytesWritten(std::uint64_t written, std::int64_t total, std::int64_t expected,
                                               std::uint64_t imageNumber, std::uint64_t totalImages) override
    {
        progress.push_back({static_cast<std::int64_t>(written), total, expected});
        imageProgress.push_back({imageNumber, totalImages});
    }
    void projectPublishCoverImageUploadBytesWritten(std::uint64_t written, std::int64_t total,
                                                    std::int64_t expected) override
    {
        coverProgress.push_back({static_cast<std::int64_t>(written), total, expected});
    }
    std::vector<ns::Value> completedProjects;
    // (image number, total images) per image progress report; the cover's reports apart.
    std::vector<std::array<std::uint64_t, 2>> imageProgress;
    std::vector<std::array<std::int64_t, 3>> coverProgress;
    void wipEditDidFail(const ns::ErrorPtr& error) override { record("wipEditDidFail", error); }
    void profileEditWillClose() override { calls.push_back("profileEditWillClose"); }
    void profileEditDidClose() override { calls.push_back("profileEditDidClose"); }
    void profileEditDidFail(const ns::ErrorPtr& error) override { record("profileEditDidFail", error); }
    bool implementsProfileEditDidComplete() const override { return answersProfileEditDidComplete; }
    void profileEditDidComplete(const std::shared_ptr<VoruzaPublishUser>& user) override
    {
        calls.push_back("profileEditDidComplete");
        completedUsers.push_back(user);
    }
    void profileEditImageUploadBytesWritten(std::uint64_t written, std::int64_t total, std::int64_t expected) override
    {
        progress.push_back({static_cast<std::int64_t>(written), total, expected});
    }
    bool answersProfileEditDidComplete = true;
    std::vector<std::shared_ptr<VoruzaPublishUser>> completedUsers;
    // (bytes written, total written, total expected) per report.
    std::vector<std::array<std::int64_t, 3>> progress;

private:
    void record(const char* call, const ns::ErrorPtr& error);
};

// A viewer component: what it was made for, how often it loaded, and a size of `landscapeWidth` while its view is
// wider than high (the container's full width otherwise), the container's full height.
class TestComponent : public GXViewController, public VoruzaPublishComponent {
public:
    static std::shared_ptr<TestComponent> create(const VoruzaPublishScreenArguments& arguments);
    const char* className() const override { return "TestComponent"; }

    // A white panel, so a picture shows where it stands over the backdrop.
    void viewDidLoad() override;
    ui::Size componentSizeInContainerView(ui::View& container) override;
    void startLoading() override { ++loads; }
    std::shared_ptr<VoruzaPublishComponentDelegate> componentDelegate() const override;

    ns::Value identifier, revisionId;
    std::weak_ptr<VoruzaPublishDelegate> delegate;
    double landscapeWidth = 825;
    int loads = 0;

protected:
    friend class ui::ViewController;
    TestComponent() = default;
};

// Registers the test component under both viewer class names; the scope's end removes them.
class TestViewersScope {
public:
    TestViewersScope();
    ~TestViewersScope();
    TestViewersScope(const TestViewersScope&) = delete;
    TestViewersScope& operator=(const TestViewersScope&) = delete;
};

// A photo editor that hands back what the test says.
class FakePhotoEditor : public ui::ViewController, public VoruzaUXImageEditorViewController {
public:
    static std::shared_ptr<FakePhotoEditor> create();
    void setImage(const cg::Image& image) override { image_ = image; }
    void setDelegate(std::weak_ptr<VoruzaUXImageEditorViewControllerDelegate> delegate) override
    {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<VoruzaUXImageEditorRenderContext>
    enqueueHighResolutionRenderWithImage(const cg::Image& image, RenderCompletion completion) override;
    // What every render answers: the result (the image itself when none is set), or a failure. A held render
    // answers only when the test finishes it.
    static inline std::optional<cg::Image> renderResult;
    static inline bool renderFails = false;
    static inline bool holdsRender = false;
    void finishRender();
    // The editor the preview made last.
    static std::shared_ptr<FakePhotoEditor> last();

protected:
    friend class ui::ViewController;
    FakePhotoEditor() = default;

private:
    std::optional<cg::Image> image_;
    std::weak_ptr<VoruzaUXImageEditorViewControllerDelegate> delegate_;
    RenderCompletion held_;
    cg::Image heldImage_;
};

// Registers the fake editor and a customisation that records its settings; the scope's end removes both.
class FakePhotoEditorScope {
public:
    FakePhotoEditorScope();
    ~FakePhotoEditorScope();
    FakePhotoEditorScope(const FakePhotoEditorScope&) = delete;
    FakePhotoEditorScope& operator=(const FakePhotoEditorScope&) = delete;
};

} // namespace publish_testing
