#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

// One comment on a project or a revision.
class VoruzaPublishComment : public VoruzaPublishBaseModel {
public:
    // The user is always there: a comment without a user record gets one with its fields empty.
    static std::shared_ptr<VoruzaPublishComment> objectFromJson(const ns::Value& json);

    std::string archiveClassName() const override { return "VoruzaPublishComment"; }
    std::shared_ptr<const ns::Coding> copyObject() const override;
    std::string description() const;

    ns::Value commentId;
    std::optional<std::string> body;
    std::optional<ns::Date> timestamp;
    std::shared_ptr<VoruzaPublishUser> user;
};
