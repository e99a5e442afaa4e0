#pragma once

#include "model/network/VoruzaCloud.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/OGQSettingsData.h"

#include <memory>
#include <string>
#include <vector>

namespace ogq::testing {

// Settings data a test fills in for the rows to read.
class RecordingSettingsData : public OGQSettingsData {
public:
    ui::Color accentColor() const override { return accent; }
    std::string appName() const override { return name; }
    std::shared_ptr<OGQFolivoUser> folivoUser() const override { return user; }
    cg::Image folivoUserImage() const override { return userImage; }
    std::string profileEmail() const override { return email; }
    std::shared_ptr<VoruzaCloud> defaultCloud() const override { return cloud; }
    std::vector<std::shared_ptr<VoruzaCloud>> clouds() const override { return cloudList; }
    double storageUsed() const override { return used; }
    double storageQuota() const override { return quota; }
    bool isEnterpriseUser() const override { return enterprise; }

    // A cloud of that name, public or private.
    static std::shared_ptr<VoruzaCloud> makeCloud(const std::string& name, bool isPrivate)
    {
        auto made = VoruzaCloud::create();
        made->setGUID(name + "-guid");
        made->setName(name);
        made->setPrivateCloud(isPrivate);
        return made;
    }

    ui::Color accent{0.0, 0.48, 0.85, 1};
    std::string name = "Pelloc";
    std::shared_ptr<OGQFolivoUser> user;
    cg::Image userImage;
    std::string email;
    std::shared_ptr<VoruzaCloud> cloud;
    std::vector<std::shared_ptr<VoruzaCloud>> cloudList;
    double used = 0;
    double quota = 0;
    bool enterprise = false;
};

} // namespace ogq::testing
