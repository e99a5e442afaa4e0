#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class DocumentInteractionController;
class View;

class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionControllerWillBeginSendingToApplication(DocumentInteractionController&,
                                                                            const std::string& /*application*/)
    {
    }
    virtual void documentInteractionControllerDidEndSendingToApplication(DocumentInteractionController&,
                                                                         const std::string& /*application*/)
    {
    }
    virtual void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController&) {}
};

// Shows the open-in menu of the applications that take a file. The desktop has none to hand a file to, so
// without a presenter the menu is never shown; a test installs a recording one.
class DocumentInteractionMenuPresenter {
public:
    virtual ~DocumentInteractionMenuPresenter() = default;
    // False when no application can open the file: nothing is shown.
    virtual bool presentOpenInMenu(DocumentInteractionController& controller, Rect rect, View& inView,
                                   bool animated) = 0;
    virtual void dismissMenu(DocumentInteractionController& controller, bool animated) = 0;
};

// Hands a file to another application through the open-in menu, with its type and an annotation for the
// receiving application. Main thread.
class DocumentInteractionController : public ns::Object {
public:
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(const ns::URL& url);

    const ns::URL& URL() const { return url_; }
    void setURL(ns::URL url) { url_ = std::move(url); }
    const std::optional<std::string>& UTI() const { return uti_; }
    void setUTI(std::optional<std::string> uti) { uti_ = std::move(uti); }
    const ns::DictionaryPtr& annotation() const { return annotation_; }
    void setAnnotation(ns::DictionaryPtr annotation) { annotation_ = std::move(annotation); }
    std::shared_ptr<DocumentInteractionControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DocumentInteractionControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // False when no application takes the file.
    bool presentOpenInMenuFromRect(Rect rect, const std::shared_ptr<View>& inView, bool animated);
    void dismissMenuAnimated(bool animated);
    bool isMenuShown() const { return shown_; }

    // What the menu reports, in the platform's order: the chosen application's begin and end, then the
    // menu's dismissal (also without a choice).
    void menuWillBeginSendingToApplication(const std::string& application);
    void menuDidEndSendingToApplication(const std::string& application);
    void menuDidDismiss();

    static void setMenuPresenter(std::shared_ptr<DocumentInteractionMenuPresenter> presenter);

    explicit DocumentInteractionController(ns::URL url) : url_(std::move(url)) {}

private:
    ns::URL url_;
    std::optional<std::string> uti_;
    ns::DictionaryPtr annotation_;
    std::weak_ptr<DocumentInteractionControllerDelegate> delegate_;
    bool shown_ = false;
};

} // namespace ui
