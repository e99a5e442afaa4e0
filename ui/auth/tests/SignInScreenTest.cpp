/*
 * Tests signing in through a browser, from the first screen to the token request. In most tests
 * the manager presents a shell, a short advance of the manual clock lets the screen load its page,
 * the loader opens a loopback port and hands an address to the application, and a redirect to that
 * port leads to a grant at the identity service. Other tests put a recording loader in the
 * browser's place or call the redirect check directly. turnUntil waits for work that finishes on
 * the main loop or on other threads, while time-outs are reached by moving the clock. Outcomes are
 * read from the callbacks, the service's received forms, the opened addresses and the presented
 * controllers.
 */
#include "ui/auth/tests/SignInTestFixture.h"

#include "model/auth/keychain/VoruzaAuthLogging.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/LoopbackListener.h"
#include "platform/net/URLError.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/system/LinkAlert.h"
#include "platform/ui/system/Pasteboard.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/auth/VoruzaAuthBrowserPageLoader.h"
#include "ui/auth/VoruzaAuthRedirect.h"
#include "ui/auth/VoruzaAuthSignInViewController.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace voruza::testing {
namespace {

// Gives null both while the manager has no controller and when the controller is of another type,
// so the tests can poll it until the shell is there.
std::shared_ptr<VoruzaAuthSignInNavigationController> shellOf(const std::shared_ptr<VoruzaUXAuthIdentityManager>& m)
{
    return std::dynamic_pointer_cast<VoruzaAuthSignInNavigationController>(m->signInNavController());
}

// Computes the challenge with Python's hashlib, so the app's own hashing is checked against a
// second implementation. A SHA-256 digest has 32 bytes, which is 44 base64 characters with one
// padding sign; the sign is stripped and 43 remain. The text is placed between single quotes in
// the command, so it must not contain one.
std::string base64urlSha256(const std::string& text)
{
    const auto result = ns::testing::runCommand(
        "python3 -c 'import base64,hashlib,sys; print(base64.urlsafe_b64encode(hashlib.sha256(sys.argv[1].encode())"
        ".digest()).decode().rstrip(\"=\"))' '" +
        text + "'");
    std::string out = result.output;
    // print ends its line, and the challenge it is compared with has no line end.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Writes a picture only when the directory variable is set. Layout runs in either case, so a test
// takes the same steps with and without pictures.
void writePNG(const std::shared_ptr<ui::Window>& window, const std::string& name)
{
    // Laid out first, as the host does before it draws a frame.
    window->layoutIfNeeded();
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                           (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
}

// Takes the whole path with nothing replaced but the browser and the service, then compares what
// each of them received: the authorize query, the grant and the page shown at the end have to
// belong to one attempt.
TEST_F(SignInTest, SignInInTheBrowserEndsSignedInThroughTheLoopbackRedirect)
{
    // Verbose logging is on so that the search for secrets at the end has the fullest trace to
    // look through. The logger is shared, so the test turns it off again before it ends.
    VoruzaAuthLogging::sharedLogger()->setVerboseAuthLogging(true);
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // Lines may be logged on other threads, hence the mutex. The capture is declared after the
    // list and the mutex, so it is destroyed before them and cannot write into a list that is
    // gone.
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    // Returning true reports that a browser was started; false leads to the alert tested further
    // down.
    app_->setURLOpener([this](const std::string& address) {
        browser_.open(address);
        return true;
    });
    bool signedIn = false;
    ns::ErrorPtr failure;
    manager_->login(
        parent_, false, false, [&](const auto&) { signedIn = true; }, [&](const ns::ErrorPtr& e) { failure = e; });
    ASSERT_TRUE(turnUntil([&] { return shellOf(manager_) != nullptr; }));
    auto shell = shellOf(manager_);
    EXPECT_EQ(parent_->presentedViewController(), shell);
    scope_.advance(0.2); // the screen loads its page a tenth of a second after it loads its view
    auto screen = shell->rootViewController();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->progressSpinner()->isAnimating());
    writePNG(window_, "signin_shell_spinner.png");
    // Waits for either outcome, so a failed sign-in is reported at once with its description and
    // not as a wait that ran out.
    ASSERT_TRUE(turnUntil([&] { return signedIn || failure; })) << "the browser's redirect completes the sign-in";
    ASSERT_FALSE(failure) << failure->description();
    EXPECT_TRUE(manager_->isAuthenticated());
    EXPECT_EQ(manager_->voruzaID(), "U1@VoruzaID");
    ASSERT_TRUE(turnUntil([&] { return parent_->presentedViewController() == nullptr; }));
    // Runs whatever is still queued on the main loop, so that a second notice would be counted
    // too.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(signedInNotices_, 1);

    browser_.finish();
    const auto visits = browser_.visits();
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].status, 200);
    EXPECT_EQ(visits[0].body, VoruzaAuthBrowserPageLoader::completionPage());
    // The page left in the browser runs no script.
    EXPECT_EQ(visits[0].body.find("<script"), std::string::npos);

    const auto authorize = ims_.authorizeQueries();
    ASSERT_EQ(authorize.size(), 1u);
    // Kept in a local because `grant` below is a reference into this list.
    const auto forms = ims_.forms();
    ASSERT_EQ(forms.size(), 1u);
    const auto& grant = forms[0].fields;
    EXPECT_EQ(forms[0].path, "/ims/token/v1");
    EXPECT_EQ(grant.at("grant_type"), "authorization_code");
    EXPECT_EQ(grant.at("code"), "code-0123456789");
    // The verifier the grant sends is the one the challenge was made from, and the redirect is the listener's.
    EXPECT_EQ(base64urlSha256(grant.at("code_verifier")), authorize[0].at("code_challenge"));
    EXPECT_EQ(authorize[0].at("code_challenge_method"), "S256");
    // 43 characters is what 32 bytes take in base64url without padding: 256 bits at 6 bits a
    // character, rounded up. It is also the shortest verifier that PKCE allows.
    EXPECT_EQ(grant.at("code_verifier").size(), 43u);
    EXPECT_EQ(authorize[0].at("state").size(), 43u);
    // OAuth requires the grant to repeat the redirect address of the authorize request exactly,
    // port included.
    EXPECT_EQ(grant.at("redirect_uri"), authorize[0].at("redirect_uri"));
    // rfind with position 0 tests for a prefix. The port is left out because it differs from run
    // to run.
    EXPECT_EQ(grant.at("redirect_uri").rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_NE(grant.at("redirect_uri").find("/complete"), std::string::npos);
    EXPECT_EQ(manager_->redirectURL(), grant.at("redirect_uri"));

    // No trace shows the code, the state, the verifier or a token.
    VoruzaAuthLogging::sharedLogger()->setVerboseAuthLogging(false);
    // Taken because the capture is still active and another thread could add a line during the
    // loop.
    std::lock_guard lock(linesMutex);
    for (const auto& line : lines)
        for (const std::string& secret :
             {grant.at("code"), grant.at("code_verifier"), authorize[0].at("state"),
              std::string("access-0123456789abcdef"), std::string("refresh-0123456789abcdef")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Runs the sign-in twice with an opener that reports failure. The OK pass comes first and ends
// with nobody signed in, so the copy pass starts from the same state; the copy pass ends signed
// in.
TEST_F(SignInTest, WithoutABrowserTheSpinnerStopsAndTheAlertOffersTheAddressOrClosesTheScreen)
{
    app_->setURLOpener([](const std::string&) { return false; });
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copied" : "OK");
        bool signedIn = false;
        ns::ErrorPtr failure;
        manager_->login(
            parent_, false, false, [&](const auto&) { signedIn = true; }, [&](const ns::ErrorPtr& e) { failure = e; });
        ASSERT_TRUE(turnUntil([&] { return shellOf(manager_) != nullptr; }));
        scope_.advance(0.2);
        auto screen = shellOf(manager_)->rootViewController();
        ASSERT_TRUE(screen);
        std::shared_ptr<ui::AlertController> alert;
        ASSERT_TRUE(turnUntil([&] {
            // The cast gives null while another controller is on top, so the wait ends just when
            // an alert is.
            alert = std::dynamic_pointer_cast<ui::AlertController>(ui::topmostPresenter());
            return alert != nullptr;
        })) << "an alert says the browser did not start, once the service has answered";
        EXPECT_FALSE(screen->progressSpinner()->isAnimating());
        EXPECT_EQ(alert->title(), "No Browser Could Be Started");
        // Read anew in each pass, so the alert has to show the address of the current attempt and
        // not the one from the pass before.
        const std::string state = client_->clientState().value_or("");
        ASSERT_FALSE(state.empty());
        EXPECT_NE(alert->message().find(ims_.url("")), std::string::npos) << alert->message();
        EXPECT_NE(alert->message().find("state=" + state), std::string::npos) << "the attempt's own address";
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "Copy Link");
        // Emptied first, so that what is found afterwards was put there by this pass: nothing
        // after OK, the address after Copy Link.
        ui::Pasteboard::generalPasteboard().setString(std::nullopt);
        // Index 0 is Copy Link, index 1 the button that ends the sign-in.
        alert->chooseAction(*alert->actions()[copy ? 0 : 1]);
        scope_.advance(1);
        if (!copy) {
            ASSERT_TRUE(turnUntil([&] { return failure != nullptr; })) << "the sign-in ends";
            EXPECT_FALSE(signedIn);
            ASSERT_TRUE(turnUntil([&] { return parent_->presentedViewController() == nullptr; }));
            EXPECT_FALSE(ui::Pasteboard::generalPasteboard().string());
            continue;
        }
        // The copied address, opened in a browser the person starts, still signs in: the attempt waited.
        const auto copied = ui::Pasteboard::generalPasteboard().string();
        ASSERT_TRUE(copied);
        EXPECT_NE(alert->message().find(*copied), std::string::npos);
        EXPECT_TRUE(screen->progressSpinner()->isAnimating()) << "waiting for that browser";
        // This redirect can succeed only if the alert's Copy Link left the listener and the
        // attempt's state in place.
        browser_.open(*copied);
        ASSERT_TRUE(turnUntil([&] { return signedIn || failure; }));
        ASSERT_FALSE(failure) << failure->description();
        EXPECT_TRUE(manager_->isAuthenticated());
    }
}

// The service takes the grant but holds its answer back, so the request can end only through its
// time-out. The order is what matters here: first the alert, and only after its button the failure
// callback and the dismissal.
TEST_F(SignInTest, AnIdentityServiceThatDoesNotAnswerStopsTheSpinnerAfterTheTokenRequestsTimeOutAndSaysSo)
{
    app_->setURLOpener([this](const std::string& address) {
        browser_.open(address);
        return true;
    });
    ims_.holdTokenAnswers();
    bool signedIn = false;
    ns::ErrorPtr failure;
    manager_->login(
        parent_, false, false, [&](const auto&) { signedIn = true; }, [&](const ns::ErrorPtr& e) { failure = e; });
    ASSERT_TRUE(turnUntil([&] { return shellOf(manager_) != nullptr; }));
    scope_.advance(0.2);
    auto screen = shellOf(manager_)->rootViewController();
    ASSERT_TRUE(screen);
    // The clock may move only after the grant has reached the service. Moved earlier, the 61
    // seconds would pass before the request's own time began to run.
    ASSERT_TRUE(turnUntil([&] { return ims_.heldTokenRequests() == 1; })) << "the browser's redirect sends the grant";
    EXPECT_TRUE(screen->progressSpinner()->isAnimating()) << "waiting for the service";
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::AlertController>(ui::topmostPresenter()));

    // Once past the request's 60 s, and no further: the session's idle time-out runs on this clock.
    scope_.clock().advance(std::chrono::seconds(61));
    std::shared_ptr<ui::AlertController> alert;
    ASSERT_TRUE(turnUntil([&] {
        alert = std::dynamic_pointer_cast<ui::AlertController>(ui::topmostPresenter());
        // Stops on a failure as well, so that the checks below can tell a screen that closed
        // without an alert from one still waiting.
        return alert != nullptr || failure != nullptr;
    })) << "the grant fails on the clock";
    ASSERT_TRUE(alert) << "an alert says the service did not answer, before the screen closes";
    EXPECT_FALSE(screen->progressSpinner()->isAnimating());
    EXPECT_EQ(alert->title(), "Connection Timed Out");
    EXPECT_EQ(alert->message(), "The sign-in service did not answer. Try again.");
    EXPECT_FALSE(failure) << "the screen stays until the alert is read";
    ASSERT_EQ(alert->actions().size(), 1u);
    alert->chooseAction(*alert->actions()[0]);
    ASSERT_TRUE(turnUntil([&] { return failure != nullptr; })) << "OK ends the sign-in";
    // The callback's error wraps the network error, so the domain and code of the time-out are
    // found one level down.
    ASSERT_TRUE(failure->underlyingError()) << failure->description();
    EXPECT_EQ(failure->underlyingError()->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(failure->underlyingError()->code(), ns::kURLErrorTimedOut);
    EXPECT_FALSE(signedIn);
    EXPECT_FALSE(manager_->isAuthenticated());
    ASSERT_TRUE(turnUntil([&] { return parent_->presentedViewController() == nullptr; }));
}

// A listening socket that takes connections and never answers, or a port nobody listens on.
class DeafPort {
public:
    // Port 0, left by the zeroed address, makes the kernel choose a free port, and getsockname
    // reads back which one. With `listening` set, the kernel completes connections by itself
    // although nothing ever accepts them, so a client connects and then waits for an answer.
    // Otherwise the socket is closed again and a connection to the port is refused.
    explicit DeafPort(bool listening)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port_ = ntohs(address.sin_port);
        if (listening) {
            EXPECT_EQ(::listen(fd_, 8), 0);
        } else {
            ::close(fd_);
            // Marks the socket as closed, so the destructor does not close the same number again;
            // by then it could belong to another descriptor.
            fd_ = -1;
        }
    }
    ~DeafPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A sign-in whose service cannot be reached never waits on a browser: no route or no listener says at once that
// the network is needed, a service that does not answer fails once the loader's question times out; the spinner
// stops, no browser is started, and the bar's Close ends the sign-in as cancelled.
TEST_F(SignInTest, AServiceThatCannotBeReachedSaysSoAndTheScreenStillCloses)
{
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "no answer" : "nothing listening");
        // Lives for one pass, so the silent socket stays open until the screen has been dismissed.
        DeafPort deaf(listening);
        // Has to come before login, so that the first question already goes to the deaf port.
        client_->setImsHost(deaf.url());
        ns::ErrorPtr failure;
        manager_->login(
            parent_, false, false, [](const auto&) {}, [&](const ns::ErrorPtr& e) { failure = e; });
        ASSERT_TRUE(turnUntil([&] { return shellOf(manager_) != nullptr; }));
        scope_.advance(0.2);
        auto screen = shellOf(manager_)->rootViewController();
        ASSERT_TRUE(screen);
        // Only the silent service needs the clock; a refused connection fails by itself. The cast
        // drops a fraction and the added second makes up for it, so the advance always passes the
        // limit.
        if (listening) {
            EXPECT_TRUE(screen->progressSpinner()->isAnimating()) << "asking the service";
            // A liveness bound on the manual clock: the loader's question gives up after its own time.
            scope_.clock().advance(std::chrono::seconds(int(VoruzaAuthBrowserPageLoader::kProbeSeconds) + 1));
        }
        // The same view serves both failures, so the message is what tells them apart.
        ASSERT_TRUE(turnUntil([&] { return screen->errorViewController() != nullptr; }));
        EXPECT_EQ(screen->errorViewController()->message(),
                  listening ? "Something went wrong while signing in. Please try again."
                            : "You are offline. Connect to the internet to sign in.");
        EXPECT_FALSE(screen->progressSpinner()->isAnimating());
        EXPECT_TRUE(app_->openedURLs().empty()) << "no browser for a page it cannot reach";
        writePNG(window_, listening ? "signin_service_silent.png" : "signin_service_unreachable.png");

        // Sent while the error view is still showing, so leaving must work without first clearing
        // the error.
        screen->navigationBarCloseButton()->sendAction(nullptr);
        ASSERT_TRUE(turnUntil([&] { return failure != nullptr; }));
        EXPECT_EQ(failure->code(), 1) << "closed: the user's cancel";
        ASSERT_TRUE(turnUntil([&] { return parent_->presentedViewController() == nullptr; }));
    }
}

// Acts as the browser itself, with plain HTTP requests to the listener. One attempt gets requests
// that must be refused and is then left to expire; a second attempt gets a valid one. Both blocks
// are null, so results are read from the screen, the loader and the service's forms.
TEST_F(SignInTest, TheListenerAnswersOnlyItsAttemptOnceAndClosesAfterTenMinutes)
{
    manager_->promptForAuthentication(parent_, false, false, false, nullptr, nullptr);
    auto shell = shellOf(manager_);
    ASSERT_TRUE(shell);
    ASSERT_EQ(parent_->presentedViewController(), shell);
    scope_.advance(0.2);
    auto screen = shell->rootViewController();
    ASSERT_TRUE(screen && screen->webView())
        << bool(screen) << " presented " << bool(parent_->presentedViewController()) << " loaded "
        << shell->isViewLoaded();
    // Makes sure that the real loader is in place, since the port is read from it.
    auto loader = std::dynamic_pointer_cast<VoruzaAuthBrowserPageLoader>(screen->webView()->pageLoader());
    ASSERT_TRUE(loader);
    // The attempt starts once the service has answered the loader's first question.
    ASSERT_TRUE(turnUntil([&] { return loader->listeningPort().has_value() || screen->errorViewController(); }));
    ASSERT_TRUE(loader->listeningPort()) << app_->openedURLs().size() << " "
                                         << (screen->errorViewController() ? screen->errorViewController()->message()
                                                                           : std::string("no error"))
                                         << " loading " << screen->webView()->isLoading();
    const int port = *loader->listeningPort();
    ASSERT_EQ(app_->openedURLs().size(), 1u);
    const auto opened = ns::URL::URLWithString(app_->openedURLs().back());
    ASSERT_TRUE(opened);
    // The real state of this attempt, needed to build both the requests that are nearly right and
    // the one that comes too late.
    const std::string state = client_->clientState().value_or("");
    ASSERT_FALSE(state.empty());
    EXPECT_NE(app_->openedURLs().back().find("state=" + state), std::string::npos);

    httplib::Client local("127.0.0.1", port);
    struct Hit {
        std::string target;
        int status;
    };
    // The first state is the right one with a letter added, which a comparison by prefix would
    // accept. A wrong or missing state on the right path gives 400. Any other path gives 404 even
    // with the right state, and a trailing slash already makes it another path.
    for (const Hit& hit : {Hit{"/complete?code=stolen&state=" + state + "x", 400}, Hit{"/complete?code=stolen", 400},
                           Hit{"/elsewhere?code=stolen&state=" + state, 404}, Hit{"/complete/?state=" + state, 404}}) {
        auto answer = local.Get(hit.target);
        ASSERT_TRUE(answer) << hit.target;
        EXPECT_EQ(answer->status, hit.status) << hit.target;
    }
    // Lets the main loop handle whatever those requests may have queued before the absence of a
    // grant is checked.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ims_.forms().empty()) << "no grant without the attempt's state";
    EXPECT_FALSE(screen->willSignIn());
    // Refused requests do not use up the attempt.
    EXPECT_TRUE(loader->listeningPort()) << "still listening";
    httplib::Client otherAddress("127.0.0.2", port);
    otherAddress.set_connection_timeout(5);
    EXPECT_FALSE(otherAddress.Get("/complete?state=" + state)) << "bound to 127.0.0.1 alone";

    // Ten minutes later the attempt is over: the port is closed and the screen shows the failed load.
    scope_.advance(VoruzaAuthBrowserPageLoader::kAttemptSeconds);
    EXPECT_FALSE(loader->listeningPort());
    httplib::Client late("127.0.0.1", port);
    // The state is right this time. A false result means that no response came at all, not that
    // one came with an error status.
    EXPECT_FALSE(late.Get("/complete?code=late&state=" + state));
    auto error = screen->errorViewController();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Something went wrong while signing in. Please try again.");
    EXPECT_TRUE(error->closeButton()->isHidden());
    EXPECT_FALSE(screen->progressSpinner()->isAnimating());
    writePNG(window_, "signin_error_unknown.png");

    // A new attempt: its good hit is taken once; a second one finds nothing listening.
    screen->hideErrorView();
    // The same screen and loader start over, with a port and a state of their own. That is why
    // both are read again below.
    screen->loadURL();
    ASSERT_TRUE(turnUntil([&] { return loader->listeningPort().has_value(); }));
    const int again = *loader->listeningPort();
    const std::string freshState = client_->clientState().value_or("");
    EXPECT_NE(freshState, state);
    // Set before the valid request arrives. The test needs to see the grant being sent, not a
    // completed sign-in.
    ims_.setTokenAnswer(400, "{\"error\":\"invalid_grant\"}");
    httplib::Client second("127.0.0.1", again);
    auto good = second.Get("/complete?code=code-1&state=" + freshState);
    ASSERT_TRUE(good);
    // This 200 is the listener's reply to the browser and does not depend on the grant, which the
    // service refuses.
    EXPECT_EQ(good->status, 200);
    ASSERT_TRUE(turnUntil([&] { return ims_.forms().size() == 1; }));
    EXPECT_EQ(ims_.forms()[0].fields.at("code"), "code-1");
    // A new client has no open connection to reuse, so it must connect again, and nothing accepts
    // it any more.
    httplib::Client third("127.0.0.1", again);
    EXPECT_FALSE(third.Get("/complete?code=code-2&state=" + freshState));
}

// Feeds one address after another to a single screen and checks every possible effect each time,
// including those that must not happen. The screen stands alone here: the dismiss block replaces
// the shell and the recorder replaces the browser.
TEST_F(SignInTest, NavigationRulesDecideEveryRequestThePagesStart)
{
    auto screen = VoruzaAuthSignInViewController::create();
    screen->setManager(manager_);
    ns::ErrorPtr dismissed;
    int dismissals = 0;
    screen->setDismissBlock([&](const ns::ErrorPtr& e) {
        dismissed = e;
        ++dismissals;
    });
    // Loads the view, which must be done before the web view is given its recorder.
    screen->view();
    auto recorder = std::make_shared<RecordingPageLoader>();
    screen->webView()->setPageLoader(recorder);
    // No attempt runs in this test, so the state and redirect address that one would set are given
    // by hand. They must match the addresses in the table.
    client_->setClientState("attempt-state");
    manager_->setRedirectURL("http://127.0.0.1:5555/complete");
    // Refused grants keep the manager signed out, so the rows after an exchange still start from a
    // signed-out screen.
    ims_.setTokenAnswer(400, "{\"error\":\"invalid_grant\"}");

    // What a request may lead to: loading in the web view, being dropped, a grant with a code or a
    // device token, closing the screen, or opening outside the app.
    enum class Outcome { Loads, Nothing, ExchangesCode, ExchangesDeviceToken, Closes, Opens };
    struct Case {
        std::string address;
        Outcome outcome;
        // Set just for rows that open an address outside.
        std::string opened = {};
    };
    const std::string redirect = "http://127.0.0.1:5555/complete";
    // Links made to open a new window arrive as this address, with the real target escaped in its
    // parameter.
    const std::string external = "https://auth.voruzalogin.com/ims/newwindow?new_url=";
    // A code wins over a device token when both are present, and either needs the attempt's state.
    // An error on the redirect closes the screen even without a state. The path must match as a
    // whole, so /completed is an ordinary page. In a new-window target, %3A becomes a colon and +
    // a space; terms.html is resolved against the page's folder, giving /ims/terms.html; script
    // and file targets are dropped.
    const Case cases[] = {
        {redirect + "?code=C1&state=attempt-state", Outcome::ExchangesCode},
        {redirect + "?code=C2&device_token=D2&state=attempt-state", Outcome::ExchangesCode},
        {redirect + "?device_token=D3&state=attempt-state", Outcome::ExchangesDeviceToken},
        {redirect + "?code=C4&state=other-state", Outcome::Nothing},
        {redirect + "?code=C5", Outcome::Nothing},
        {"http://127.0.0.1:5555/completed?code=C6&state=attempt-state", Outcome::Loads},
        {"https://www.voruza.com/complete?code=C7&state=attempt-state", Outcome::Nothing},
        {redirect + "?error=access_denied&error_reason=user_denied", Outcome::Closes},
        {"https://www.voruza.com/en/privacy.html", Outcome::Opens, "https://www.voruza.com/en/privacy.html"},
        {"https://voruza.com/account/home", Outcome::Nothing},
        {"mailto:help@example.com", Outcome::Opens, "mailto:help@example.com"},
        {external + "https%3A%2F%2Fexample.com%2Fhelp%3Fa%3D1+b", Outcome::Opens, "https://example.com/help?a=1 b"},
        {external + "terms.html", Outcome::Opens, "https://auth.voruzalogin.com/ims/terms.html"},
        {external + "javascript%3Aalert(1)", Outcome::Nothing},
        {external + "file%3A%2F%2F%2Fetc%2Fpasswd", Outcome::Nothing},
        {"https://auth.voruzalogin.com/ims/signin?x=1", Outcome::Loads},
    };
    // The service's list of forms grows over the whole table, so the expected length is the number
    // of exchanges so far.
    std::size_t grants = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The recorder, the opened addresses and the dismissal count also run through all rows, so
        // each row is judged by the difference.
        const auto loadsBefore = recorder->loaded.size();
        const auto openedBefore = app_->openedURLs().size();
        const int dismissalsBefore = dismissals;
        screen->webView()->pageStartsNavigation(ns::URLRequest(*ns::URL::URLWithString(c.address)),
                                                ui::WebViewNavigationType::LinkClicked);
        EXPECT_EQ(recorder->loaded.size() - loadsBefore, c.outcome == Outcome::Loads ? 1u : 0u);
        const bool exchanges = c.outcome == Outcome::ExchangesCode || c.outcome == Outcome::ExchangesDeviceToken;
        // Checked in every row: after the first three have set the flag, the fourth must find it
        // false again.
        EXPECT_EQ(screen->willSignIn(), exchanges);
        if (exchanges) {
            ++grants;
            // Waiting here keeps this row's grant from arriving during a later one, where it would
            // be counted for the wrong address.
            ASSERT_TRUE(turnUntil([&] { return ims_.forms().size() == grants; }));
            const auto form = ims_.forms().back().fields; // a copy: forms() answers a fresh list
            // In the row with both values this shows that the code is sent and the device token
            // left out.
            EXPECT_EQ(form.count("code"), c.outcome == Outcome::ExchangesCode ? 1u : 0u);
            EXPECT_EQ(form.count("device_token"), c.outcome == Outcome::ExchangesDeviceToken ? 1u : 0u);
        }
        EXPECT_EQ(dismissals - dismissalsBefore, c.outcome == Outcome::Closes ? 1 : 0);
        if (c.outcome == Outcome::Closes) {
            EXPECT_EQ(dismissed->code(), 1);
        }
        // An assertion that stops the test, because back() below must not be called on an empty
        // list.
        ASSERT_EQ(app_->openedURLs().size() - openedBefore, c.outcome == Outcome::Opens ? 1u : 0u);
        if (c.outcome == Outcome::Opens) {
            EXPECT_EQ(app_->openedURLs().back(), c.opened);
        }
    }
    // Gives a grant started by one of the later rows the chance to show up in the final count.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(ims_.forms().size(), grants) << "no other request reached a grant";
}

TEST_F(SignInTest, TheShellAndScreenFollowTheirOptionsAndShowTheirErrorViews)
{
    // The page's flags: sign-in with "dc=true", sign-up with "el=true", only with their options.
    struct Flags {
        // `expected` must occur in the page's address, `absent` must not.
        bool signUp, hideSignUp, showSignIn;
        std::string expected, absent;
    };
    // Each option works on one page only. In the last two rows the option set belongs to the other
    // page, so no flag may appear; there the absent text is a shortened form that catches the flag
    // by its ending.
    for (const Flags& f :
         {Flags{false, true, false, "dc=true", "el=true"}, Flags{true, false, true, "el=true", "dc=true"},
          Flags{false, false, true, "", "l=true"}, Flags{true, true, false, "", "=true"}}) {
        auto screen = VoruzaAuthSignInViewController::create();
        screen->setManager(manager_);
        screen->setDefaultToSignUp(f.signUp);
        screen->setHideSignUpOnSignIn(f.hideSignUp);
        screen->setShowSignInOnSignUp(f.showSignIn);
        screen->view();
        auto recorder = std::make_shared<RecordingPageLoader>();
        screen->webView()->setPageLoader(recorder);
        // Called directly, so the page is requested at once without moving the clock.
        screen->loadURL();
        ASSERT_EQ(recorder->loaded.size(), 1u);
        const std::string& page = recorder->loaded[0];
        EXPECT_NE(page.find(f.signUp ? "idp_flow=create_account" : "idp_flow=login"), std::string::npos);
        if (!f.expected.empty()) {
            EXPECT_NE(page.find(f.expected), std::string::npos) << page;
        }
        EXPECT_EQ(page.find(f.absent), std::string::npos) << page;
    }

    // A hidden bar makes no close button, even when the close button is not hidden.
    auto hidden = VoruzaAuthSignInViewController::create();
    hidden->setShouldHideNavigationBar(true);
    hidden->setShouldHideNavigationBarCloseButton(false);
    hidden->view();
    EXPECT_FALSE(hidden->navigationBarCloseButton());
    EXPECT_FALSE(hidden->navigationItem()->leftBarButtonItem());

    // The shell from the storyboard, offline, then told of too many failures, then online.
    ns::ErrorPtr dismissed;
    manager_->promptForAuthentication(parent_, false, false, false, nullptr,
                                      [&](const ns::ErrorPtr& e) { dismissed = e; });
    auto shell = shellOf(manager_);
    ASSERT_TRUE(shell);
    auto screen = shell->rootViewController();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->navigationBarCloseButton());
    EXPECT_EQ(screen->navigationBarCloseButton()->title(), "Close");
    EXPECT_FALSE(shell->isNavigationBarHidden()) << "the bar with its close button shows";
    EXPECT_FALSE(shell->navigationBar()->backIndicatorImage().isNull()) << "its own back arrow";
    EXPECT_FALSE(screen->defaultToSignUp());
    // Replaced before the clock moves, so no browser is started and the error views alone decide
    // what shows.
    screen->webView()->setPageLoader(std::make_shared<RecordingPageLoader>());
    screen->wentOffline(); // as the offline notice does
    auto error = screen->errorViewController();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "You are offline. Connect to the internet to sign in.");
    EXPECT_TRUE(error->closeButton()->isHidden());
    EXPECT_TRUE(error->retryButton()->isHidden());
    writePNG(window_, "signin_error_offline.png");
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerTooManyAuthErrorsNotification);
    // The second error changes the message of the view already showing and makes no new one. That
    // is why both buttons stay hidden, unlike on the plain screen at the end.
    EXPECT_EQ(screen->errorViewController(), error) << "the shown view keeps its buttons";
    EXPECT_EQ(error->message(), "Signing in failed too many times. Try again later.");
    EXPECT_TRUE(error->closeButton()->isHidden());
    EXPECT_TRUE(error->retryButton()->isHidden());
    writePNG(window_, "signin_error_too_many.png");
    screen->wentOnline(); // as the online notice does
    EXPECT_FALSE(screen->errorViewController());
    // The closing reaches the callback through the main loop, so it is waited for before the next
    // shell is presented from the same parent.
    ASSERT_TRUE(turnUntil([&] { return dismissed != nullptr; }));
    EXPECT_EQ(dismissed->code(), 1) << "going online closes the window as a cancel";
    EXPECT_EQ(steps(), (std::vector<std::string>{}));

    // Asked to sign up, the shell opens its screen on the sign-up page.
    ns::ErrorPtr closed;
    manager_->promptForAuthentication(parent_, false, false, true, nullptr, [&](const ns::ErrorPtr& e) { closed = e; });
    auto signUp = shellOf(manager_);
    ASSERT_TRUE(signUp);
    ASSERT_TRUE(signUp->rootViewController());
    // The shell is on screen now, so its loader too is replaced before any time passes.
    signUp->rootViewController()->webView()->setPageLoader(std::make_shared<RecordingPageLoader>());
    EXPECT_TRUE(signUp->rootViewController()->defaultToSignUp());
    signUp->rootViewController()->closeWindow();
    ASSERT_TRUE(turnUntil([&] { return closed != nullptr; }));

    // A screen with no dismiss block asks its host to let what it shows go, sliding away.
    auto hosted = VoruzaAuthSignInViewController::create();
    // The host takes the place of the dismiss block: it shows a controller, and closing the screen
    // makes the host let that controller go.
    hosted->setHostingViewController(parent_);
    parent_->presentViewController(ui::ViewController::create(), false);
    scope_.advance(1);
    ASSERT_TRUE(parent_->presentedViewController());
    hosted->closeWindow();
    // The dismissal is animated, so the controller is still presented until the clock has moved
    // on.
    EXPECT_TRUE(parent_->presentedViewController()) << "on its way out";
    scope_.advance(1);
    EXPECT_FALSE(parent_->presentedViewController());

    // Too many failures on a plain screen: close and retry are offered.
    auto plain = VoruzaAuthSignInViewController::create();
    plain->view();
    // No error view was showing before, so this one is made new and has both buttons visible.
    plain->displayError();
    ASSERT_TRUE(plain->errorViewController());
    EXPECT_FALSE(plain->errorViewController()->closeButton()->isHidden());
    EXPECT_FALSE(plain->errorViewController()->retryButton()->isHidden());
}

// Checks the comparison by itself, without a socket, on the request target as it arrives.
TEST(SignInRedirectTest, TheListenersCheckTakesOnlyTheAttemptsPathAndState)
{
    using voruza::auth::RedirectVerdict;
    struct Case {
        std::string target;
        RedirectVerdict verdict;
    };
    // The order of parameters does not matter. The wrong states include one of equal length with a
    // different last letter and one that is just the beginning of the right one. A state given
    // twice is refused even though the first is right. The path is compared as written:
    // /%63omplete would decode to the right path but counts as another, and so does a capital
    // letter.
    for (const Case& c :
         {Case{"/complete?code=1&state=abc", RedirectVerdict::Accepted},
          Case{"/complete?state=abc&code=1", RedirectVerdict::Accepted},
          Case{"/complete?code=1&state=abd", RedirectVerdict::WrongState},
          Case{"/complete?code=1&state=ab", RedirectVerdict::WrongState},
          Case{"/complete?code=1&state=", RedirectVerdict::WrongState},
          Case{"/complete?code=1", RedirectVerdict::WrongState},
          Case{"/complete?code=1&state=abc&state=x", RedirectVerdict::WrongState},
          Case{"/complete", RedirectVerdict::WrongState}, Case{"/complete/?state=abc", RedirectVerdict::OtherPath},
          Case{"/Complete?state=abc", RedirectVerdict::OtherPath},
          Case{"/%63omplete?state=abc", RedirectVerdict::OtherPath}, Case{"/?state=abc", RedirectVerdict::OtherPath}})
        EXPECT_EQ(voruza::auth::checkRedirectTarget(c.target, "/complete", "abc"), c.verdict) << c.target;
    EXPECT_EQ(voruza::auth::checkRedirectTarget("/complete?state=", "/complete", ""), RedirectVerdict::WrongState);
    const std::string a = voruza::auth::freshAttemptValue();
    EXPECT_EQ(a.size(), 43u);
    EXPECT_NE(a, voruza::auth::freshAttemptValue());
    // With only these characters the value can stand in a query without escaping, so it comes back
    // from the browser as it was sent.
    EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
}

} // namespace
} // namespace voruza::testing
