/*
 * Converts one person of the portfolio network between the network's user object, the record kept
 * here and a dictionary of strings. Both factories start from an empty record and fill in what the
 * source holds, so an absent field keeps its default, and both answer null for a null source.
 * Numeric ids become decimal text on either path, which lets the record keep one string form.
 */
#include "kit/account/TWKFolivoUser.h"

#include "publish/base/content/VoruzaPublishUser.h"

namespace {

// A value of another kind counts as missing: a number under "company" gives nullopt and the
// record's company stays empty.
std::optional<std::string> textFor(const ns::Dictionary& d, const std::string& key)
{
    const ns::Value v = d.objectForKey(key);
    if (const std::string* text = v.string())
        return *text;
    return std::nullopt;
}

// A number's decimal text, as the number itself would print it.
std::string decimalText(const ns::Value& v)
{
    // Unsigned values have their own case because those above the signed 64-bit maximum would not
    // survive integerValue().
    switch (v.kind()) {
    case ns::Value::Kind::Unsigned:
        return std::to_string(v.unsignedValue());
    case ns::Value::Kind::Real: {
        const double d = v.doubleValue();
        // A whole real prints without a fraction, so 42.0 gives "42", while 42.5 falls through to
        // the value's own description.
        if (d == double(std::int64_t(d)))
            return std::to_string(std::int64_t(d));
        return v.description();
    }
    default:
        return std::to_string(v.integerValue());
    }
}

} // namespace

std::shared_ptr<TWKFolivoUser>
TWKFolivoUser::createFromVoruzaPublishUser(const std::shared_ptr<VoruzaPublishUser>& user)
{
    if (!user)
        return nullptr;
    auto record = create();
    // With neither text nor a number as the id, userId stays empty.
    if (user->uniqueID.string())
        record->userId = *user->uniqueID.string();
    else if (user->uniqueID.isNumber())
        record->userId = decimalText(user->uniqueID);
    if (user->displayName)
        record->displayName = *user->displayName;
    if (user->occupation)
        record->occupation = *user->occupation;
    if (user->company)
        record->company = *user->company;
    if (const std::string location = user->location(); !location.empty())
        record->location = location;
    if (user->avatarURL)
        record->avatarURL = user->avatarURL;
    if (user->website)
        record->website = user->website;
    record->isFollowing = user->isFollowing();
    return record;
}

std::shared_ptr<TWKFolivoUser> TWKFolivoUser::createFromDictionary(const ns::DictionaryPtr& dictionary)
{
    if (!dictionary)
        return nullptr;
    auto record = create();
    const ns::Dictionary& d = *dictionary;
    const ns::Value id = d.objectForKey("id");
    if (id.isNumber())
        record->userId = decimalText(id);
    else if (const std::string* text = id.string())
        record->userId = *text;
    if (auto v = textFor(d, "display_name"))
        record->displayName = *v;
    if (auto v = textFor(d, "occupation"))
        record->occupation = *v;
    if (auto v = textFor(d, "company"))
        record->company = *v;
    if (auto v = textFor(d, "location"))
        record->location = *v;
    // toDictionary() writes "" for a missing avatar, so empty text is skipped here and avatarURL
    // stays unset. An empty website, by contrast, comes back as a set but empty string.
    if (auto v = textFor(d, "avatarURL"); v && !v->empty())
        record->avatarURL = ns::URL::URLWithString(*v);
    if (auto v = textFor(d, "website"))
        record->website = v;
    return record;
}

// isFollowing is not written, so a record read back from this dictionary has it false.
ns::DictionaryPtr TWKFolivoUser::toDictionary() const
{
    auto d = ns::Dictionary::create();
    d->setObject(ns::Value(userId), "id");
    d->setObject(ns::Value(displayName), "display_name");
    d->setObject(ns::Value(occupation), "occupation");
    d->setObject(ns::Value(company), "company");
    d->setObject(ns::Value(location), "location");
    d->setObject(ns::Value(avatarURL ? avatarURL->absoluteString() : std::string()), "avatarURL");
    d->setObject(ns::Value(website.value_or(std::string())), "website");
    return d;
}

std::string TWKFolivoUser::description() const
{
    return "<TWKFolivoUser id:" + userId + " displayName:" + displayName + ">";
}
