#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/system/ActivityItemSource.h"

#include <any>
#include <memory>
#include <optional>
#include <string>

// What a person and a team on the portfolio network both have; each subclass fills it from its own replies.
// The profile shares itself through the share sheet: mail and short messages get a text with the page's
// address, every other activity the address.
class VoruzaPublishProfile : public VoruzaPublishBaseModel, public ui::ActivityItemSource {
public:
    std::string archiveClassName() const override { return "VoruzaPublishProfile"; }
    // Throws ns::InvalidArgumentException: only a person or a team is read from a reply.
    static std::shared_ptr<VoruzaPublishProfile> objectFromJson(const ns::Value& json);

    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    std::optional<ns::URL> sourceImageURL() const override { return avatarURL; }

    // The place as one line ("San Jose, CA, US"), empty without a country.
    [[nodiscard]] std::string location() const;
    virtual bool isTeam() const { return false; }
    virtual bool isUser() const { return false; }
    virtual bool currentUserIsOwner() const { return false; }
    // Whether a view of the profile's further details has anything to show: a Twitter name, links or sections;
    // on a phone the location too.
    [[nodiscard]] virtual bool hasMoreInfo() const;
    bool isFollowing() const { return following; }

    std::any activityViewControllerPlaceholderItem(ui::ActivityViewController* sheet) const override;
    std::any activityViewControllerItemForActivityType(ui::ActivityViewController* sheet,
                                                       const std::string& activityType) const override;
    std::string activityViewControllerSubjectForActivityType(ui::ActivityViewController* sheet,
                                                             const std::string& activityType) const override;

    // The network's number for the person or team, or its text when the reply sent one; null when none.
    ns::Value uniqueID;
    std::optional<std::string> uniqueName;
    std::optional<std::string> displayName;
    std::optional<ns::Date> createdDate;
    std::optional<ns::URL> avatarURL;
    std::optional<std::string> city, state, country;
    // The profile's page on the network's web site.
    std::optional<ns::URL> url;
    ns::ArrayPtr links;
    // Neither archived nor copied.
    ns::ArrayPtr social_links;
    ns::ArrayPtr fields;
    std::optional<std::string> twitter;
    std::optional<std::string> website;
    ns::DictionaryPtr sections;
    bool following = false;
    // Numbers, or the reply's text as it came; null when none was read.
    ns::Value numFollowers, numAppreciations, numComments, numViews;
    ns::ArrayPtr featuredOn;
    // Cover addresses as text, set by callers; no reply fills them.
    ns::ArrayPtr projectCovers;
    ns::ArrayPtr projectIds;

protected:
    // The profile's keys of an archive into this profile, for a subclass's decoder.
    void decodeProfileKeys(ns::KeyedUnarchiver& coder);
    void copyProfileInto(VoruzaPublishProfile& other) const;
};
using VoruzaPublishProfilePtr = std::shared_ptr<VoruzaPublishProfile>;
