// Reads bytes as the backup's property list and checks what recovery would trust of it.
#include "app/pagecommands/AutoSaveBackup.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/archives/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    ns::Data data(bytes, size);
    auto plist = ns::PropertyListSerialization::propertyListWithData(data);
    if (!plist)
        return 0;
    auto backup = AutoSaveBackup::fromEntry(*plist);
    if (!backup)
        return 0;
    // The SVG joined to the folder must stay in it.
    const std::filesystem::path folder = "/backups";
    const auto joined = (folder / backup->svgName).lexically_normal();
    if (joined.parent_path() != folder || !AutoSaveBackup::isPlainFileName(backup->svgName))
        std::abort();
    if (!backup->components)
        std::abort();
    return 0;
}
