#include "platform/foundation/objects/Error.h"

#include <cstring>

namespace ns {

Error::Error(std::string domain, long code, DictionaryPtr userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(userInfo ? userInfo->deepCopy() : Dictionary::create())
{
}

ErrorPtr Error::create(std::string domain, long code, DictionaryPtr userInfo)
{
    return std::make_shared<const Error>(std::move(domain), code, std::move(userInfo));
}

ErrorPtr Error::posix(int errnum, const std::string& description)
{
    auto info = Dictionary::create();
    if (!description.empty())
        info->setObject(description, kLocalizedDescriptionKey);
    return create(kPOSIXErrorDomain, errnum, info);
}

ErrorPtr Error::sayingWhatFailed(std::string domain, long code, const std::string& whatFailed, const ErrorPtr& cause,
                                 const DictionaryPtr& info)
{
    // The entries are shared, as an error's are never changed.
    auto said = info ? std::make_shared<Dictionary>(*info) : Dictionary::create();
    said->setObject(whatFailed, kLocalizedDescriptionKey);
    if (cause) {
        said->setObject(cause, kUnderlyingErrorKey);
        said->setObject(cause->localizedDescription(), kLocalizedFailureReasonErrorKey);
    }
    return create(std::move(domain), code, said);
}

std::string Error::localizedDescription() const
{
    if (auto s = userInfo_->objectForKey(kLocalizedDescriptionKey).string())
        return *s;
    if (domain_ == kPOSIXErrorDomain)
        return std::string("The operation couldn\u2019t be completed. ") + std::strerror(int(code_));
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string Error::localizedFailureReason() const
{
    return userInfo_->objectForKey(kLocalizedFailureReasonErrorKey).stringOr();
}

ErrorPtr Error::underlyingError() const
{
    return userInfo_->objectForKey(kUnderlyingErrorKey).error();
}

std::string Error::description() const
{
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
}

} // namespace ns
