#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

// One job of a person's work history. The dates are the first day of their month ("03-2012" in a reply) at
// local midnight; a text of any other form leaves its date unset.
class VoruzaPublishWorkExperience : public VoruzaPublishBaseModel {
public:
    // Always a record; unusable values leave their fields unset.
    static std::shared_ptr<VoruzaPublishWorkExperience> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishWorkExperience"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;

    // "MAR 2012 - JUN 2014", or "MAR 2012 - PRESENT" while the job lasts, in the current locale's own order of
    // month and year, upper-cased; none without a start.
    [[nodiscard]] std::optional<std::string> duration() const;
    // The first day of the month that a "MM-yyyy" text names, at local midnight; none for any other text.
    [[nodiscard]] static std::optional<ns::Date> monthDateFromString(const std::string& text);

    std::optional<std::string> position;
    std::optional<std::string> organization;
    std::optional<std::string> location;
    std::optional<ns::Date> startDate;
    // None while the job lasts.
    std::optional<ns::Date> endDate;
};
using VoruzaPublishWorkExperiencePtr = std::shared_ptr<VoruzaPublishWorkExperience>;
