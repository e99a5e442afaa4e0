/*
 * Forks a child, lowers a resource limit inside it, runs the body there and carries the resulting
 * text back through a pipe. The two public functions differ just in the limit they hand to
 * RunLimited. The limit dies with the child, so the parent's own limits stay as they were.
 */
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"

#include "platform/foundation/testing/AddressSpaceLimit.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xmpfiles::testing {

namespace {

// The body in a forked child after `limit` (which answers an empty text, or why it could not limit).
ChildReport RunLimited(const std::function<std::string()>& limit, const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        // A failed pipe or fork gives the default report, with exitedNormally false and no text.
        return {};
    }
    if (child == 0) {
        ::close(channel[0]);
        std::string text = limit();
        // A non-empty answer from limit becomes the report and the body is not run.
        if (text.empty()) {
            try {
                text = body();
            } catch (const std::exception& error) {
                text = std::string("exception: ") + error.what();
            } catch (...) {
                text = "unknown exception";
            }
        }
        const char* at = text.data();
        size_t left = text.size();
        // A write to a pipe may take part of the text, so the loop goes on from where it stopped.
        while (left > 0) {
            const ssize_t put = ::write(channel[1], at, left);
            if (put <= 0)
                break;
            at += put;
            left -= size_t(put);
        }
        ::close(channel[1]);
        // No exit handlers: the child must not flush or tear down the parent's test state.
        ::_exit(0);
    }
    ::close(channel[1]);
    ChildReport report;
    char buffer[4096];
    // The read ends at end of file, which comes once all write ends are closed, hence the parent
    // closes its own copy first. Reading must precede waitpid: a child whose text overfills the
    // pipe blocks until someone reads.
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        report.text.append(buffer, size_t(got));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A caught exception or a failed limit still exits with 0, so callers must look at the text
    // too.
    report.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report;
}

} // namespace

ChildReport RunWithFileSizeLimit(off_t maxFileBytes, const std::function<std::string()>& body)
{
    return RunLimited(
        [maxFileBytes]() -> std::string {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(maxFileBytes);
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : "setrlimit failed";
        },
        body);
}

ChildReport RunWithMemoryGrowthLimit(std::uint64_t growthBytes, const std::function<std::string()>& body)
{
    return RunLimited(
        [growthBytes]() -> std::string {
            return ns::testing::limitAddressSpaceGrowth(growthBytes) ? "" : "address space limit failed";
        },
        body);
}

} // namespace xmpfiles::testing
