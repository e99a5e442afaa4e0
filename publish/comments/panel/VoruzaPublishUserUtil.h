#pragma once

#include "platform/foundation/objects/Connection.h"

#include <memory>
#include <vector>

class VoruzaPublishUser;

// Who is signed in, as the comment rows ask to tint the user's own comments: asked of the network at creation
// and at every sign-in, forgotten at sign-out. Made on first use and kept for the process. Main thread.
class VoruzaPublishUserUtil {
public:
    static VoruzaPublishUserUtil& instance();

    [[nodiscard]] const std::shared_ptr<VoruzaPublishUser>& loggedInUser() const { return loggedInUser_; }
    void setLoggedInUser(std::shared_ptr<VoruzaPublishUser> user) { loggedInUser_ = std::move(user); }
    // An answer with an error keeps the user held; any other answer replaces it, none included.
    void updateUser();
    void userLoggedIn() { updateUser(); }
    void userLoggedOut() { loggedInUser_.reset(); }

private:
    VoruzaPublishUserUtil();

    std::shared_ptr<VoruzaPublishUser> loggedInUser_;
    // For the life of the process.
    std::vector<ns::Connection> observers_;
};
