#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A tag of the works in progress with its use count, as the tag list gives it.
class VoruzaPublishSearchTag : public VoruzaPublishBaseModel {
public:
    static std::shared_ptr<VoruzaPublishSearchTag> objectFromJson(const ns::Value& json);
    // GET "/v2/tags/wips": the tags under "tags".
    static void tagsWithCompletion(VoruzaPublishCompletion completion);

    std::string archiveClassName() const override { return "VoruzaPublishSearchTag"; }

    ns::Value tagId;
    std::optional<std::string> name;
    std::uint64_t count = 0;
};

// The kind of a tag of the tag search; the numbers are the service's.
enum class VoruzaPublishTagCategory : long {
    Tools = 0,
    Clients = 1,
    Agencies = 2,
    Skills = 3,
    Schools = 4,
    Languages = 5,
    Awards = 6,
    AwardOrganizations = 7
};

// A tag as the network's tag search gives it, with its category.
class VoruzaPublishTag : public VoruzaPublishBaseModel {
public:
    static std::shared_ptr<VoruzaPublishTag> objectFromJson(const ns::Value& json);
    // GET "/v2/tags" with the category's value and the query, each left out when none.
    static void tagsWithCategory(VoruzaPublishTagCategory category, const std::optional<std::string>& query,
                                 VoruzaPublishCompletion completion);
    // "tools" ... "award_organizations"; none outside the table.
    [[nodiscard]] static std::optional<std::string> paramValueForCategory(VoruzaPublishTagCategory category);
    // Tools for any text not in the table.
    [[nodiscard]] static VoruzaPublishTagCategory categoryFromValue(const std::string& value);

    std::string archiveClassName() const override { return "VoruzaPublishTag"; }
    // Both tag ids present and equal as numbers.
    bool isEqual(const VoruzaPublishTag& other) const;

    ns::Value tagId;
    std::optional<std::string> title;
    VoruzaPublishTagCategory category = VoruzaPublishTagCategory::Tools;
    ns::Value categoryId;
};
