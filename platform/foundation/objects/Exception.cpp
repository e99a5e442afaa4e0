#include "platform/foundation/objects/Exception.h"

namespace ns {

void raise(const std::string& name, std::string_view format, std::initializer_list<FormatArg> args)
{
    std::string reason = args.size() == 0 ? std::string(format) : ns::format(format, args);
    if (name == kInvalidArgumentException)
        throw InvalidArgumentException(std::move(reason));
    if (name == kInternalInconsistencyException)
        throw InternalInconsistencyException(std::move(reason));
    if (name == kRangeException)
        throw RangeException(std::move(reason));
    throw GenericNamedException(name, std::move(reason));
}

} // namespace ns
