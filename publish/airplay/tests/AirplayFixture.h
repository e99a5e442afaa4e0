/*
 * Gives each slideshow test surroundings of its own: a temporary folder for files and defaults, a
 * loopback server that draws a picture from its address, a second screen attached on demand, and
 * pages handed over by hand. SetUp points the file roots at the folder and starts the server
 * before a test asks for the shared manager; TearDown drops that manager and drains the run loop
 * while the server still runs. The other helpers build content in the shape the manager reads, and
 * read or change the group's defaults file from a python process.
 */
#pragma once

#include "publish/airplay/AirplayManager.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/GroupUserDefaults.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/testing/TestServer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ExternalScreens.h"
#include "publish/base/parts/VoruzaPublishAppGroup.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A data source whose pages the test answers when it likes.
struct PagesDouble : AirplayManagerDataSource {
    void loadAirplayContentAtPage(long page, Completion completion) override
    {
        asked.push_back(page);
        // Stored before the hook runs, so a hook may call answer() straight away.
        pending = std::move(completion);
        if (onAsk)
            onAsk(page);
    }
    // Hands the waiting request its page.
    void answer(std::optional<std::vector<std::any>> objects, bool morePages)
    {
        ASSERT_TRUE(pending) << "no page was asked for";
        // Taken out and cleared before it is called: the completion can lead to the next page
        // being asked for, which stores a new request in pending, and clearing afterwards would
        // lose it.
        auto completion = std::move(pending);
        pending = nullptr;
        completion(std::move(objects), morePages);
    }
    std::vector<long> asked;
    Completion pending;
    std::function<void(long)> onAsk;
};

// The slideshow on the manual clock with a second screen the test attaches, images from a loopback server
// (solid pictures "/img/RRGGBB_WxH.png"), and folders and the group's defaults of the test's own.
class AirplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelloc-airplay-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir = pattern;
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::ImageDownloadCache::clearMemory();
        // httplib matches the path without its query, so addresses that differ only after the
        // question mark get the same picture yet count as different addresses. The colour must be
        // six lower-case hex digits.
        images.server.Get(R"(/img/([0-9a-f]{6})_(\d+)x(\d+)\.png)",
                          [](const httplib::Request& req, httplib::Response& res) {
                              // For /img/20a040_40x30.png this is 0x20a040, split below into red
                              // 32, green 160 and blue 64.
                              const unsigned rgb = std::stoul(req.matches[1].str(), nullptr, 16);
                              const int w = std::stoi(req.matches[2].str()), h = std::stoi(req.matches[3].str());
                              auto image = cg::Image::create(w, h, cg::PixelFormat::RGB8);
                              for (int y = 0; y < h; ++y)
                                  for (int x = 0; x < w; ++x) {
                                      // Three bytes a pixel with no padding between rows: in a
                                      // picture 40 wide, x 2 of row 1 starts at byte 3 * (1 * 40 +
                                      // 2) = 126.
                                      std::uint8_t* p = image.mutableData() + 3 * (std::size_t(y) * w + x);
                                      p[0] = std::uint8_t(rgb >> 16);
                                      p[1] = std::uint8_t(rgb >> 8);
                                      p[2] = std::uint8_t(rgb);
                                  }
                              const auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
                              res.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
                          });
        images.start();
    }
    void TearDown() override
    {
        ns::testing::SharedInstance<AirplayManager>::drop();
        ns::RunLoop::main().runUntilIdle();
        images.stop();
        ns::ImageDownloadCache::clearMemory();
        ns::UserDefaults::resetStandardUserDefaults();
        (void)ns::testing::removeTree(dir); // a leftover temp folder harms no later test
    }

    std::string image(const char* rgb, int w = 40, int h = 30) const
    {
        return images.url("/img/" + std::string(rgb) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    }
    // The height is only what the module claims and need not match the picture: the tests serve 40
    // by 30 images and declare them 500 high, since the declared height decides whether the
    // manager keeps a module.
    static ns::DictionaryPtr module(const std::string& src, long height, const char* type = "image")
    {
        auto m = ns::Dictionary::create();
        m->setObject(ns::Value(type), "type");
        m->setObject(ns::Value(height), "height");
        m->setObject(ns::Value(src), "src");
        return m;
    }
    static VoruzaPublishProjectPtr project(long id, std::vector<ns::DictionaryPtr> modules,
                                           std::optional<std::string> title = "Project")
    {
        auto p = std::make_shared<VoruzaPublishProject>();
        p->projectId = ns::Value(std::int64_t(id));
        p->title = std::move(title);
        p->modules = ns::Array::create();
        for (auto& m : modules)
            p->modules->addObject(ns::Value(m));
        if (!modules.empty())
            if (const std::string* src = modules.front()->objectForKey("src").string())
                p->coverImageUrl = ns::URL::URLWithString(*src);
        return p;
    }
    // A project of `count` images of 500 points high, each its own colour.
    VoruzaPublishProjectPtr projectOf(long id, int count)
    {
        // Colours go round after six: image 3 of project 4 takes (4 + 3) % 6 = 1, 20a040. Image 1
        // of project 1 and image 0 of project 2 share a colour, so the query of project and image
        // number is what keeps the addresses apart.
        static const char* colours[] = {"e02020", "20a040", "2040e0", "e0c020", "a020c0", "20c0c0"};
        std::vector<ns::DictionaryPtr> modules;
        for (int i = 0; i < count; ++i)
            modules.push_back(
                module(image(colours[(id + i) % 6]) + "?p=" + std::to_string(id) + "&m=" + std::to_string(i), 500));
        return project(id, modules);
    }
    static VoruzaPublishWIPRevisionPtr revision(long id, const std::string& path, double height)
    {
        auto r = std::make_shared<VoruzaPublishWIPRevision>();
        r->revisionId = ns::Value(std::int64_t(id));
        auto ref = std::make_shared<VoruzaPublishImageRef>();
        ref->path = path;
        ref->size = {400, height};
        r->images.push_back(ref);
        return r;
    }
    static VoruzaPublishWorkInProgressPtr wip(long id, std::vector<VoruzaPublishWIPRevisionPtr> revisions,
                                              std::optional<std::string> title = "Work")
    {
        auto w = std::make_shared<VoruzaPublishWorkInProgress>();
        w->workInProgressId = ns::Value(std::int64_t(id));
        w->title = std::move(title);
        w->revisions = std::move(revisions);
        // Counted from the work's own list, since the parameter has just been moved from.
        w->revisionCount = ns::Value(std::int64_t(w->revisions.size()));
        return w;
    }

    std::shared_ptr<AirplayManager> manager() { return AirplayManager::sharedInstance(); }
    std::shared_ptr<ui::Screen> attachScreen() { return screens.attach({0, 0, 320, 180}); }
    // The group's defaults file the slideshow and the companion share.
    std::string groupFile() const
    {
        auto defaults = ns::GroupUserDefaults::userDefaultsWithSuiteName(VoruzaPublishFolivoAppGroupID());
        return defaults ? defaults->path() : std::string();
    }
    // python3 with the group's file as argv[1], under the group's lock when `locked`.
    std::string python(const std::string& script) const
    {
        // Errors are folded into the output, so a python traceback comes back as text and fails
        // the caller's comparison instead of passing unseen.
        return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                ns::testing::shellQuoted(groupFile()) + " 2>&1");
    }
    // The companion appends command words as it would: under the group's lock, re-reading the file first.
    void companionAppends(const std::vector<std::string>& words) const
    {
        // Builds the inside of a python list: a and b become 'a','b'. The words go into the script
        // as they stand, so they must hold no quote, backslash or line break.
        std::string list;
        for (const auto& w : words)
            list += (list.empty() ? "" : ",") + std::string("'") + w + "'";
        // The lock is taken on a file beside the defaults, because os.replace puts a new file at
        // the path and a lock on the old one would not guard it. The whole dictionary is written
        // to a temporary file and closed before the swap, so a reader finds either the old file or
        // the complete new one. A missing file starts as an empty dictionary and a missing key as
        // an empty list.
        const std::string script = "import fcntl, os, plistlib, sys\n"
                                   "path = sys.argv[1]\n"
                                   "with open(path + '.lock', 'a') as lock:\n"
                                   "    fcntl.flock(lock, fcntl.LOCK_EX)\n"
                                   "    d = plistlib.load(open(path, 'rb')) if os.path.exists(path) else {}\n"
                                   "    d.setdefault('airplayCommands', []).extend([" +
                                   list +
                                   "])\n"
                                   "    tmp = path + '.companion'\n"
                                   "    with open(tmp, 'wb') as f:\n"
                                   "        plistlib.dump(d, f, fmt=plistlib.FMT_BINARY)\n"
                                   "    os.replace(tmp, path)\n";
        EXPECT_EQ(python(script), "");
    }
    // One key of the group's file as python's plistlib reads it: its type and value, or "absent".
    std::string keyByPython(const std::string& key) const
    {
        // A date prints as its kind alone, since its value differs from run to run, and bytes as
        // their length. Other values give type and value, such as "int 2". print ends the line, so
        // callers compare with a trailing line break.
        const std::string script = "import plistlib, sys, datetime\n"
                                   "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                   "v = d.get(sys.argv[2], '<absent>')\n"
                                   "if isinstance(v, bytes): print('bytes', len(v))\n"
                                   "elif isinstance(v, datetime.datetime): print('date')\n"
                                   "elif v == '<absent>': print('absent')\n"
                                   "else: print(type(v).__name__, v)\n";
        return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                ns::testing::shellQuoted(groupFile()) + " " + ns::testing::shellQuoted(key) + " 2>&1");
    }
    ns::Value groupValue(const std::string& key) const
    {
        auto defaults = ns::GroupUserDefaults::userDefaultsWithSuiteName(VoruzaPublishFolivoAppGroupID());
        return defaults ? ns::GroupUserDefaults::freshObjectForKey(*defaults, key) : ns::Value();
    }

    // Members go in reverse order of declaration, so the application, declared first, outlives the
    // screens and the server.
    ui::testing::ApplicationScope app;
    ui::testing::ExternalScreens screens;
    std::string dir;
    TestServer images;
};
