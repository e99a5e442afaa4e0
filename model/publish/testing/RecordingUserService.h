#pragma once

#include "model/publish/VoruzaPublishUser.h"

#include <string>
#include <vector>

namespace publish_testing {

// Keeps each person lookup by path and answers it when the test says.
class RecordingUserService : public VoruzaPublishUserService {
public:
    // Installed as the shared service; the test puts back none when done.
    static std::shared_ptr<RecordingUserService> install();

    void me(const std::string& voruzaID, VoruzaPublishUser::Completion completion) override;
    void user(const std::string& path, VoruzaPublishUser::Completion completion) override;

    struct Lookup {
        std::string key; // the account id of "me", the path of a user
        VoruzaPublishUser::Completion done;
    };
    std::vector<Lookup> pendingMe, pendingUsers;

    // Answers the user lookup at `index` of pendingUsers with a person of that name.
    void answerUser(std::size_t index, const std::string& displayName);
};

} // namespace publish_testing
