#pragma once

// Small helpers of the file framework's suites: whole files read and written, and the XMP_Error a body throws.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <fstream>
#include <sstream>
#include <string>

namespace xmpfiles::testing {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The error the body throws, or id 0 "no error".
template <class Body> XMP_Error ErrorOf(Body&& body)
{
    try {
        body();
    } catch (const XMP_Error& error) {
        return error;
    }
    return XMP_Error(0, "no error");
}

} // namespace xmpfiles::testing
