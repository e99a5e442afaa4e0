/*
 * Gives the test process a private bus and keyring. The constructor makes a temporary home, points
 * the environment at it, forks a shell that starts both daemons, and reads the bus address back
 * through a pipe. Where it gives up early, it records a reason and leaves the address empty, which
 * is how callers tell a dead session from a running one. The first keychain call comes last, once
 * the environment names the new bus.
 */
#include "platform/security/testing/SecretServiceSession.h"

#include "platform/security/Keychain.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace sec::testing {

using ns::testing::shellQuoted;

SecretServiceSession& SecretServiceSession::shared()
{
    static auto* session = new SecretServiceSession; // the bus lives until the process ends
    return *session;
}

SecretServiceSession::SecretServiceSession()
{
    namespace fs = std::filesystem;
    // mkdtemp overwrites the six X's in place, so after the call this string is the real folder's
    // path.
    std::string pattern = (fs::temp_directory_path() / "pelloc-keyring-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        problem_ = "no temporary folder";
        return;
    }
    home_ = pattern;
    const std::pair<const char*, const char*> folders[] = {{"XDG_DATA_HOME", "/.local/share"},
                                                           {"XDG_CONFIG_HOME", "/.config"},
                                                           {"XDG_CACHE_HOME", "/.cache"},
                                                           {"XDG_RUNTIME_DIR", "/run"}};
    ::setenv("HOME", home_.c_str(), 1);
    for (const auto& [name, sub] : folders) {
        fs::create_directories(home_ + sub);
        // Owner-only access, 0700, is what the XDG rules demand of the runtime folder; the other
        // three get the same.
        fs::permissions(home_ + sub, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv(name, (home_ + sub).c_str(), 1);
    }
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    // The keyring's own password only guards this throw-away HOME.
    std::random_device random;
    const std::string password = std::to_string(random()) + std::to_string(random());
    // The bus lives while `cat` waits on our pipe, which closes when this process ends.
    const std::string script = "printf %s " + shellQuoted(password) +
                               " | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null 2>&1 && "
                               "echo \"$DBUS_SESSION_BUS_ADDRESS\" && exec cat >/dev/null";
    // The first pipe becomes the shell's input and is held open without being written to; the
    // second carries its output, the bus address.
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        problem_ = "no pipes";
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        // The bus daemon's complaints about resource limits are not the test's business.
        if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
            ::dup2(quiet, 2);
        // The child has to drop its own copy of the write end of toChild, or `cat` would never see
        // end of file and the bus would outlive the test.
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            ::close(fd);
        // Once the bus has ended with this process, the throw-away HOME goes too.
        const std::string outer = "dbus-run-session -- sh -c " + shellQuoted(script) + "; rm -rf " + shellQuoted(home_);
        ::execlp("sh", "sh", "-c", outer.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (pid < 0) {
        problem_ = "fork failed";
        return;
    }
    // Later children of this process must not hold the bus open.
    ::fcntl(toChild[1], F_SETFD, FD_CLOEXEC);
    std::string line;
    char c = 0;
    // Stops at the newline after the address. If the script fails before its echo, the pipe
    // reaches end of file instead and the line stays empty, which is reported as a failed start.
    while (::read(fromChild[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(fromChild[0]);
    if (line.empty()) {
        problem_ = "dbus-run-session or gnome-keyring-daemon did not start";
        return;
    }
    busAddress_ = line;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
    settleKeychain();
}

void SecretServiceSession::settleKeychain()
{
    // Off the main thread a call may wait its full five seconds instead of the short grace. The
    // status is ignored: even "not found" proves that the service answers.
    std::thread([] {
        std::string none;
        (void)Keychain::copyMatching({"org.pelloc.test.settle", "none", ""}, none);
    }).join();
}

ns::testing::CommandResult SecretServiceSession::runSelf(const std::string& arguments,
                                                         const std::map<std::string, std::string>& environment)
{
    std::string command = "env";
    // Values are quoted for the shell, but `arguments` is appended as it is, so it may hold
    // several words and must already be quoted where needed.
    for (const auto& [name, value] : environment)
        command += " " + name + "=" + shellQuoted(value);
    // The link is resolved here because inside the command /proc/self would name another process.
    command += " " + shellQuoted(std::filesystem::read_symlink("/proc/self/exe").string()) + " " + arguments;
    return ns::testing::runCommand(command);
}

} // namespace sec::testing
