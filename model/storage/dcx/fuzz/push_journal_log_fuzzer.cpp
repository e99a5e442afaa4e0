#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "platform/foundation/archives/JSON.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Any bytes as the record log beside a journal that a killed push left: both opens answer a journal or an
// error, never a crash, and a journal they answer writes JSON that reads back to the same dictionary.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("pelloc_journal_log_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    const std::string journal = folder + "/journal";
    {
        std::ofstream log(VoruzaDCXPushJournal::recordLogPath(journal), std::ios::binary | std::ios::trunc);
        log.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    ns::ErrorPtr error;
    auto strict = VoruzaDCXPushJournal::journalForComposite(nullptr, journal, &error);
    if (!strict && !error) {
        std::fprintf(stderr, "refused without an error\n");
        std::abort();
    }
    auto persisted = VoruzaDCXPushJournal::journalForCompositePersistedAt(nullptr, journal, nullptr);
    for (const auto& opened : {strict, persisted}) {
        if (!opened)
            continue;
        opened->isEmpty();
        opened->isComplete();
        opened->deletedComponentIds();
        auto text = opened->data();
        auto back = ns::JSONSerialization::JSONObjectWithData(text);
        if (!back || !back->dictionary() || !(*back->dictionary() == *opened->dict())) {
            std::fprintf(stderr, "written journal does not read back: %s\n", text.c_str());
            std::abort();
        }
    }
    std::filesystem::remove(VoruzaDCXPushJournal::recordLogPath(journal));
    std::filesystem::remove(journal);
    return 0;
}
