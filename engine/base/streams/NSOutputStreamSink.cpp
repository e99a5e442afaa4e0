/*
 * Loops over ::write until the whole range is out, since one call may take only part of it.
 */
#include "engine/base/streams/NSOutputStreamSink.h"

#include "engine/base/Fault.h"

#include <cerrno>
#include <unistd.h>

namespace base {

void NSOutputStreamSink::write(const unsigned char* begin, const unsigned char* end)
{
    if (stream_ < 0)
        throw Fault::fromErrno(EBADF);
    while (begin < end) {
        ssize_t n = ::write(stream_, begin, end - begin);
        if (n < 0) {
            // A signal interrupted the call before it wrote anything, so the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            throw Fault::fromErrno(errno);
        }
        if (n == 0)
            throw Fault::fromErrno(ENOSPC);
        begin += n;
    }
}

} // namespace base
