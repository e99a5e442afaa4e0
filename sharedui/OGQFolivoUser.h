#pragma once

#include "kit/account/TWKFolivoUser.h"

#include <memory>
#include <string>

// The library's record of a person on the portfolio network, as the settings show the signed-in user and the
// host exchanges it with its account model in the dictionary form. It is the account's own record under the
// library's name: the same fields, keys and image asset answers.
class OGQFolivoUser : public TWKFolivoUser {
public:
    static std::shared_ptr<OGQFolivoUser> create() { return std::make_shared<OGQFolivoUser>(); }
    // Nil for nil.
    static std::shared_ptr<OGQFolivoUser> createFromDictionary(const ns::DictionaryPtr& dictionary);
    static std::shared_ptr<OGQFolivoUser> createFromVoruzaPublishUser(const std::shared_ptr<VoruzaPublishUser>& user);
    // "<OGQFolivoUser id:… displayName:…>"
    std::string description() const;

private:
    static std::shared_ptr<OGQFolivoUser> from(const std::shared_ptr<TWKFolivoUser>& record);
};
