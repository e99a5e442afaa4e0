/*
 * Holds the behaviour that people and teams share: archiving, copying, the location text and the
 * items for the share sheet. Encoding, decodeProfileKeys and copyProfileInto go through the same
 * set of fields, so a new field that should survive both an archive and a copy has to be added in
 * all three. The decoding and copying helpers fill a profile that already exists, which lets a
 * subclass create its own type first and then call them. The share methods read the current fields
 * and change nothing.
 */
#include "publish/base/content/VoruzaPublishProfile.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "platform/foundation/objects/Exception.h"
#include "publish/base/content/GXLocationUtilities.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"

using namespace voruza_publish_calls;

// The argument is ignored. Static methods are found by name at compile time, so a subclass that
// declares no objectFromJson of its own ends up here and throws at run time instead of yielding a
// half-filled profile.
std::shared_ptr<VoruzaPublishProfile> VoruzaPublishProfile::objectFromJson(const ns::Value&)
{
    throw ns::InvalidArgumentException("+[VoruzaPublishProfile objectFromJson:]: unrecognized selector sent to class");
}

// The base class writes its part first, then the profile's fields follow. The key strings are the
// stored format: decodeProfileKeys looks up the same names, so changing one here alone loses that
// value on reading. Note that the member following is stored as "isFollowing".
void VoruzaPublishProfile::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishBaseModel::encodeWithCoder(coder);
    coder.encodeObject(uniqueID, "uniqueID");
    coder.encodeObject(textValue(uniqueName), "uniqueName");
    coder.encodeObject(textValue(displayName), "displayName");
    // An absent date goes in as a null value, which the decoder reads back as no date.
    coder.encodeObject(createdDate ? ns::Value(*createdDate) : ns::Value(), "createdDate");
    coder.encodeObject(urlValue(avatarURL), "avatarURL");
    coder.encodeObject(textValue(city), "city");
    coder.encodeObject(textValue(state), "state");
    coder.encodeObject(textValue(country), "country");
    coder.encodeObject(urlValue(url), "url");
    coder.encodeObject(containerValue(links), "links");
    coder.encodeObject(containerValue(fields), "fields");
    coder.encodeObject(textValue(twitter), "twitter");
    coder.encodeObject(textValue(website), "website");
    coder.encodeObject(containerValue(sections), "sections");
    coder.encodeBool(following, "isFollowing");
    coder.encodeObject(numFollowers, "numFollowers");
    coder.encodeObject(numAppreciations, "numAppreciations");
    coder.encodeObject(numComments, "numComments");
    coder.encodeObject(numViews, "numViews");
    coder.encodeObject(containerValue(featuredOn), "featuredOn");
    coder.encodeObject(containerValue(projectCovers), "projectCovers");
    coder.encodeObject(containerValue(projectIds), "projectIds");
}

// Fills this object in place and reads just the profile's own keys, so a caller still has to
// decode whatever its subclass adds.
void VoruzaPublishProfile::decodeProfileKeys(ns::KeyedUnarchiver& coder)
{
    uniqueID = coder.decodeValue("uniqueID");
    uniqueName = coder.decodeString("uniqueName");
    displayName = coder.decodeString("displayName");
    // The value is fetched first and tested for being a date, so an entry of another kind leaves
    // createdDate empty.
    const ns::Value created = coder.decodeValue("createdDate");
    createdDate = created.date() ? std::optional<ns::Date>(*created.date()) : std::nullopt;
    // An archive is outside input too: only web addresses come back.
    avatarURL = VoruzaPublishWebURL(coder.decodeString("avatarURL"));
    city = coder.decodeString("city");
    state = coder.decodeString("state");
    country = coder.decodeString("country");
    url = VoruzaPublishWebURL(coder.decodeString("url"));
    // A stored value that is not an array leaves the pointer null, the same state as a list that
    // was not set. Code that uses these lists has to test for null, as hasMoreInfo does.
    links = coder.decodeValue("links").array();
    fields = coder.decodeValue("fields").array();
    twitter = coder.decodeString("twitter");
    website = coder.decodeString("website");
    sections = coder.decodeValue("sections").dictionary();
    following = coder.decodeBool("isFollowing");
    numFollowers = coder.decodeValue("numFollowers");
    numAppreciations = coder.decodeValue("numAppreciations");
    numComments = coder.decodeValue("numComments");
    numViews = coder.decodeValue("numViews");
    featuredOn = coder.decodeValue("featuredOn").array();
    projectCovers = coder.decodeValue("projectCovers").array();
    projectIds = coder.decodeValue("projectIds").array();
}

// Copies member by member. The arrays and dictionaries are held by pointer, so both profiles refer
// to the same containers afterwards; replacing a list on one leaves the other alone, but changing
// its contents shows in both.
void VoruzaPublishProfile::copyProfileInto(VoruzaPublishProfile& other) const
{
    other.uniqueID = uniqueID;
    other.uniqueName = uniqueName;
    other.displayName = displayName;
    other.createdDate = createdDate;
    other.avatarURL = avatarURL;
    other.city = city;
    other.state = state;
    other.country = country;
    other.url = url;
    other.links = links;
    other.fields = fields;
    other.twitter = twitter;
    other.website = website;
    other.sections = sections;
    other.following = following;
    other.numFollowers = numFollowers;
    other.numAppreciations = numAppreciations;
    other.numComments = numComments;
    other.numViews = numViews;
    other.featuredOn = featuredOn;
    other.projectCovers = projectCovers;
    other.projectIds = projectIds;
}

// The result is a plain VoruzaPublishProfile. A subclass that must keep its type and added fields
// overrides this, creates its own object and calls copyProfileInto on it.
std::shared_ptr<const ns::Coding> VoruzaPublishProfile::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishProfile>();
    copyProfileInto(*other);
    return other;
}

// Worked out anew on each call, so it follows changes to the three fields. The arguments run from
// the widest place to the narrowest, the reverse of the finished text.
std::string VoruzaPublishProfile::location() const
{
    return GXLocationUtilities::stringWithCountry(country, state, city);
}

bool VoruzaPublishProfile::hasMoreInfo() const
{
    const bool extra = hasText(twitter) || (links && !links->empty()) || (sections && !sections->empty());
    // On a pad the answer rests on the extras alone. On a phone, a profile with no Twitter name,
    // links or sections still returns true if location() has text.
    if (extra || isPad())
        return extra;
    return !location().empty();
}

std::any VoruzaPublishProfile::activityViewControllerPlaceholderItem(ui::ActivityViewController*) const
{
    // Without an address this gives an empty URL, so the std::any holds an ns::URL in either case
    // and a cast to that type works.
    return url.value_or(ns::URL());
}

std::any VoruzaPublishProfile::activityViewControllerItemForActivityType(ui::ActivityViewController*,
                                                                         const std::string& activityType) const
{
    // The name is passed twice, once for the mail text and once for the short message.
    return VoruzaPublishActivityItem(activityType, "IDS_FOLIVOSDK_PROFILE_SHARE_EMAIL_BODY", displayName,
                                     "IDS_FOLIVOSDK_PROFILE_SHARE_TWITTER_BODY", displayName, url);
}

std::string VoruzaPublishProfile::activityViewControllerSubjectForActivityType(ui::ActivityViewController*,
                                                                               const std::string&) const
{
    // The activity type is ignored, so the subject is the same for each; a profile without a name
    // gives an empty subject.
    return displayName.value_or(std::string());
}
