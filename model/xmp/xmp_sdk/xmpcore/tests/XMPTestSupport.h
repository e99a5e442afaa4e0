#pragma once

#include "model/xmp/xmp_sdk/xmpcore/XMPMeta.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace xmptest {

inline void InitializeCore()
{
    ASSERT_TRUE(XMPMeta::Initialize());
}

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

inline std::string Dump(const XMPMeta& meta)
{
    std::string out;
    meta.DumpObject(AppendText, &out);
    return out;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeCore(); }
};

} // namespace xmptest
