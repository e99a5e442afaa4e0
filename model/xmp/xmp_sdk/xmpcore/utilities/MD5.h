#pragma once

// The MD5 calls the toolkit's packet writers and file handlers use, over the platform's digest.

#include "platform/security/Digest.h"

#include <optional>

// Callers only allocate it and hand it to the three calls below; the running state is the platform
// digest's own.
struct MD5_CTX {
    std::optional<sec::MD5> digest;
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int inputLen);
void MD5Final(unsigned char digest[16], MD5_CTX* context);
