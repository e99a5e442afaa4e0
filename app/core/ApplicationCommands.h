#pragma once

#include "app/model/AnyCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IOSComponentCoordinator;

// What the application commands do; the process has one implementation behind ApplicationCommands.
class ApplicationCommandsImplementation {
public:
    virtual ~ApplicationCommandsImplementation() = default;
    virtual void initializeWithStoragePath(const std::string& storagePath, const TWKCommandResponderPtr& responder,
                                           bool async) = 0;
    virtual void finishInitialization() = 0;
    virtual void resumeApplication() = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void suspendApplication() = 0;
};

class FrameLoopScope;

// The commands the application delegate calls at launch and on every lifecycle event. Main thread.
class ApplicationCommands : public AnyCommand {
public:
    // The frame loop the lifecycle drives: the process's own unless a test gives one on its run loop
    // (FrameLoopScope, app/core/testing).
    static IOSComponentCoordinator& frameLoop();

    static void initializeWithStoragePath(const std::string& storagePath, const TWKCommandResponderPtr& responder,
                                          bool async);
    // Starts the managers that exist: after a failed model set-up there may be none.
    static void finishInitialization();
    static void resumeApplication();
    static void applicationDidBecomeActive();
    static void applicationWillResignActive();
    // Runs every task that is not cancelled on suspension to completion before the application suspends.
    static void suspendApplication();

    static std::shared_ptr<ApplicationCommandsImplementation> implementation();
    // Null puts the built-in implementation back.
    static void setImplementation(std::shared_ptr<ApplicationCommandsImplementation> implementation);

private:
    friend class FrameLoopScope;
    static std::shared_ptr<IOSComponentCoordinator> frameLoop_;
};

// The identity-service client the launch signs in with, chosen from the configuration.
struct IdentityCredentials {
    std::string clientID;
    std::string clientSecret;
    std::string redirectURL;
    std::int32_t environment = 1; // 1 production, 0 staging
};

// Staging when the bundle identifier contains "automation", or when the bundle allows the staging servers
// and the user asked for them; the expiring-token test client only on staging.
IdentityCredentials chooseIdentityCredentials(const std::string& bundleIdentifier, bool allowsStaging,
                                              bool prefUseStagingServer, bool prefUseExpiringTokens);

// The built-in commands: the model set-up, the language packs and the initialisation task.
class BasicApplicationCommands : public ApplicationCommandsImplementation {
public:
    // Returns the error after presenting it; nothing else is set up then.
    [[nodiscard]] static ns::ErrorPtr setupModel(const std::string& storagePath);
    static void setupDLD();
    // The two set-up steps of initialising; tests of the launch replace them to keep their own model.
    [[nodiscard]] virtual ns::ErrorPtr setUpModel(const std::string& storagePath) { return setupModel(storagePath); }
    virtual void setUpLanguagePacks() { setupDLD(); }

    void initializeWithStoragePath(const std::string& storagePath, const TWKCommandResponderPtr& responder,
                                   bool async) override;
    void finishInitialization() override;
    void resumeApplication() override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override {}
    void suspendApplication() override;
};
