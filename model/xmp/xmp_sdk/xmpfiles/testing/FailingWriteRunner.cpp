#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"

#include <cerrno>
#include <csignal>
#include <exception>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xmpfiles::testing {

ChildReport RunWithFileSizeLimit(off_t maxFileBytes, const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {};
    }
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(maxFileBytes);
        std::string text;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            text = "setrlimit failed";
        } else {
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
    report.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report;
}

} // namespace xmpfiles::testing
