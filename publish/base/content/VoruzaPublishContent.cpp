/*
 * Holds what the portfolio models share: the common content fields with their defaults, archiving
 * and copying, plus helpers for share texts, the mature-content marker and access codes. A content
 * object starts from its constructor's defaults, and decodeContentKeys then overwrites them with
 * what an archive holds. Encoding, decoding and copying each list the fields by hand, so a new
 * common field has to be added to all three. The share helpers build on one another: the activity
 * type picks a text key or the bare address, and the text is localised, formatted with the title
 * and joined to the address.
 */
#include "publish/base/content/VoruzaPublishContent.h"

#include "publish/base/content/VoruzaPublishStats.h"
#include "publish/base/content/VoruzaPublishTeam.h"

#include "platform/foundation/text/Format.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/parts/VoruzaPublishStat.h"
#include "publish/kit/base/GXLocalization.h"

#include <mutex>

// If the marker text did not parse, callers would get an empty URL.
ns::URL VoruzaPublishMatureContentURL()
{
    return ns::URL::URLWithString(VoruzaPublishMatureContentKey).value_or(ns::URL());
}

void VoruzaPublishRegisterArchiveClasses()
{
    static std::once_flag once;
    // Concurrent first callers wait until the whole list is registered. If a registration throws,
    // the flag stays unset and the next call runs the list again from the top.
    std::call_once(once, [] {
        VoruzaPublishUser::registerArchiveClass();
        VoruzaPublishStat::registerArchiveClass();
        VoruzaPublishImageRef::registerArchiveClass();
        VoruzaPublishWIPRevision::registerArchiveClass();
        VoruzaPublishProject::registerArchiveClass();
        VoruzaPublishWorkInProgress::registerArchiveClass();
        VoruzaPublishTeam::registerArchiveClass();
        VoruzaPublishCollection::registerArchiveClass();
        VoruzaPublishStats::registerArchiveClass();
        VoruzaPublishPortfolioSettings::registerArchiveClass();
    });
}

// The match is exact and case-sensitive: "Restricted-Age" gives 0, as does empty or unknown text.
std::int64_t VoruzaPublishMatureAccessFromString(const std::string& text)
{
    if (text == "logged-out")
        return 1;
    if (text == "restricted-geo")
        return 2;
    if (text == "restricted-age")
        return 3;
    if (text == "restricted-safe")
        return 4;
    return 0;
}

// Texts and address start empty rather than none, and the created date starts as the moment of
// construction. Decoding relies on these values for keys an archive lacks.
VoruzaPublishContentObject::VoruzaPublishContentObject()
    : title(std::string()), createdDate(ns::Date::now()), contentDescription(std::string()), url(ns::URL())
{
}

// The key strings must stay equal to those in decodeContentKeys. The address is stored as its text
// and the privacy level as its integer value.
void VoruzaPublishContentObject::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // A field left none is written as none, so it decodes to none.
    auto text = [](const std::optional<std::string>& v) { return v ? ns::Value(*v) : ns::Value(); };
    coder.encodeObject(text(title), "title");
    coder.encodeObject(text(contentDescription), "contentDescription");
    coder.encodeObject(createdDate ? ns::Value(*createdDate) : ns::Value(), "createdDate");
    std::vector<ns::CodingPtr> people(owners.begin(), owners.end());
    coder.encodeObjects(people, "owners");
    coder.encodeObject(url ? ns::Value(url->absoluteString()) : ns::Value(), "url");
    coder.encodeObject(views, "views");
    coder.encodeObject(comments, "comments");
    coder.encodeBool(matureContent, "matureContent");
    coder.encodeInteger(matureAccess, "matureAccess");
    coder.encodeInteger(std::int64_t(privacyLevel), "privacyLevel");
}

void VoruzaPublishContentObject::decodeContentKeys(ns::KeyedUnarchiver& coder)
{
    // Every default is in place; a key the archive lacks leaves its default, so an older archive reads whole.
    auto has = [&](const char* key) { return coder.containsValueForKey(key); };
    if (has("title"))
        title = coder.decodeString("title");
    if (has("contentDescription"))
        contentDescription = coder.decodeString("contentDescription");
    if (has("createdDate")) {
        const ns::Value created = coder.decodeValue("createdDate");
        // A stored none clears the date, which would otherwise keep the constructor's current
        // time.
        createdDate = created.date() ? std::optional<ns::Date>(*created.date()) : std::nullopt;
    }
    if (has("owners")) {
        // The archived list replaces the owners already held. Entries that are not users are
        // dropped, and each user is copied because the cast yields a const object while the list
        // holds mutable ones.
        owners.clear();
        for (const auto& owner : coder.decodeObjects("owners"))
            if (auto user = std::dynamic_pointer_cast<const VoruzaPublishUser>(owner))
                owners.push_back(std::make_shared<VoruzaPublishUser>(*user));
    }
    if (has("url")) {
        const auto address = coder.decodeString("url");
        url = address ? ns::URL::URLWithString(*address) : std::nullopt;
    }
    if (has("views"))
        views = coder.decodeValue("views");
    if (has("comments"))
        comments = coder.decodeValue("comments");
    matureContent = coder.decodeBool("matureContent");
    matureAccess = coder.decodeInteger("matureAccess");
    const auto level = coder.decodeInteger("privacyLevel");
    // The range check comes before the cast, so a stored 5 or -1 becomes Public instead of an enum
    // value outside 0 to 2.
    privacyLevel = level >= 0 && level <= 2 ? VoruzaPublishPrivacyLevel(level) : VoruzaPublishPrivacyLevel::Public;
}

void VoruzaPublishContentObject::copyContentInto(VoruzaPublishContentObject& other) const
{
    other.title = title;
    other.createdDate = createdDate;
    other.contentDescription = contentDescription;
    other.url = url;
    // Copies the pointers only: both objects share the same users, and a change to one shows in
    // both.
    other.owners = owners;
    other.privacyLevel = privacyLevel;
    other.matureContent = matureContent;
    other.matureAccess = matureAccess;
    other.views = views;
    other.comments = comments;
}

// Gives a plain content object with just the common fields.
std::shared_ptr<const ns::Coding> VoruzaPublishContentObject::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishContentObject>();
    copyContentInto(*other);
    return other;
}

namespace {

std::string localizedFormatWithTitle(const char* key, const std::optional<std::string>& title)
{
    const std::string text = GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle());
    // A table text without "%@" stays as it is.
    if (auto formatted = ns::formatChecked(text, {title.value_or(std::string())}))
        return *formatted;
    return text;
}

} // namespace

std::string VoruzaPublishShareText(const char* key, const std::optional<std::string>& title,
                                   const std::optional<ns::URL>& url)
{
    const std::string body =
        title ? localizedFormatWithTitle(key, title) : GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle());
    return body + " " + (url ? url->absoluteString() : std::string());
}

// The result holds a std::string for mail and Twitter and an ns::URL otherwise, so a reader must
// cast to the matching type. Without an address, other activities get an empty URL, not an empty
// std::any.
std::any VoruzaPublishActivityItem(const std::string& activityType, const char* mailKey,
                                   const std::optional<std::string>& mailTitle, const char* twitterKey,
                                   const std::optional<std::string>& title, const std::optional<ns::URL>& url)
{
    if (activityType == ui::kActivityTypeMail)
        return VoruzaPublishShareText(mailKey, mailTitle, url);
    if (activityType == ui::kActivityTypePostToTwitter)
        return VoruzaPublishShareText(twitterKey, title, url);
    return url.value_or(ns::URL());
}
