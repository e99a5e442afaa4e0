#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "publish/base/content/VoruzaPublishTag.h"

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One creative field.
class VoruzaPublishSearchField : public VoruzaPublishBaseModel {
public:
    static std::shared_ptr<VoruzaPublishSearchField> objectFromJson(const ns::Value& json);

    std::string archiveClassName() const override { return "VoruzaPublishSearchField"; }
    std::shared_ptr<const ns::Coding> copyObject() const override;

    ns::Value fieldId;
    std::optional<std::string> title;
};
using VoruzaPublishSearchFieldPtr = std::shared_ptr<VoruzaPublishSearchField>;

// The creative fields offered for search and publishing.
class VoruzaPublishSearchFields : public VoruzaPublishBaseModel {
public:
    // From the whole reply: "fields" sorted on each entry's "n" (case-insensitively; an entry without one
    // compares as equal), "popular" in reply order. A list missing or empty stays empty.
    static std::shared_ptr<VoruzaPublishSearchFields> objectFromJson(const ns::Value& json);
    // GET "/v2/fields": the lists from the whole reply, which must hold "fields".
    static void creativeFieldsWithCompletion(VoruzaPublishCompletion completion);

    std::string archiveClassName() const override { return "VoruzaPublishSearchFields"; }
    std::shared_ptr<const ns::Coding> copyObject() const override;
    std::string description() const;

    std::vector<VoruzaPublishSearchFieldPtr> allFields;
    std::vector<VoruzaPublishSearchFieldPtr> popularFields;
};
