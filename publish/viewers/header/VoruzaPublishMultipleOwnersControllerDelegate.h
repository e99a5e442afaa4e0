#pragma once

#include <memory>

class GXFollowButton;
class VoruzaPublishUser;

// Hears the owners list's follow presses: the pressed button and the user of its row.
class VoruzaPublishMultipleOwnersControllerDelegate {
public:
    virtual ~VoruzaPublishMultipleOwnersControllerDelegate() = default;
    virtual void followPressed(const std::shared_ptr<GXFollowButton>& button,
                               const std::shared_ptr<VoruzaPublishUser>& user) = 0;
};
