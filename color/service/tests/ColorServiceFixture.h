/*
 * Gives colour service tests a surrounding in which requests go to a local server and files go to
 * a temporary folder. SetUp starts the server and then points the shared client info at it;
 * TearDown stops the server and puts the process-wide settings for host, network and file roots
 * back before the folder is removed.
 */
#pragma once

#include "color/service/VoruzaColorClientInfo.h"
#include "color/service/testing/VoruzaColorThemeServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

// A reachable network, a signed-out identity with a client id, fresh folders, the manual clock with a fresh
// main run loop, and the loopback theme server as the client info's host.
class ColorServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        reachability->setFlags(ns::kReachabilityFlagsReachable);
        ns::setReachabilityProvider(reachability);
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pelloc-color-service-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        auth.auth().setClientID("pelloc-client");
        server.start();
        info->setVoruzaColorHost(server.host());
        info->setVoruzaColorRESTApiKey(auth.auth().clientID());
    }
    void TearDown() override
    {
        server.stop();
        // The client info is one shared instance, so a loopback host left in it would reach later
        // tests.
        info->setVoruzaColorHost(VoruzaColorClientInfo::configuredHost());
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }

    // Declared first, so it is set up before the other members and destroyed after them.
    ns::testing::ManualClockScope clock;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    voruza::testing::AuthScope auth;
    std::string dir;
    VoruzaColorThemeServer server;
    std::shared_ptr<VoruzaColorClientInfo> info = VoruzaColorClientInfo::sharedInstance();
};
