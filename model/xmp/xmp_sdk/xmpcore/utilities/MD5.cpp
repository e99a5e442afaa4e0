/*
 * Runs MD5 on one optional platform digest kept in the context: started by MD5Init, fed by
 * MD5Update, read and emptied by MD5Final.
 */
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"

#include <algorithm>

void MD5Init(MD5_CTX* context)
{
    context->digest.emplace();
}

void MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int inputLen)
{
    // Covers a context without MD5Init, or one already emptied by MD5Final.
    if (!context->digest)
        context->digest.emplace();
    if (inputLen != 0)
        context->digest->update(std::span<const std::uint8_t>(input, inputLen));
}

void MD5Final(unsigned char digest[16], MD5_CTX* context)
{
    if (!context->digest)
        context->digest.emplace();
    const sec::MD5Digest out = context->digest->finish();
    std::copy(out.begin(), out.end(), digest);
    // The next update starts a new digest.
    context->digest.reset();
}
