#pragma once

#include "model/network/VoruzaCloud.h"

#include <memory>
#include <string>
#include <vector>

// The signed-in user's clouds. The list is empty until it has been fetched.
class VoruzaCloudManager {
public:
    static std::shared_ptr<VoruzaCloudManager> sharedManager();

    const std::vector<std::shared_ptr<VoruzaCloud>>& clouds() const { return clouds_; }
    void setClouds(std::vector<std::shared_ptr<VoruzaCloud>> clouds) { clouds_ = std::move(clouds); }

private:
    std::vector<std::shared_ptr<VoruzaCloud>> clouds_;
};
