#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}
namespace ui {
class ViewController;
}

// The kit's screens tell their host that they close.
class VoruzaPublishComponentDelegate {
public:
    virtual ~VoruzaPublishComponentDelegate() = default;
    virtual void componentWillClose() {}
    virtual void componentDidClose() {}
};

class VoruzaPublishLinkDelegate {
public:
    virtual ~VoruzaPublishLinkDelegate() = default;
    virtual void openAppURLWebURL(const std::optional<ns::URL>& /*appURL*/, const std::optional<ns::URL>& /*webURL*/) {}
};

// The work-in-progress viewer's host; every member is optional.
class VoruzaPublishWIPViewDelegate : public VoruzaPublishComponentDelegate, public VoruzaPublishLinkDelegate {
public:
    virtual void wipCommentPostSucceeded(const ns::Value& /*wipId*/) {}
    virtual void wipLoadDidFail(const ns::ErrorPtr& /*error*/) {}
};

class VoruzaPublishProjectViewDelegate : public VoruzaPublishComponentDelegate, public VoruzaPublishLinkDelegate {
public:
    // Asked before the offline check: a delegate that does not want the kit's offline alert says NO.
    virtual bool wantsOfflineError() const { return true; }
    virtual void projectLoadDidFail(const ns::ErrorPtr& /*error*/) {}
    virtual void projectCommentPostSucceeded(const ns::Value& /*projectId*/) {}
    virtual void projectAppreciateSucceeded() {}
    // After the person followed or unfollowed an owner from the viewer's header.
    virtual void followSucceededForUser(const ns::Value& /*user*/) {}
    virtual void unfollowSucceededForUser(const ns::Value& /*user*/) {}
};

// What a project publication is made of.
class VoruzaPublishProjectSpecs {
public:
    enum ResourceOptions : unsigned long { CloudFiles = 1, Camera = 2, PhotoAlbum = 4, EmbeddedContent = 8 };

    std::vector<cg::Image> images;
    ns::Value projectId;
    unsigned long resourceOptions = 15;
    unsigned long editingOptions = 14;
    // The rendition metadata of the project, as the host made it.
    std::any metadata;
    std::optional<std::string> title;
    std::optional<std::vector<std::string>> creativeFields;
    std::optional<std::string> license = std::string("by-nc");
    std::optional<std::vector<std::string>> tags;
    std::optional<bool> matureContent;
};

class VoruzaPublishProjectDelegate : public VoruzaPublishLinkDelegate {
public:
    virtual ~VoruzaPublishProjectDelegate() = default;
    virtual void projectPublishDidStart() {}
    // The new project's id; answers the controller for the closing screen.
    virtual std::shared_ptr<ui::ViewController> projectPublishDidComplete(const ns::Value& /*projectId*/)
    {
        return nullptr;
    }
    // Code 1 of the kit's domain: the person cancelled.
    virtual void projectPublishDidFail(const ns::ErrorPtr& /*error*/) {}
    virtual void projectEditDidFail(const ns::ErrorPtr& /*error*/) {}
    virtual void projectPublishWillClose() {}
    virtual void projectPublishDidClose() {}
};

class VoruzaPublishUser;

// What the profile editor tells: exactly one of close, complete and fail ends an edit that was shown.
class VoruzaPublishProfileDelegate {
public:
    virtual ~VoruzaPublishProfileDelegate() = default;
    virtual void profileEditDidClose() {}
    virtual void profileEditDidComplete(const std::shared_ptr<VoruzaPublishUser>& /*user*/) {}
    virtual void profileEditDidFail(const ns::ErrorPtr& /*error*/) {}
};

// The profile editor behind VoruzaPublish's entry, installed by the portfolio client (or a test). Without one
// the entry presents nothing and calls nothing back, as the kit does offline.
class VoruzaPublishProfileEditor {
public:
    virtual ~VoruzaPublishProfileEditor() = default;
    virtual void showProfileEditor(const std::optional<ns::DictionaryPtr>& specs,
                                   const std::shared_ptr<ui::ViewController>& presenter,
                                   const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate) = 0;
};

// The portfolio network's entry object. Its screens are records here until the network's own screens
// land: a shown screen is kept, with its delegate, and closing it reports to that delegate. Main thread.
class VoruzaPublish {
public:
    static constexpr long kCancelledCode = 1;

    struct Screen {
        enum class Kind { WorkInProgress, Project, ProjectEditor } kind;
        ns::Value contentId;
        std::weak_ptr<ui::ViewController> presenter;
        std::weak_ptr<VoruzaPublishComponentDelegate> componentDelegate;
        std::weak_ptr<VoruzaPublishProjectDelegate> projectDelegate;
        std::optional<VoruzaPublishProjectSpecs> specs;
    };

    // The kit's resource bundle (its texts, images and fonts), as the kit's own code finds it.
    static std::shared_ptr<ns::Bundle> bundle();
    static VoruzaPublish& sharedInstance();
    // The signed-in network user as stored, decoded afresh at each call; none when nothing is stored.
    static std::shared_ptr<VoruzaPublishUser> currentUser();
    // Set only by the portfolio network's own application; the kit's screens read it where the kit keeps it.
    bool isFolivoApp() const;
    void setIsFolivoApp(bool folivo);

    const std::string& facebookAppId() const { return facebookAppId_; }
    void setFacebookAppId(std::string id) { facebookAppId_ = std::move(id); }

    void showWorkInProgressWithId(const ns::Value& wipId, const std::shared_ptr<ui::ViewController>& presenter,
                                  const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate);
    void dismissWorkInProgressViewerAnimated(bool animated, std::function<void()> completion);
    void showProjectWithId(const ns::Value& projectId, const std::shared_ptr<ui::ViewController>& presenter,
                           const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate);
    void dismissProjectViewerAnimated(bool animated, std::function<void()> completion);
    void showProjectEditorWithSpecs(const VoruzaPublishProjectSpecs& specs,
                                    const std::shared_ptr<ui::ViewController>& presenter,
                                    const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);

    // The signed-in person's profile editor over the presenter; the delegate is held weakly by the editor.
    void showProfileEditorWithSpecs(const std::optional<ns::DictionaryPtr>& specs,
                                    const std::shared_ptr<ui::ViewController>& presenter,
                                    const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate);
    void setProfileEditor(std::shared_ptr<VoruzaPublishProfileEditor> editor) { profileEditor_ = std::move(editor); }

    // The person closes the kit screen shown now, whichever it is.
    void closeCurrentScreen() { current_ ? dismiss(current_->kind, nullptr) : void(); }
    // The kit screen shown now, if any.
    const std::optional<Screen>& currentScreen() const { return current_; }

private:
    void dismiss(Screen::Kind kind, std::function<void()> completion);

    std::string facebookAppId_;
    std::optional<Screen> current_;
    std::shared_ptr<VoruzaPublishProfileEditor> profileEditor_;
};
