/*
 * Builds persons from replies, and keeps the signed-in one as an archive in the user defaults.
 * storeCurrentUser writes that archive and currentUser decodes it afresh on each call, so no
 * object is shared between callers and a change to one lasts only once it is stored again. The
 * ownership test compares a person with that stored one. Encoding, decoding and copying must cover
 * the same fields, or a person loses data on the way through the defaults.
 */
#include "publish/base/content/VoruzaPublishUser.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/UserDefaults.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishWorkExperience.h"

using namespace voruza_publish_calls;

namespace {

// Two identifiers as numbers: texts by their integer readings against a number, two texts as they are.
bool sameNumber(const ns::Value& a, const ns::Value& b)
{
    // Two missing identifiers do not match; otherwise any two persons without an id would count as
    // the same one.
    if (a.isNull() || b.isNull())
        return false;
    // Two texts are not read as numbers, so "007" and "7" differ here, while "7" and the number 7
    // reach the last line and match.
    if (a.string() && b.string())
        return *a.string() == *b.string();
    // Whole numbers by their decimal text, so large unsigned ones compare exactly.
    if (a.isInteger() && b.isInteger())
        return a.description() == b.description();
    return VoruzaPublishDoubleValue(a) == VoruzaPublishDoubleValue(b);
}

} // namespace

std::shared_ptr<VoruzaPublishUser> VoruzaPublishUser::objectFromJson(const ns::Value& json)
{
    auto user = create();
    user->uniqueID = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    user->uniqueName = VoruzaPublishStringKeyPathNilIfNull(json, "username");
    user->displayName = VoruzaPublishStringKeyPathNilIfNull(json, "display_name");
    user->firstName = VoruzaPublishStringKeyPathNilIfNull(json, "first_name");
    user->lastName = VoruzaPublishStringKeyPathNilIfNull(json, "last_name");
    // An empty place text is read as missing, while the names above go through the reader without
    // that rule.
    user->city = VoruzaPublishStringKeyPathNilIfNullOrEmpty(json, "city");
    user->state = VoruzaPublishStringKeyPathNilIfNullOrEmpty(json, "state");
    user->country = VoruzaPublishStringKeyPathNilIfNullOrEmpty(json, "country");
    user->company = VoruzaPublishStringKeyPathNilIfNull(json, "company");
    user->occupation = VoruzaPublishStringKeyPathNilIfNull(json, "occupation");
    user->following = VoruzaPublishBoolKeyPathNoIfNull(json, "is_following");
    user->createdDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    const ns::Value avatar = VoruzaPublishValueOfLargestSize(VoruzaPublishValueForKeyPath(json, "images"));
    user->avatarURL =
        VoruzaPublishWebURL(avatar.string() ? std::optional<std::string>(*avatar.string()) : std::nullopt);
    user->url = VoruzaPublishURLKeyPathNilIfNull(json, "url");
    user->fields = VoruzaPublishArrayKeyPathNilIfNull(json, "fields");
    user->numFollowers = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.followers");
    user->numFollowing = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.following");
    user->numAppreciations = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.appreciations");
    user->numComments = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.comments");
    user->numViews = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.views");
    user->twitter = VoruzaPublishStringKeyPathNilIfNull(json, "twitter");
    user->links = VoruzaPublishArrayKeyPathNilIfNull(json, "links");
    user->social_links = VoruzaPublishArrayKeyPathNilIfNull(json, "social_links");
    user->sections = VoruzaPublishDictKeyPathNilIfNull(json, "sections");
    user->featuredOn = VoruzaPublishArrayKeyPathNilIfNull(json, "features");
    user->website = VoruzaPublishStringKeyPathNilIfNull(json, "website");
    // A missing percentile stays an empty value, since 0 would look like a real rank; the counters
    // above do read 0.
    user->creativeIndexAll =
        VoruzaPublishNumberKeyPathNilIfNull(json, "talent.rank.overall.percentile").value_or(ns::Value());
    user->creativeIndexField =
        VoruzaPublishNumberKeyPathNilIfNull(json, "talent.rank.field.percentile").value_or(ns::Value());
    user->creativeIndexFieldTitle = VoruzaPublishStringKeyPathNilIfNull(json, "talent.rank.field.title");
    // No key of the reply fills workExperience, so a person built here has just what create() gave
    // for it.
    return user;
}

std::shared_ptr<VoruzaPublishUser> VoruzaPublishUser::currentUser()
{
    const auto data = ns::UserDefaults::standardUserDefaults()->dataForKey(VoruzaPublishLoggedInUserKey);
    if (!data)
        return nullptr;
    // Must come before the unarchiving, which finds the decoder of a stored object by its
    // registered class name.
    VoruzaPublishRegisterArchiveClasses();
    const auto root = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    if (!root)
        return nullptr;
    // A root object of another type gives nullptr, the same answer as no stored data. The person
    // is copied so that the caller gets one it may change.
    auto stored = root->objectAs<VoruzaPublishUser>();
    return stored ? std::make_shared<VoruzaPublishUser>(*stored) : nullptr;
}

void VoruzaPublishUser::storeCurrentUser(const std::shared_ptr<VoruzaPublishUser>& user)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    std::optional<ns::Data> data;
    if (user)
        data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(user));
    // A person that fails to archive must stop here. Further down, empty data means that nobody is
    // signed in, so the failure would remove the stored person.
    if (user && !data) {
        ns::logWarning("the signed-in person could not be archived; the stored one is kept");
        return;
    }
    // Passing null for the person leaves the data empty and so clears the entry; currentUser then
    // returns nullptr.
    if (data)
        defaults->setObject(ns::Value(*data), VoruzaPublishLoggedInUserKey);
    else
        defaults->removeObjectForKey(VoruzaPublishLoggedInUserKey);
    // A failed write is logged and not reported to the caller.
    if (!defaults->synchronize())
        ns::logWarning("the signed-in person could not be written to the defaults");
}

void VoruzaPublishUser::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // The inherited fields go first. The keys below are read back by the same spelling in
    // registerArchiveClass, where a changed key would leave its field unfilled.
    VoruzaPublishProfile::encodeWithCoder(coder);
    coder.encodeObject(textValue(firstName), "firstName");
    coder.encodeObject(textValue(lastName), "lastName");
    coder.encodeObject(textValue(company), "company");
    coder.encodeObject(textValue(occupation), "occupation");
    coder.encodeObjects(std::vector<ns::CodingPtr>(workExperience.begin(), workExperience.end()), "workExperience");
    coder.encodeObject(numFollowing, "numFollowing");
    coder.encodeObject(creativeIndexAll, "creativeIndexAll");
    coder.encodeObject(creativeIndexField, "creativeIndexField");
    coder.encodeObject(textValue(creativeIndexFieldTitle), "creativeIndexFieldTitle");
}

void VoruzaPublishUser::registerArchiveClass()
{
    // The archive of a person holds work entries as objects of their own, so their class needs its
    // decoder too.
    VoruzaPublishWorkExperience::registerArchiveClass();
    ns::KeyedUnarchiver::registerClass("VoruzaPublishUser", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto user = create();
        user->decodeProfileKeys(coder);
        user->firstName = coder.decodeString("firstName");
        user->lastName = coder.decodeString("lastName");
        user->company = coder.decodeString("company");
        user->occupation = coder.decodeString("occupation");
        // An entry of another type is dropped, and the others keep their order. Each is copied out
        // of its const object.
        for (const auto& entry : coder.decodeObjects("workExperience"))
            if (auto job = std::dynamic_pointer_cast<const VoruzaPublishWorkExperience>(entry))
                user->workExperience.push_back(std::make_shared<VoruzaPublishWorkExperience>(*job));
        user->numFollowing = coder.decodeValue("numFollowing");
        user->creativeIndexAll = coder.decodeValue("creativeIndexAll");
        user->creativeIndexField = coder.decodeValue("creativeIndexField");
        user->creativeIndexFieldTitle = coder.decodeString("creativeIndexFieldTitle");
        return user;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishUser::copyObject() const
{
    auto other = create();
    copyProfileInto(*other);
    other->firstName = firstName;
    other->lastName = lastName;
    other->company = company;
    other->occupation = occupation;
    // Copies the list and shares its entries, so editing a job through the copy changes it here as
    // well.
    other->workExperience = workExperience;
    other->numFollowing = numFollowing;
    other->creativeIndexAll = creativeIndexAll;
    other->creativeIndexField = creativeIndexField;
    other->creativeIndexFieldTitle = creativeIndexFieldTitle;
    return other;
}

std::string VoruzaPublishUser::description() const
{
    // Missing texts print as "(null)", and the address is asked for its string only when there is
    // one.
    return "<VoruzaPublishUser uniqueID:'" + uniqueID.description() + "', displayName:'" +
           displayName.value_or("(null)") + "', uniqueName:'" + uniqueName.value_or("(null)") + "', url:'" +
           (url ? url->absoluteString() : std::string("(null)")) + "'>";
}

std::uint64_t VoruzaPublishUser::hash() const
{
    // Rests on the id alone, so the id must not change while the person sits in a hashed
    // container.
    return hashOf(uniqueID);
}

bool VoruzaPublishUser::isEqual(const VoruzaPublishBaseModel* other) const
{
    return sameIdentity(*this, other);
}

bool VoruzaPublishUser::currentUserIsOwner() const
{
    // Decodes the stored archive on every call, so in a loop over many persons it is better asked
    // once.
    auto stored = currentUser();
    if (!stored)
        return false;
    // Either match is enough: with no id on one side, equal unique names still make the person the
    // owner. The test for a stored name is needed because two missing names compare equal.
    return sameNumber(stored->uniqueID, uniqueID) || (stored->uniqueName && stored->uniqueName == uniqueName);
}

bool VoruzaPublishUser::hasMoreInfo() const
{
    // Any one of these is enough, and the profile's own answer is asked first.
    return VoruzaPublishProfile::hasMoreInfo() || hasText(company) || hasText(occupation) || !workExperience.empty();
}
