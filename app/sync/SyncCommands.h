#pragma once

#include "app/model/AnyCommand.h"

#include <cstdint>

// Sign-in, account creation and sign-out as the interface starts them, the network condition for
// synchronising, immediate syncs of projects and design libraries, and the first project after the first
// sign-in. Main thread; the sign-in completions are brought back to it.
class SyncCommands : public AnyCommand {
public:
    // Only while signed out; offline it presents the no-network error instead.
    static void signIn();
    static void createVoruzaID();
    // Only while signed in: the marking tools go back to their defaults first.
    static void signOut();
    static void setMinimumNetworkStateForSynchronizing(std::int32_t state);
    static void updateSyncAssets();
    static void updateDesignLibraries();
    // Once per installation: a store found empty gets one project named with the default prefix.
    static void verifyFirstLaunch();
};
