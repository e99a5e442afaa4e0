#pragma once

#include <functional>
#include <memory>

class VoruzaCloud;

// Account commands as far as start-up uses them.
class TWKAccountCommands {
public:
    // Makes the cloud the signed-in account's default.
    static void setDefaultCloud(const std::shared_ptr<VoruzaCloud>& cloud);
    // Signs the user out: the account model's state becomes 0.
    static void signOut();

    // What setDefaultCloud does until the account's cloud handling is built; tests put a recorder here.
    static void setDefaultCloudHandler(std::function<void(const std::shared_ptr<VoruzaCloud>&)> handler);
};
