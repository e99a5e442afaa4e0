/*
 * Builds users by letting the base class parse the input and then copying its result into an
 * object of this type.
 */
#include "sharedui/OGQFolivoUser.h"

std::shared_ptr<OGQFolivoUser> OGQFolivoUser::from(const std::shared_ptr<TWKFolivoUser>& record)
{
    if (!record)
        return nullptr;
    auto user = create();
    // Assigns the base part alone, by value, so the new user is a separate object from the record.
    static_cast<TWKFolivoUser&>(*user) = *record;
    return user;
}

std::shared_ptr<OGQFolivoUser> OGQFolivoUser::createFromDictionary(const ns::DictionaryPtr& dictionary)
{
    return from(TWKFolivoUser::createFromDictionary(dictionary));
}

std::shared_ptr<OGQFolivoUser>
OGQFolivoUser::createFromVoruzaPublishUser(const std::shared_ptr<VoruzaPublishUser>& user)
{
    return from(TWKFolivoUser::createFromVoruzaPublishUser(user));
}

std::string OGQFolivoUser::description() const
{
    return "<OGQFolivoUser id:" + userId + " displayName:" + displayName + ">";
}
