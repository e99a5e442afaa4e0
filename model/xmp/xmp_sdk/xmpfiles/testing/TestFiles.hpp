#pragma once

// Small helpers of the file framework's suites: whole files read and written, the XMP_Error a body throws, and
// the MD5 digest in the upper-case hexadecimal of extended XMP's GUID.

#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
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

inline std::string MD5Hex(const std::string& text)
{
    MD5_CTX context;
    unsigned char digest[16];
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()));
    MD5Final(digest, &context);
    std::string hex;
    for (unsigned char c : digest) {
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 15];
    }
    return hex;
}

} // namespace xmpfiles::testing
