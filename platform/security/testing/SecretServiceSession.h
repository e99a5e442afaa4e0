#pragma once

#include "platform/foundation/testing/Command.h"

#include <map>
#include <string>

namespace sec::testing {

// One Secret Service for the whole test process: a temporary HOME (with its XDG folders), a session bus
// started with dbus-run-session and gnome-keyring-daemon unlocked on it. The process's environment points
// at them, so libsecret and commands such as secret-tool reach the same keyring. It must start before the
// process first talks to a bus, because the bus connection is kept for the life of the process. The bus
// ends when the process ends, and the temporary HOME is removed then.
class SecretServiceSession {
public:
    static SecretServiceSession& shared();

    bool isRunning() const { return !busAddress_.empty(); }
    const std::string& home() const { return home_; }
    const std::string& busAddress() const { return busAddress_; }
    // Why the session could not start.
    const std::string& problem() const { return problem_; }

    // Has the process's keychain find the Secret Service once, off the main thread, as a desktop session's
    // long-running keyring would have been found: a keyring still starting on a loaded machine would otherwise
    // use up the main thread's short wait for a first answer. The session does so when it starts; a second
    // process of a test calls it itself.
    static void settleKeychain();

    // Runs this test executable again with `arguments` and extra environment, on the same bus unless the
    // environment says otherwise.
    ns::testing::CommandResult runSelf(const std::string& arguments,
                                       const std::map<std::string, std::string>& environment = {});

private:
    SecretServiceSession();

    std::string home_;
    std::string busAddress_;
    std::string problem_;
};

} // namespace sec::testing
