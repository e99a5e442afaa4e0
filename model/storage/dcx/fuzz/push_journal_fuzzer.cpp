/*
 * Loads one input twice, strictly and leniently, then puts each resulting journal through the same
 * lookups, two recordings and a JSON round trip. A failed expectation aborts the process, so the
 * fuzzer keeps the input that caused it.
 */
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "platform/foundation/archives/JSON.h"

#include <cstdio>
#include <cstdlib>

// Any bytes: the strict reader answers a journal or an error, the lenient one always a journal, and a
// loaded journal answers its queries and writes JSON that reads back to the same dictionary.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = ns::Data(reinterpret_cast<const char*>(data), size);
    ns::ErrorPtr error;
    auto strict = VoruzaDCXPushJournal::createWithComposite(nullptr, bytes, "", true, &error);
    if (!strict && !error) {
        std::fprintf(stderr, "refused without an error\n");
        std::abort();
    }
    auto lenient = VoruzaDCXPushJournal::createWithComposite(nullptr, bytes, "", false, nullptr);
    if (!lenient)
        std::abort();
    for (const auto& journal : {strict, lenient}) {
        // Only the strict journal can be null here, because a null lenient one has already
        // aborted.
        if (!journal)
            continue;
        auto component = VoruzaDCXMutableComponent::componentWithId("A", "a", "a", "t", std::nullopt);
        journal->getUploadedComponent(*component);
        journal->hrefForUploadedComponent(*component);
        journal->componentIsPendingDeletion(*component);
        journal->componentHasBeenDeleted(*component);
        for (const auto& id : journal->deletedComponentIds())
            journal->pathOfDeletedComponentWithId(id);
        journal->isEmpty();
        journal->isComplete();
        // Recording the component after the lookups means they saw the journal as loaded, while
        // the JSON below is written after both changes.
        journal->recordPendingDeletionOfComponent(*component);
        journal->recordUploadedComponent(*component, std::string("p"), std::string("h"));
        auto text = journal->data();
        auto back = ns::JSONSerialization::JSONObjectWithData(text);
        // The comparison is between parsed dictionaries, not text, and the null tests come first
        // because both pointers are dereferenced.
        if (!back || !back->dictionary() || !(*back->dictionary() == *journal->dict())) {
            std::fprintf(stderr, "written journal does not read back: %s\n", text.c_str());
            std::abort();
        }
    }
    return 0;
}
