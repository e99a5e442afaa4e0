/*
 * Compresses a long run of zeros without holding it in memory, by feeding zlib one reused block of
 * zeros piece after piece.
 */
#include "platform/net/testing/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace ns::testing {

std::string gzipOfZeros(std::size_t length)
{
    z_stream stream{};
    // 15 + 16: a gzip wrapper around the deflate stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> buffer(1 << 16);
    std::string out;
    std::size_t done = 0;
    // The body runs once even for a length of 0, so the stream still gets Z_FINISH. For 1.5 MiB
    // the pieces are 1 MiB and 0.5 MiB, and the second one finishes it.
    do {
        const std::size_t piece = std::min(zeros.size(), length - done);
        done += piece;
        stream.next_in = zeros.data();
        stream.avail_in = uInt(piece);
        // A completely filled buffer may mean that more output is pending, so deflate is called
        // again until it leaves room.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, done == length ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (done < length);
    deflateEnd(&stream);
    return out;
}

} // namespace ns::testing
