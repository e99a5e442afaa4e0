/*
 * Checks the rules for adding, changing and removing the representations of one element, and what
 * such a change does around it. A representation is either a node, which holds values alone, or a
 * component, which has a file; the two small factories in the fixture make one of each. Changes go
 * through the library, which enforces the rule about primaries, stamps the element's modified
 * time, drops its cached renditions and commits, so several tests reopen the library from disk to
 * see the same state there. The fixture starts a manager without sync, and its clock is moved by
 * hand.
 */
#include "ManagerTestSupport.h"

#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaAnalyticsSession.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"

#include <functional>

using namespace librarytest;

namespace {

constexpr const char kColourType[] = "application/vnd.voruza.color+json";

class LibraryRepresentationsTest : public ManagerFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start());
        library = create("Swatches");
        element = library->addElement(
            VoruzaLibraryMutableElement::elementWithName("Red", VoruzaDesignLibraryColorElementType), nullptr);
        ASSERT_TRUE(element);
        // The content only has to be recognisable when it is read back; it is never decoded as a
        // picture.
        writeFile(root / "preview.png", "pixels");
    }
    static std::shared_ptr<VoruzaLibraryMutableRepresentation> node(const char* relationship)
    {
        return VoruzaLibraryMutableRepresentation::representationWithContentType(kColourType, relationship);
    }
    std::shared_ptr<VoruzaLibraryMutableRepresentation> file(const char* relationship)
    {
        return VoruzaLibraryMutableRepresentation::representationWithFilePath(root / "preview.png", "image/png",
                                                                              relationship);
    }
    // Looks the element up again by its id, so that the time comes from the library's present
    // state and not from the object kept since the set-up.
    double stamp() { return library->elementWithId(element->elementId())->modified(); }

    std::shared_ptr<VoruzaLibraryComposite> library;
    std::shared_ptr<VoruzaLibraryElement> element;
};

TEST_F(LibraryRepresentationsTest, TheFirstIsPrimaryAndThereIsOnePrimaryAtMost)
{
    struct Step {
        const char* what;
        std::function<std::shared_ptr<VoruzaLibraryMutableRepresentation>()> make;
        long error; // 0: added
    };
    // The order matters, as each step builds on what the earlier ones added. An alternate may be
    // repeated; a primary may not, whether it comes as a node or as a file.
    const Step steps[] = {
        {"a rendition first breaks the rule", [&] { return file("rendition"); }, VoruzaLibraryErrorPrimaryRule},
        {"the primary first", [&] { return node("primary"); }, 0},
        {"a second primary", [&] { return file("primary"); }, VoruzaLibraryErrorPrimaryRule},
        {"a rendition after the primary", [&] { return file("rendition"); }, 0},
        {"an alternate, any number", [&] { return node("alternate"); }, 0},
        {"and again", [&] { return node("alternate"); }, 0},
    };
    for (const auto& step : steps) {
        ns::ErrorPtr error;
        auto added = library->addRepresentation(step.make(), element, &error);
        // code() gives -1 when there is no error, which is what an accepted step must show.
        EXPECT_EQ(code(error), step.error ? step.error : -1) << step.what;
        EXPECT_EQ(added != nullptr, step.error == 0) << step.what;
    }
    const auto listed = library->representationsForElement(element);
    // Six steps less the two refused ones leave four.
    ASSERT_EQ(listed.size(), 4u);
    std::vector<std::string> forms;
    for (const auto& r : listed)
        forms.push_back(std::string(r->node() ? "node " : "component ") + r->relationship().value_or(""));
    EXPECT_EQ(forms,
              (std::vector<std::string>{"node primary", "node alternate", "node alternate", "component rendition"}))
        << "child nodes come before components";
    EXPECT_TRUE(library->haveLocalFileForRepresentation(listed[3])) << "the file was copied in";

    // Read back from disk, the relationship is compared by its text.
    auto reopened = VoruzaLibraryComposite::libraryWithPath(library->dcxComposite()->path().value(), nullptr);
    ASSERT_TRUE(reopened);
    ns::ErrorPtr error;
    // Both the library and the element come from the reopened copy, so the primary already there
    // is known from disk alone.
    EXPECT_FALSE(reopened->addRepresentation(node("primary"), reopened->elementWithId(element->elementId()), &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorPrimaryRule);

    EXPECT_FALSE(library->addRepresentation(node("primary"), nullptr, &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorElement);
}

TEST_F(LibraryRepresentationsTest, EachChangeStampsTheElementAndDropsItsRenditions)
{
    auto primary = library->addRepresentation(node("primary"), element, nullptr);
    ASSERT_TRUE(primary);
    auto preview = library->addRepresentation(file("rendition"), element, nullptr);
    ASSERT_TRUE(preview);
    // A cached rendition, as an earlier run left it in library.plist.
    auto seed = [&] {
        VoruzaLibraryComposite::RenditionMap cached{
            {element->elementId(), {{"128", element->elementId() + "/128.png"}}}};
        auto bytes = VoruzaLibraryComposite::archiveLibraryPlist(cached);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(ns::FileManager::defaultManager()->writeData(
            *bytes, ns::path::appendingComponent(library->renditionsPath(), "library.plist"), true, nullptr));
        library = manager->refreshLibraries().front();
        ASSERT_EQ(library->getElementRenditions(element->elementId()).size(), 1u);
    };
    using Change = std::function<bool()>;
    // Order matters here too: the preview is removed once, and the alternate comes afterwards.
    // Primary and preview, less the preview, plus the alternate, make the two counted after the
    // loop.
    const std::pair<const char*, Change> changes[] = {
        {"update",
         [&] {
             auto changed = primary->mutableCopy();
             changed->setWidth(ns::Value(64.0));
             return library->updateRepresentation(changed, nullptr) != nullptr;
         }},
        {"remove", [&] { return library->removeRepresentation(preview, nullptr) != nullptr; }},
        {"add", [&] { return library->addRepresentation(node("alternate"), element, nullptr) != nullptr; }},
    };
    for (const auto& [what, change] : changes) {
        seed();
        // Read after the reload and before the clock moves, so the difference is exactly the two
        // seconds added next. A change that forgot the stamp would give 0.
        const double before = stamp();
        clock.advance(std::chrono::seconds(2));
        ASSERT_TRUE(change()) << what;
        EXPECT_DOUBLE_EQ(stamp() - before, 2.0) << what;
        EXPECT_TRUE(library->getElementRenditions(element->elementId()).empty()) << what;
        // The open library would show the new time even without a commit; a copy read from disk
        // shows that it was written.
        auto reopened = VoruzaLibraryComposite::libraryWithPath(library->dcxComposite()->path().value(), nullptr);
        ASSERT_TRUE(reopened);
        EXPECT_DOUBLE_EQ(reopened->elementWithId(element->elementId())->modified(), stamp()) << what << ": committed";
    }
    EXPECT_EQ(library->representationsForElement(element).size(), 2u);

    ns::ErrorPtr error;
    EXPECT_FALSE(library->removeRepresentation(preview, &error)) << "already gone";
    EXPECT_EQ(code(error), VoruzaLibraryErrorRepresentation);
    // Removing the primary is allowed: the element then has none until one is added.
    ASSERT_TRUE(library->removeRepresentation(library->primaryRepresentationForElement(element), nullptr));
    EXPECT_FALSE(library->primaryRepresentationForElement(element));
    // The alternate is still there, so a primary need not be the element's first representation;
    // it is enough that there is no other primary.
    EXPECT_TRUE(library->addRepresentation(file("primary"), element, nullptr));
}

TEST_F(LibraryRepresentationsTest, ANodeHasNoFile)
{
    auto primary = library->addRepresentation(node("primary"), element, nullptr);
    ASSERT_TRUE(primary);
    ns::ErrorPtr heard;
    // With no queue given, the error is handed over before the call returns, which is why it can
    // be checked on the next line.
    EXPECT_FALSE(library->filePathForRepresentation(primary, nullptr, nullptr,
                                                    [&](const ns::ErrorPtr& error) { heard = error; }));
    EXPECT_EQ(code(heard), VoruzaLibraryErrorNoFile) << "at once, on this thread";

    auto queue = serialQueue();
    auto preview = library->addRepresentation(file("rendition"), element, nullptr);
    std::optional<std::string> path;
    EXPECT_TRUE(library->filePathForRepresentation(
        preview, queue, [&](const std::string& found) { path = found; }, nullptr));
    // The callback writes to a local variable from the queue's thread. Waiting for the queue makes
    // the result visible here and keeps the callback from outliving that variable.
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(path);
    EXPECT_EQ(readFile(*path), "pixels");
}

// A refused change is reported to analytics by its error, whose text carries the code the service counts.
TEST_F(LibraryRepresentationsTest, ARefusedChangeReportsItsOwnCodeToAnalytics)
{
    auto relay = std::make_shared<RecordingRelay>();
    auto queue = serialQueue();
    VoruzaAnalyticsSession::sharedSession()->registerDelegate(relay, queue);
    ASSERT_TRUE(library->addRepresentation(node("primary"), element, nullptr));
    auto preview = library->addRepresentation(file("rendition"), element, nullptr);
    ASSERT_TRUE(library->removeRepresentation(preview, nullptr));
    // Empties the relay of what the accepted changes may have sent, so that each refusal below can
    // be held to exactly one event.
    relay->take(queue);
    // The first passes no representation at all; the second removes the preview a second time.
    // Neither asks for the error, yet it must be reported all the same.
    const std::pair<const char*, std::function<bool()>> refusals[] = {
        {"16", [&] { return library->addRepresentation(nullptr, element, nullptr) != nullptr; }},
        {"17", [&] { return library->removeRepresentation(preview, nullptr) != nullptr; }},
    };
    for (const auto& [number, refused] : refusals) {
        EXPECT_FALSE(refused()) << number;
        const auto events = relay->take(queue);
        ASSERT_EQ(events.size(), 1u) << number;
        EXPECT_EQ(events[0].name, "General Error") << number;
        // The apostrophe in the expected text is the typographic one, U+2019; a plain one would
        // not match.
        EXPECT_EQ(text(events[0].data, VoruzaAnalyticsKeyRVQ_EventAction),
                  std::string("The operation couldn\u2019t be completed. (VoruzaLibraryErrorDomain error ") + number +
                      ".)");
    }
    // The session is shared by the whole process, so the relay has to be taken off again or it
    // would hear the events of later tests.
    VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(relay);
}

} // namespace
