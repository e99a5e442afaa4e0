#pragma once

// What the core and the client door share in their tests: the errors an action raises and the text a
// dump writes. Only the toolkit's constants, so client tests stay clear of the core's headers.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <functional>
#include <ostream>
#include <string>

namespace xmptest {

struct Failure {
    XMP_Int32 id = -1;
    std::string message;
    bool operator==(const Failure&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Failure& f)
{
    return os << "(" << f.id << ", \"" << f.message << "\")";
}

// The error an action raises, or id -1 when it raises none.
inline Failure Raised(const std::function<void()>& action)
{
    try {
        action();
    } catch (const XMP_Error& e) {
        return {e.GetID(), e.GetErrMsg()};
    }
    return {};
}

inline XMP_Status AppendText(void* refCon, XMP_StringPtr buffer, XMP_StringLen size)
{
    static_cast<std::string*>(refCon)->append(buffer, size);
    return 0;
}

} // namespace xmptest
