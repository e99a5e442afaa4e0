#pragma once

#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace ns {
class Object;
}
class VoruzaPublishDelegate;

// The kit's screens by their class names, made by the libraries that build them.
inline constexpr const char VoruzaPublishProjectDisplayViewControllerClass[] =
    "VoruzaPublishProjectDisplayViewController";
inline constexpr const char VoruzaPublishWIPDisplayViewControllerClass[] = "VoruzaPublishWIPDisplayViewController";
inline constexpr const char VoruzaPublishProjectViewControllerClass[] = "VoruzaPublishProjectViewController";
inline constexpr const char VoruzaPublishProjectCoverViewControllerClass[] = "VoruzaPublishProjectCoverViewController";
inline constexpr const char VoruzaPublishProjectInfoViewControllerClass[] = "VoruzaPublishProjectInfoViewController";
inline constexpr const char VoruzaPublishWIPViewControllerClass[] = "VoruzaPublishWIPViewController";
inline constexpr const char VoruzaPublishWIPPreviewControllerClass[] = "VoruzaPublishWIPPreviewController";
// Made with the chosen work in progress's id as the identifier.
inline constexpr const char VoruzaPublishExistingWIPsViewControllerClass[] = "VoruzaPublishExistingWIPsViewController";
inline constexpr const char VoruzaPublishProfileEditControllerClass[] = "VoruzaPublishProfileEditController";

// What a screen is made for: the content it shows and the host's delegate it reports to (the screen takes the
// protocol it speaks).
struct VoruzaPublishScreenArguments {
    ns::Value identifier;
    ns::Value revisionId;
    std::shared_ptr<VoruzaPublishDelegate> delegate;
};

// A kit screen that closes through a block its presenter gives it.
class VoruzaPublishDismissable {
public:
    virtual ~VoruzaPublishDismissable() = default;
    virtual void setDismissBlock(std::function<void()> block) = 0;
};

using VoruzaPublishScreenMaker = std::function<std::shared_ptr<ns::Object>(const VoruzaPublishScreenArguments&)>;

// One registry of makers keyed by class name, filled at start-up. Main thread.
class VoruzaPublishScreens {
public:
    // An empty maker removes the name.
    static void registerMaker(const std::string& className, VoruzaPublishScreenMaker maker);
    [[nodiscard]] static bool isRegistered(const std::string& className);
    // What the maker of that name makes; none for a name nobody registered.
    [[nodiscard]] static std::shared_ptr<ns::Object> make(const std::string& className,
                                                          const VoruzaPublishScreenArguments& arguments = {});
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> makeAs(const std::string& className,
                                                   const VoruzaPublishScreenArguments& arguments = {})
    {
        return std::dynamic_pointer_cast<T>(make(className, arguments));
    }
};
