#pragma once

#include <memory>
#include <string>
#include <vector>

// One cloud of the signed-in user.
class VoruzaCloud {
public:
    VoruzaCloud(std::string guid, std::string name) : guid_(std::move(guid)), name_(std::move(name)) {}
    const std::string& guid() const { return guid_; }
    const std::string& name() const { return name_; }

private:
    std::string guid_;
    std::string name_;
};

// The signed-in user's clouds. The list is empty until it has been fetched.
class VoruzaCloudManager {
public:
    static std::shared_ptr<VoruzaCloudManager> sharedManager();

    const std::vector<std::shared_ptr<VoruzaCloud>>& clouds() const { return clouds_; }
    void setClouds(std::vector<std::shared_ptr<VoruzaCloud>> clouds) { clouds_ = std::move(clouds); }

private:
    std::vector<std::shared_ptr<VoruzaCloud>> clouds_;
};
