#include "model/storage/base/VoruzaStorageErrorUtils.h"

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(long code, std::string_view domain,
                                                    const std::optional<std::string>& details)
{
    if (!details)
        return ns::Error::create(std::string(domain), code);
    auto info = ns::Dictionary::create();
    info->setObject(*details, VoruzaErrorDetailsStringKey);
    return ns::Error::create(std::string(domain), code, info);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(long code, std::string_view domain, ns::ErrorPtr underlyingError,
                                                    const std::optional<std::string>& details)
{
    return ErrorWithCode(code, domain, std::move(underlyingError), std::nullopt, details);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(long code, std::string_view domain, ns::ErrorPtr underlyingError,
                                                    const std::optional<std::string>& path,
                                                    const std::optional<std::string>& details)
{
    auto info = ns::Dictionary::create();
    if (underlyingError)
        info->setObject(ns::Value(underlyingError), ns::kUnderlyingErrorKey);
    if (path)
        info->setObject(*path, VoruzaErrorPathKey);
    if (details)
        info->setObject(*details, VoruzaErrorDetailsStringKey);
    return ns::Error::create(std::string(domain), code, info);
}
