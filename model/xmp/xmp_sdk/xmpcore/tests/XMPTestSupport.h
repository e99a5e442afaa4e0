/*
 * Shared base for core tests: a fixture that initializes XMPMeta before each test, and a helper
 * that collects an object's dump in a string.
 */
#pragma once

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"
#include "model/xmp/xmp_sdk/xmpcore/tests/FailureTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace xmptest {

inline void InitializeCore()
{
    // ASSERT_TRUE returns from the function on failure, which requires a void return type.
    ASSERT_TRUE(XMPMeta::Initialize());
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
