/*
 * Reads an item's type, size and dates with one statx call and sets its access date alone,
 * converting between Date's fractional seconds and the kernel's pair of whole seconds and
 * nanoseconds.
 */
#include "platform/foundation/files/FileTimes.h"

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace ns {

namespace {

Date dateOf(std::int64_t seconds, std::uint32_t nanoseconds)
{
    return Date::dateWithTimeIntervalSince1970(double(seconds) + double(nanoseconds) / 1e9);
}

} // namespace

std::optional<FileTimes> fileTimesAtPath(const std::string& path)
{
    struct statx sx {};
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) != 0) {
        return std::nullopt;
    }
    FileTimes times;
    times.isRegular = S_ISREG(sx.stx_mode);
    times.isDirectory = S_ISDIR(sx.stx_mode);
    times.size = sx.stx_size;
    times.access = dateOf(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    times.modification = dateOf(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // statx succeeds even where no birth time is kept; only the returned mask tells whether
    // stx_btime was filled in.
    times.creation =
        (sx.stx_mask & STATX_BTIME) ? dateOf(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec) : times.modification;
    return times;
}

bool setFileAccessDate(const std::string& path, Date date)
{
    const double seconds = date.timeIntervalSince1970();
    // Rounding down keeps the nanoseconds from going negative before 1970: -1.25 gives -2 and
    // 750000000.
    double whole = std::floor(seconds);
    long nanoseconds = long((seconds - whole) * 1e9);
    // A date such as -1e-20 floors to -1 and the difference rounds to 1.0, an out-of-range
    // 1000000000 that has to carry.
    if (nanoseconds >= 1000000000L) {
        whole += 1;
        nanoseconds = 0;
    }
    struct timespec times[2];
    times[0].tv_sec = time_t(whole);
    times[0].tv_nsec = nanoseconds;
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT;
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace ns
