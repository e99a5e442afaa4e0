#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <string>
#include <vector>

class OGQFolivoUser;
class VoruzaCloud;

// The host's content for the settings panel and its rows. The rows read the members below; the panel's own
// members join them here.
class OGQSettingsData {
public:
    virtual ~OGQSettingsData() = default;

    // Open drill-down rows, switches, header actions and the review text.
    virtual ui::Color accentColor() const = 0;
    virtual std::string appName() const = 0;
    // The signed-in portfolio profile (nil when there is none) and its picture (null when there is none).
    virtual std::shared_ptr<OGQFolivoUser> folivoUser() const = 0;
    virtual cg::Image folivoUserImage() const = 0;
    virtual std::string profileEmail() const = 0;
    // The cloud the application syncs to, and the clouds the user may choose.
    virtual std::shared_ptr<VoruzaCloud> defaultCloud() const = 0;
    virtual std::vector<std::shared_ptr<VoruzaCloud>> clouds() const = 0;
    // Storage use and quota in GiB (units of 2^30 bytes).
    virtual double storageUsed() const = 0;
    virtual double storageQuota() const = 0;
    virtual bool isEnterpriseUser() const = 0;
};
