#pragma once

#include "publish/sharemenu/VoruzaPublishShareMenu.h"
#include "publish/sharemenu/VoruzaPublishShareMenuCommands.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Window;
}
class VoruzaAssetFolder;
class VoruzaPSDComposite;

// An entry that checks the network, asks the host, signs in when needed (in a window of its own over the main
// screen), then sends the host's items one after the other; the first failure ends the share. One share at a time
// per entry.
class VoruzaPublishShareMenuSendingAction : public VoruzaPublishShareMenuStoringAction,
                                            public std::enable_shared_from_this<VoruzaPublishShareMenuSendingAction> {
public:
    VoruzaPublishShareMenuSendingAction(std::string destination, std::string offlineTitleKey,
                                        std::string runningMessageKey);
    void runAction() override;
    void runActionInternal();
    void signIn();
    void signInSuccess();
    void signInFailure();
    void createWindow();
    void destroyWindow();
    void sendNextFile();
    // Every item's outcome.
    virtual void result(const std::any& object);
    void fault(const ns::ErrorPtr& error);
    void finishSuccessfully(bool success, const ns::ErrorPtr& error);

    bool isUploading() const { return uploading_; }
    // The sign-in window while the sign-in screen is up.
    const std::shared_ptr<ui::Window>& window() const { return window_; }
    const VoruzaPublishShareItems& shareItems() const override { return items_; }

protected:
    virtual void sendItem(const VoruzaPublishShareItem& item, const VoruzaPublishShareMenuResponderPtr& responder) = 0;

private:
    std::string offlineTitleKey_, runningMessageKey_;
    bool uploading_ = false;
    VoruzaPublishShareItems items_;
    std::size_t index_ = 0;
    std::shared_ptr<ui::Window> window_;
};

// The copy entry: stores the items in the root folder of the user's cloud files, each under a name not yet taken
// there.
class VoruzaPublishShareMenuSendToCirraneAction : public VoruzaPublishShareMenuSendingAction {
public:
    VoruzaPublishShareMenuSendToCirraneAction();
    // A dictionary whose completed flag is set sends the next item; anything else ends the copy.
    void result(const std::any& object) override;

protected:
    void sendItem(const VoruzaPublishShareItem& item, const VoruzaPublishShareMenuResponderPtr& responder) override;
};

// The copy's steps; the values of a running copy travel as arguments.
class VoruzaPublishShareMenuSendToCommands : public VoruzaPublishShareMenuAnyCommand {
public:
    using Responder = VoruzaPublishShareMenuResponderPtr;
    using CompositePtr = std::shared_ptr<VoruzaPSDComposite>;
    using OptPath = std::optional<std::string>;
    // A conflict after the name search sends once more under a newly searched name; a second one is reported.
    enum class Conflict { First, Second };

    static void sendToCirrane(const VoruzaPublishShareItem& item, const Responder& responder);
    static void sendPSDToCirrane(const VoruzaPublishShareItem& item, const Responder& responder);

    // The item's name as a single file-name part: "/", NUL and line breaks become "_", none is "Untitled".
    static std::string itemName(const VoruzaPublishShareItem& item);
    // "<name><random 0-99999>.<extension>" and "<name><random>"; the name is made a single part first.
    static std::string tempImageFilename(const std::string& name, const std::string& extension);
    static std::string tempDirectoryName(const std::string& name);
    // Files in the private temporary folder, written atomically; none when the write fails.
    static OptPath saveSharePNGImageFileFromShareItem(const VoruzaPublishShareItem& item);
    static OptPath saveSharePNGImageFileFromImage(const cg::Image& image, const std::string& filename);
    static OptPath saveShareDataFromData(const ns::Data& data, const std::string& filename);

    // The numbers that `names` take of "<name>[_<n>].<extension>", case-insensitively and line by line: 0 for the
    // plain name; numbers above the 32-bit signed range take none.
    static std::vector<std::int64_t> numberedConflicts(const std::vector<std::string>& names, const std::string& name,
                                                       const std::string& extension);
    // The smallest number not taken: the plain name for 0, else "<name>_<n>"; then ".<extension>".
    static std::string resolveConflicts(const std::vector<std::int64_t>& numbers, const std::string& preferredFilename,
                                        const std::string& extension);
    static void obtainFilenameAsyncForFolder(const std::shared_ptr<VoruzaAssetFolder>& folder,
                                             std::vector<std::int64_t> numbers, const OptPath& url,
                                             const VoruzaPublishShareItem& item, const std::string& extension,
                                             const std::string& type, const CompositePtr& composite,
                                             const Responder& responder, Conflict conflict);
    static void sendOrCreateOnServer(const OptPath& url, const std::string& validatedFilename,
                                     const VoruzaPublishShareItem& item, const std::string& type,
                                     const CompositePtr& composite, const Responder& responder, Conflict conflict);
    static void performSendWithURL(const std::string& url, const std::string& validatedFilename,
                                   const std::string& type, const Responder& responder);
    static void createAndPushPSDWithShareItem(const VoruzaPublishShareItem& item, const std::string& validatedFileName,
                                              const std::string& fromImageFileAtURL, const Responder& responder);
    static void pushPSDCompositeWithShareItem(const VoruzaPublishShareItem& item, const CompositePtr& composite,
                                              const std::string& validatedFileName, const OptPath& url,
                                              const Responder& responder, Conflict conflict);
    static void pushPSDComposite(const CompositePtr& composite, const VoruzaPublishShareItem& item,
                                 const OptPath& fromImageFileAtURL, const Responder& responder, Conflict conflict);
    // Removes the temporary file and the composite's local folder when they lie in the private temporary folder
    // (a host's composite elsewhere is kept, and that is logged), then answers the responder.
    // Removes the composite's local folder when it lies in the private temporary folder; one elsewhere is kept
    // and that is logged.
    static void removeLocalStorage(const CompositePtr& comp);
    static void cleanup(const OptPath& url, const CompositePtr& comp, const Responder& responder, bool completed,
                        const ns::ErrorPtr& error);
};
