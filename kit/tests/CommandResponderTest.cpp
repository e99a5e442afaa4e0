/*
 * Checks how command responders deliver results and faults, how command errors are built and read,
 * and what the presenters show. Recorders and counters note each delivery, so tests can compare
 * both number and order. Tests that present errors swap the shared presenter through a scope
 * object, which restores it and closes leftover alerts at the end.
 */
#include "kit/TWKAnyCommand.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKCommandResponder.h"
#include "kit/TWKErrorPresenter.h"
#include "platform/ui/containers/AlertView.h"
#include "kit/testing/RecordingPresenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder {
    std::vector<std::string> calls;
    // The cast throws unless the value holds exactly a std::string, so tests wrap their text; a
    // bare literal would be stored as a const char pointer.
    void onResult(const std::any& value) { calls.push_back("result:" + std::any_cast<std::string>(value)); }
    void onFault(const ns::ErrorPtr& error) { calls.push_back("fault:" + error->domain()); }
};

using kittest::RecordingPresenter;

class PresenterScope {
public:
    // The old presenter is read in the initialiser, before the body replaces it.
    explicit PresenterScope(std::shared_ptr<ITWKErrorPresenter> p) : previous_(TWKErrorPresenter::instance())
    {
        TWKErrorPresenter::setInstance(std::move(p));
    }
    // Runs even when an ASSERT leaves the test early, so neither the presenter nor an open alert
    // carries over into the next test's counts.
    ~PresenterScope()
    {
        TWKErrorPresenter::setInstance(previous_);
        for (auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndex(0, false);
        }
    }

private:
    std::shared_ptr<ITWKErrorPresenter> previous_;
};

ns::ErrorPtr plainError(const std::string& description)
{
    auto info = ns::Dictionary::create();
    info->setObject(ns::Value(description), ns::kLocalizedDescriptionKey);
    return ns::Error::create("Test", 7, info);
}

} // namespace

TEST(CommandResponder, ForwardingGoesToLiveTargetAndDropsWhenGone)
{
    auto target = std::make_shared<Recorder>();
    auto responder = TWKCommandResponder::withTarget(target, &Recorder::onResult, &Recorder::onFault);
    responder->result(std::string("a"));
    responder->fault(plainError("x"));
    EXPECT_EQ(target->calls, (std::vector<std::string>{"result:a", "fault:Test"}));

    std::weak_ptr<Recorder> weak = target;
    // This drops the only strong reference the test holds, so the weak pointer expires only if the
    // responder holds none.
    target.reset();
    EXPECT_TRUE(weak.expired()) << "the responder must not keep its target alive";
    responder->result(std::string("b")); // dropped silently

    auto resultOnly = TWKCommandResponder::withTarget(std::make_shared<Recorder>(), &Recorder::onResult, nullptr);
    resultOnly->fault(plainError("x")); // no fault selector: nothing happens
}

TEST(CommandResponder, BlockResponderAnswersOnceThroughASetBlock)
{
    int results = 0, faults = 0;
    auto responder =
        TWKCommandResponder::withResult([&](const std::any&) { ++results; }, [&](const ns::ErrorPtr&) { ++faults; });
    // Results and faults share a single answer: the first result spends it, so the second result
    // and the fault are both dropped.
    responder->result(std::any());
    responder->result(std::any());
    responder->fault(plainError("x"));
    EXPECT_EQ(results, 1);
    EXPECT_EQ(faults, 0);

    // An unset block answers nothing and spends nothing.
    auto faultOnly = TWKCommandResponder::withResult(nullptr, [&](const ns::ErrorPtr&) { ++faults; });
    // No block is set for results, so the answer is still unspent: the first fault gets through
    // and the second does not, which makes one.
    faultOnly->result(std::any());
    faultOnly->fault(plainError("x"));
    faultOnly->fault(plainError("x"));
    EXPECT_EQ(faults, 1);
}

TEST(CommandResponder, ErrorResponderTellsCallerBeforePresenting)
{
    // Declared before the scope so that it is destroyed after it; the installed presenter writes
    // to this log by reference.
    std::vector<std::string> log;
    PresenterScope scope(std::make_shared<RecordingPresenter>(
        [&log](const ns::ErrorPtr& error) { log.push_back("presented:" + error->domain()); }));
    auto caller = TWKCommandResponder::withResult([&](const std::any&) { log.push_back("result"); },
                                                  [&](const ns::ErrorPtr&) { log.push_back("caller fault"); });
    auto responder = TWKAnyCommand::errorResponder(caller);
    responder->fault(plainError("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"caller fault", "presented:Test"}));

    // The error-presenting half ignores results.
    log.clear();
    // A null caller is accepted, which leaves only the presenting half to receive the result.
    TWKAnyCommand::errorResponder(nullptr)->result(std::any());
    EXPECT_TRUE(log.empty());
}

TEST(CommandError, DescriptionTitleAndHelpers)
{
    auto bare = twk::NSCommandFailed("$$$/Test/Failed=It failed.", nullptr);
    EXPECT_EQ(bare->domain(), "Command");
    EXPECT_EQ(bare->code(), 1);
    // The description is available although the dictionary is empty, so read it through
    // localizedDescription rather than from userInfo.
    EXPECT_EQ(bare->userInfo()->count(), 0u);
    EXPECT_EQ(bare->localizedDescription(), "It failed.");
    // A missing title is an empty optional, not an empty string, which lets the presenter choose
    // its own.
    EXPECT_FALSE(twk::NSErrorLocalizedTitle(bare).has_value());

    auto wrapped = twk::NSCommandFailed("$$$/Test/Failed=It failed.", "$$$/Test/Title=Oops", plainError("disk full"));
    // The underlying error's description follows on a new line: "It failed." and "disk full"
    // become one two-line text.
    EXPECT_EQ(wrapped->localizedDescription(), "It failed.\ndisk full");
    EXPECT_EQ(twk::NSErrorLocalizedTitle(wrapped), "Oops");
    EXPECT_EQ(wrapped->underlyingError()->domain(), "Test");

    EXPECT_FALSE(twk::NSErrorLocalizedTitle(plainError("x")).has_value());

    auto logic = twk::NSLogicError("layer index out of range");
    EXPECT_EQ(logic->domain(), "Exception");
    EXPECT_EQ(logic->code(), 1);
    EXPECT_EQ(logic->localizedDescription(), "layer index out of range");

    // Compares the pointers: both calls give the same shared error, so reporting a lack of memory
    // does not build a new one each time.
    EXPECT_EQ(twk::NSOutOfMemoryError(), twk::NSOutOfMemoryError());
    EXPECT_EQ(twk::NSOutOfMemoryError()->domain(), ns::kPOSIXErrorDomain);
    EXPECT_EQ(twk::NSOutOfMemoryError()->code(), 12);
    EXPECT_EQ(twk::NSOutOfMemoryError()->userInfo()->count(), 0u);
}

TEST(ErrorPresenter, AlertShowsTitleMessageAndOneOkButton)
{
    PresenterScope scope(TWKErrorPresenter::alertPresenter());
    // A null error must be ignored and not open an empty alert.
    TWKAnyCommand::presentError(nullptr);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    TWKAnyCommand::presentError(plainError("Something broke"));
    auto alerts = ui::AlertView::visibleAlerts();
    // Must be an ASSERT, since the lines below index the first alert and would read past an empty
    // list.
    ASSERT_EQ(alerts.size(), 1u);
    // The error carries no title, so the alert falls back to "Error"; the command error further
    // down brings its own, "Saving".
    EXPECT_EQ(alerts[0]->title(), "Error");
    EXPECT_EQ(alerts[0]->message(), "Something broke");
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->cancelButtonIndex(), 0);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(alerts[0]->delegate(), nullptr);
    // Closed here so that the next count of one can only mean the new alert.
    alerts[0]->dismissWithClickedButtonIndex(0, false);

    TWKAnyCommand::presentError(twk::NSCommandFailed("$$$/T/M=Could not save.", "$$$/T/T=Saving", nullptr));
    // The variable holds a copy of the earlier list, so it has to be fetched again to see the new
    // alert.
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Saving");
    EXPECT_EQ(alerts[0]->message(), "Could not save.");

    // The null presenter stays silent.
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    // Replaces the presenter inside the scope; at the end the scope still restores the one from
    // before the test.
    TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
    TWKAnyCommand::presentError(plainError("x"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}
