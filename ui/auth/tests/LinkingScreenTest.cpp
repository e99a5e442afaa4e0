/*
 * Tests the linking screen from two sides: the HTML it builds around a web address, and what it
 * does when that page navigates. The first test needs no window; it compares strings and lets a
 * Python HTML parser read the page back. The second presents the screen in its navigation
 * controller, swaps a recording loader into the web view, moves the clock so that the page loads,
 * and then plays the page's part by handing over navigation requests. Results are read from the
 * recorder, the application's opened addresses and the success counter.
 */
#include "ui/auth/VoruzaAuthFolivoLinkingViewController.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/auth/tests/SignInTestFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The page's format with its two numbers and its address; the handler's origin check and its web-address
// test are the page's only additions.
std::string expectedPage(const std::string& width, const std::string& height, const std::string& src,
                         const std::string& origin)
{
    // `origin` goes into the script as it stands, so the caller passes it with its JavaScript
    // quotes. Width and height are text, which lets a test state exactly how a fractional size is
    // written.
    return "<!DOCTYPE html><html><head><meta http-equiv=\"Content-type\" content=\"text/html; "
           "charset=utf-8\"><title>Link Your Accounts</title><style type=\"text/css\" "
           "media=\"screen\">body{margin:0;}</style></head><body><iframe id=\"linkingFrame\" "
           "style=\"display:none;border:0;\" width=\"" +
           width + "\" height=\"" + height + "\" src=\"" + src +
           "\"></iframe><script type=\"text/javascript\">var d=document.getElementById('linkingFrame');function "
           "handleMessage(c){if(c.origin!==" +
           origin +
           ")return;var a=JSON.parse(c.data);var b='voruza-auth-protocol://';switch(a.type){case'openBrowser':if(!/"
           "^https?:/i.test(a.url))break;d.style.display='block';window.location=a.url;break;case'ready':d.style."
           "display='block';window.location=b+'ready';break;case'close':d.style.display='none';window.location=b+'"
           "close';break;}}window.addEventListener('message',handleMessage,false);</script></body></html>";
}

TEST(LinkingScreenTest, TheLocalPageKeepsItsFormatAndEscapesTheAddress)
{
    // Sizes are cut, not rounded: 500.9 becomes 500, where rounding would give 501. The address
    // carries an ampersand so that its escaping shows in the source, while the origin keeps just
    // scheme and host.
    const auto page = VoruzaAuthFolivoLinkingViewController::localPage(
        703.5, 500.9, ns::URL::URLWithString("https://link.example.com/connect?a=1&b=2"));
    ASSERT_TRUE(page);
    EXPECT_EQ(*page,
              expectedPage("703", "500", "https://link.example.com/connect?a=1&amp;b=2", "'https://link.example.com'"));
    // Without an https address there is no page at all: plain http, a script address and a missing
    // address each give an empty result.
    EXPECT_FALSE(
        VoruzaAuthFolivoLinkingViewController::localPage(703, 500, ns::URL::URLWithString("http://link.example.com/")));
    EXPECT_FALSE(VoruzaAuthFolivoLinkingViewController::localPage(703, 500, ns::URL::URLWithString("javascript:x")));
    EXPECT_FALSE(VoruzaAuthFolivoLinkingViewController::localPage(703, 500, std::nullopt));

    // An address with quotes and angle brackets reads back through an HTML parser as one frame's source.
    const std::string tricky = "https://link.example.com/a?q=\"><script>alert(1)</script>&r='x'";
    // This call takes the address as plain text, so the quotes and brackets reach the escaping
    // exactly as written.
    const auto escaped = std::optional<std::string>(
        VoruzaAuthFolivoLinkingViewController::pageForAddress(703, 500, tricky, "https://link.example.com"));
    // mkdtemp writes the final name over the X characters in place, so the path has to be a
    // modifiable string.
    std::string dir = (std::filesystem::temp_directory_path() / "linking-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(std::filesystem::path(dir) / "page.html") << *escaped;
    // The parser undoes the escaping of attribute values. A quote that ended the attribute early
    // would therefore cut the printed address short.
    const auto parsed = ns::testing::runCommand(
        "python3 -c 'import sys,html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "  def __init__(s): super().__init__(); s.srcs=[]; s.scripts=0\n"
        "  def handle_starttag(s,t,a):\n"
        "    if t==\"iframe\": s.srcs+=[v for k,v in a if k==\"src\"]\n"
        "    if t==\"script\": s.scripts+=1\n"
        "p=P(); p.feed(open(sys.argv[1]).read()); print(len(p.srcs), p.scripts); print(p.srcs[0])' " +
        dir + "/page.html");
    EXPECT_EQ(parsed.output, "1 1\n" + tricky + "\n");
    EXPECT_FALSE(ns::testing::removeTree(dir));
}

TEST(LinkingScreenTest, TheScreenLoadsOnlyAnHttpsPageAndCloseEndsItOnce)
{
    // Declared first so that it is destroyed last, after the window and controllers made below.
    ui::testing::ApplicationScope scope;
    auto app = ui::Application::sharedApplication();
    for (const char* scheme : {"http", "https"})
        app->registerURLScheme(scheme);
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto parent = ui::ViewController::create();
    window->setRootViewController(parent);
    window->makeKeyAndVisible();

    struct Case {
        std::optional<std::string> address;
        bool loads;
    };
    for (const Case& c : {Case{"https://link.example.com/connect", true},
                          Case{"http://link.example.com/connect", false}, Case{std::nullopt, false}}) {
        auto screen = VoruzaAuthFolivoLinkingViewController::create();
        auto shell = VoruzaAuthFolivoLinkingNavigationController::createWithRootViewController(screen);
        int successes = 0;
        shell->setSuccessBlock([&] { ++successes; });
        // The address is set before the screen is presented, and the recorder goes in before the
        // clock moves, so the load made during the advance lands in the recorder.
        shell->setLinkingUIURL(c.address ? ns::URL::URLWithString(*c.address) : std::nullopt);
        parent->presentViewController(shell, false);
        auto recorder = std::make_shared<voruza::testing::RecordingPageLoader>();
        screen->webView()->setPageLoader(recorder);
        scope.advance(0.2);
        EXPECT_EQ(recorder->pages.size(), c.loads ? 1u : 0u) << c.address.value_or("none");
        // Loading alone does not reveal the web view. The spinner also keeps turning for an
        // address that was refused.
        EXPECT_TRUE(screen->loadingSpinner()->isAnimating());
        EXPECT_TRUE(screen->webView()->isHidden());
        if (c.loads) {
            // The cast to long drops the fraction just as the page does, so the two widths agree
            // for a fractional view too.
            EXPECT_NE(
                recorder->pages[0].find("width=\"" + std::to_string(long(screen->view()->bounds().width())) + "\""),
                std::string::npos);
            if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
                cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                                   (std::filesystem::path(dir) / "linking_screen.png").string(), cg::ImageType::PNG);
            // The page's messages, as the addresses it navigates to.
            auto go = [&](const std::string& address) {
                // The recorder runs no script, so the test makes the call that a navigating page
                // would cause.
                screen->webView()->pageStartsNavigation(ns::URLRequest(*ns::URL::URLWithString(address)),
                                                        ui::WebViewNavigationType::Other);
            };
            // 'ready' must not count as a success; 'close' is what runs the success block.
            go("voruza-auth-protocol://ready");
            EXPECT_EQ(successes, 0);
            go("voruza-auth-protocol://close");
            EXPECT_EQ(successes, 1);
            // The local page was recorded in `pages`; `loaded` holds addresses, so it is still
            // empty here.
            EXPECT_TRUE(recorder->loaded.empty()) << "the scheme's addresses never load";
            go("https://link.example.com/account/reset_password?x=1");
            EXPECT_EQ(app->openedURLs().back(), "https://link.example.com/account/reset_password?x=1");
            go("https://link.example.com/gone");
            EXPECT_EQ(app->openedURLs().back(), "https://link.example.com/gone") << "'/go' begins the path";
            go("https://link.example.com/settings/go");
            // The count runs from the start of the case, so 1 also shows that the two addresses
            // opened outside were not loaded in the web view as well.
            EXPECT_EQ(recorder->loaded.size(), 1u) << "a path that only holds a part loads";
        }
        // The next case presents from the same parent, so this shell has to go first.
        parent->dismissViewControllerAnimated(false);
    }
    window->setHidden(true);
}

} // namespace
