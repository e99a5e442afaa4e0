#pragma once

// Tests of the client door: only the client templates, plus the core's dump where a test needs to see
// the tree byte for byte.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpcore/tests/FailureTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace xmpclient {

constexpr const char* kNS = "http://ns.example.com/client/";

inline void InitializeToolkit()
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    std::string prefix;
    SXMPMeta::RegisterNamespace(kNS, "tst", &prefix);
}

using xmptest::AppendText;
using xmptest::Failure;
using xmptest::Raised;

inline std::string Dump(const SXMPMeta& meta)
{
    std::string out;
    meta.DumpObject(AppendText, &out);
    return out;
}

// One visited node as "namespace|path|value|options".
inline std::vector<std::string> Walk(SXMPIterator& iter)
{
    std::vector<std::string> visited;
    std::string ns, path, value;
    XMP_OptionBits options = 0;
    while (iter.Next(&ns, &path, &value, &options)) {
        char bits[16];
        std::snprintf(bits, sizeof bits, "%X", options);
        visited.push_back(ns + "|" + path + "|" + value + "|" + bits);
    }
    return visited;
}

inline std::vector<std::string> Walk(const SXMPMeta& meta, XMP_StringPtr schemaNS = "", XMP_StringPtr propName = "",
                                     XMP_OptionBits options = 0)
{
    SXMPIterator iter(meta, schemaNS, propName, options);
    return Walk(iter);
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeToolkit(); }
};

} // namespace xmpclient
