#pragma once

// The browser over the loopback clipboard server, a scripted pen and the auth double, shown in a popover of a
// 1024 x 768 window as the pen menu shows it, with a recording clipboard delegate and popover delegate.
#include "device/clipboard/tests/ClipboardFixture.h"
#include "device/clipboard/ui/VoruzaDeviceCloudClipboardViewController.h"
#include "device/clipboard/ui/tests/ClipboardUiFixture.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"
#include "device/ui/VoruzaDevicePopoverBackgroundView.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace clipbrowser_testing {

using Item = VoruzaDeviceClipboardCollectionViewItem;
using Type = ClipboardItemContentType;

class RecordingClipboardDelegate : public VoruzaDeviceClipboardDelegate {
public:
    void clipboardItemSelected(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item) override
    {
        items.push_back(item);
    }
    std::vector<std::shared_ptr<VoruzaDevicePenPasteboardItem>> items;
};

// The pen menu's side: dismisses the popover it shows the browser in, and counts.
class BrowserHost : public VoruzaDevicePenMenuPopoverDelegate {
public:
    void dismissPopover() override { dismissPopoverAnimated(true); }
    void dismissPopoverAnimated(bool) override
    {
        ++dismissals;
        if (popover)
            popover->dismissPopoverAnimated(false);
    }
    std::shared_ptr<ui::PopoverController> popover;
    int dismissals = 0;
};

// Every folder root in a fresh folder before the pen connects and makes its thumbnail cache on disk, so no
// test finds another's thumbnails.
class BrowserFolders {
protected:
    BrowserFolders() { ns::testing::FileRoots::use(roots.path()); }
    ~BrowserFolders() { ns::testing::FileRoots::use(""); }
    kittest::TempDir roots;
};

class ClipboardBrowserTest : private BrowserFolders, public clipboard_testing::ClipboardFixture {
protected:
    ClipboardBrowserTest()
    {
        ui::Screen::mainScreen()->setScale(2);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        VoruzaDeviceFont::loadVoruzaFonts();
        auto profile = std::make_shared<VoruzaAuthUserProfile>();
        profile->email = "ada@example.org";
        auth.auth().setUserProfile(profile);
        // The pen made its clipboard service before the real one was installed.
        connectedPen()->resetService();
        window = ui::Window::create({0, 0, 1024, 768});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        browser = VoruzaDeviceCloudClipboardViewController::create();
        browser->setPopoverDelegate(host);
        browser->setClipboardDelegate(delegate);
    }
    ~ClipboardBrowserTest() override
    {
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        if (host->popover)
            host->popover->dismissPopoverAnimated(false);
        ns::Device::reset();
    }

    // As the pen menu opens its clipboard node: an arrowless popover over the whole window.
    void open()
    {
        noRetries();
        host->popover = ui::PopoverController::create(browser);
        host->popover->setPopoverBackgroundViewClass(VoruzaDeviceTransparentPopoverBackgroundView::viewClass());
        const auto m = host->popover->popoverLayoutMargins();
        host->popover->setPopoverLayoutMargins({-m.top, -m.left, -m.bottom, -m.right});
        host->popover->setPopoverContentSize(browser->preferredContentSize());
        host->popover->presentPopoverFromRect(root->view()->bounds(), root->view(), 0, false);
        settle();
    }
    void closeByHost()
    {
        host->popover->dismissPopoverAnimated(false);
        settle();
    }
    bool isOpen() const { return host->popover && host->popover->isPopoverVisible(); }

    // The list's item at `index`, none while the list is shorter: the list fills on the main loop as the pen's
    // links come in, so a wait looks here rather than indexing a list that may not be there yet.
    ClipboardItemPtr itemAt(std::size_t index) const
    {
        const auto& items = browser->clipboardItems();
        return index < items.size() ? items[index] : nullptr;
    }

    // Turns the main loop (laying the window out each turn) until `done` holds; the clock stands still.
    bool until(const std::function<bool()>& done)
    {
        return ns::testing::runMainUntil([&] {
            window->layoutIfNeeded();
            return done();
        });
    }
    // As until(), with the clock moving on by `step` each turn: the HTTP layer waits on the clock between its
    // tries of a request that met a 5xx.
    bool ticking(const std::function<bool()>& done, double step = 0.02)
    {
        return ns::testing::runMainUntil([&] {
            app.advance(step);
            window->layoutIfNeeded();
            ns::testing::wakeMain();
            return done();
        });
    }
    // Until `count` GETs whose path holds `pathPart` have reached the server, turning the main loop meanwhile
    // (the requests may wait for it); false after the time limit, with what was logged.
    bool arrived(const std::string& pathPart, std::size_t count = 1)
    {
        const bool ok = ns::testing::runMainUntil([&] {
            window->layoutIfNeeded();
            // The log grows on the server's threads, which post nothing to main.
            ns::testing::wakeMain();
            return requests("GET", pathPart).size() >= count;
        });
        if (!ok)
            for (const auto& r : server.log())
                ADD_FAILURE() << "logged: " << r.method << " " << r.path << "?" << r.query;
        return ok;
    }
    // The browser's client gives up at the first 5xx.
    void noRetries()
    {
        if (auto service = std::dynamic_pointer_cast<VoruzaCloudClipboardDataService>(browser->dataService()))
            service->networkService()->setRetryOn5xxDelays({});
    }
    // Lets what is posted to main run, and the clock move on by `seconds`.
    void settle(double seconds = 0)
    {
        app.advance(seconds);
        window->layoutIfNeeded();
        app.advance(0);
        window->layoutIfNeeded();
    }

    // Pen links with an item at the server for each, newest first.
    std::vector<std::string> giveClippings(int count, int first = 0)
    {
        std::vector<std::string> links;
        for (int i = first; i < first + count; ++i) {
            clipboard_testing::ClipboardTestServer::Item item;
            item.name = "clip" + std::to_string(i) + ".png";
            item.contentType = "image/png";
            const ns::Data bytes = png(64 + 8 * i, 48);
            item.bytes.assign(reinterpret_cast<const char*>(bytes.bytes()), bytes.length());
            item.deviceLink = "link-" + std::to_string(100 + i);
            server.addItem(item);
            links.push_back(item.deviceLink);
        }
        pen.plugin->setClipboardLinks(links);
        return links;
    }
    void giveFavourites(const std::vector<std::string>& names)
    {
        for (const auto& name : names) {
            clipboard_testing::ClipboardTestServer::Item item;
            item.name = name;
            item.contentType = "image/png";
            const ns::Data bytes = png(80, 60);
            item.bytes.assign(reinterpret_cast<const char*>(bytes.bytes()), bytes.length());
            item.pinned = true;
            item.deviceLink = "fav-" + name;
            server.addItem(item);
        }
    }
    // Linked, and the signed-in user owns the pen (the badges show).
    void linkAndOwn()
    {
        linkPen();
        bool matched = false;
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(this, VoruzaDevicePenOwnerMatchCirraneUserStateDidChange, nullptr,
                           [&](const ns::Notification&) { matched = true; });
        connectedPen()->executePenOwnerMatchWithQJUser();
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return matched; }));
        center.removeObserver(this);
        EXPECT_TRUE(connectedPen()->isPenOwnerMatchCirraneUser());
        server.clearLog();
    }

    std::vector<Type> types() const
    {
        std::vector<Type> out;
        for (const auto& item : browser->clipboardItems())
            out.push_back(item->contentType());
        return out;
    }
    static std::vector<Type> repeated(Type type, int count) { return std::vector<Type>(std::size_t(count), type); }
    static std::vector<Type> join(std::vector<Type> a, const std::vector<Type>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::shared_ptr<VoruzaDeviceClipboardCollectionViewCell> cellAt(long row) const
    {
        return std::dynamic_pointer_cast<VoruzaDeviceClipboardCollectionViewCell>(
            browser->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(row, 0)));
    }
    // Waits until every clipping's thumbnail is shown.
    bool thumbnailsShown(long rows)
    {
        return until([&] {
            if (!cellAt(0))
                return false;
            for (long row = 0; row < rows; ++row) {
                auto cell = cellAt(row);
                if (cell && !(itemAt(row) && itemAt(row)->imageIsLoaded()))
                    return false;
            }
            return true;
        });
    }

    std::vector<clipboard_testing::ClipboardTestServer::Logged> requests(const std::string& method,
                                                                         const std::string& pathPart)
    {
        std::vector<clipboard_testing::ClipboardTestServer::Logged> out;
        for (const auto& r : server.log())
            if (r.method == method && r.path.find(pathPart) != std::string::npos)
                out.push_back(r);
        return out;
    }

    // Full images by device link (renditions left out).
    std::size_t fullImageRequests()
    {
        std::size_t n = 0;
        for (const auto& r : requests("GET", "device-links/"))
            n += r.path.find(":rendition") == std::string::npos && r.query.find("type=") == std::string::npos;
        return n;
    }
    // A point just inside the corner of a view, in the window.
    ui::Point cornerOf(const ui::View& view) const
    {
        const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
        return {r.minX() + 6, r.minY() + 6};
    }

    std::shared_ptr<ui::AlertView> alertWithTag(long tag) const
    {
        for (const auto& alert : ui::AlertView::visibleAlerts())
            if (alert->tag() == tag)
                return alert;
        return nullptr;
    }
    bool waitForAlert(long tag)
    {
        return ticking([&] { return alertWithTag(tag) != nullptr; });
    }
    void answerAlert(long tag, long button)
    {
        auto alert = alertWithTag(tag);
        ASSERT_TRUE(alert) << "no alert " << tag;
        alert->dismissWithClickedButtonIndex(button, false);
    }

    // The centre of a view in the window.
    ui::Point centreOf(const ui::View& view) const
    {
        const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
        return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<VoruzaDeviceCloudClipboardViewController> browser;
    std::shared_ptr<BrowserHost> host = std::make_shared<BrowserHost>();
    std::shared_ptr<RecordingClipboardDelegate> delegate = std::make_shared<RecordingClipboardDelegate>();
};

} // namespace clipbrowser_testing
