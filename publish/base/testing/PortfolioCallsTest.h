#pragma once

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The people calls against the loopback network: signed in as account "1234", files and defaults in a folder of
// the test's own.
class PortfolioCallsTest : public ::testing::Test {
public:
    using Response = std::shared_ptr<VoruzaPublishNetworkResponse>;
    using Start = std::function<void(VoruzaPublishCompletion)>;

protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelloc-people-calls-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir = pattern;
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        auth->signIn();
        auth->setVoruzaID("1234");
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        ns::testing::ConfigurationFile::use("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        (void)ns::testing::removeTree(dir); // a leftover temp folder harms no later test
    }
    // The one answer of a call, checked to come once and on the main thread.
    Response answer(const Start& start)
    {
        std::vector<Response> answers;
        bool onMain = true;
        start([&](const Response& r) {
            onMain = onMain && ns::RunLoop::isMainThread();
            answers.push_back(r);
        });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); }));
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_TRUE(onMain);
        return answers.empty() ? nullptr : answers[0];
    }
    // One request went out since `before` requests: its method, path as sent and parameters as python reads the
    // query (GET, DELETE) or the form (POST, PATCH).
    void expectSent(std::size_t before, const char* method, const char* rawPath, const char* parameters,
                    const char* name)
    {
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1) << name;
        const auto& sent = requests.back();
        EXPECT_EQ(sent.method, method) << name;
        EXPECT_EQ(sent.rawPath, rawPath) << name;
        const bool inQuery = sent.method == "GET" || sent.method == "DELETE";
        EXPECT_EQ(publish_testing::formByPython(inQuery ? sent.rawQuery : sent.body), parameters) << name;
    }

    std::string dir;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    publish_testing::PortfolioServer server;
    std::shared_ptr<VoruzaPublishAPIClient> client;
};
