/*
 * Answers questions about the pasteboard's image items, from the system's source or from the items
 * this process set. Each read copies the source and the own items under the lock, then asks the
 * source with the lock released. Writes go the other way: setItems stores the list, counts the
 * change and then offers it to the system.
 */
#include "platform/ui/system/Pasteboard.h"

#include <algorithm>

namespace ui {

namespace {

bool isImageType(const std::string& type)
{
    const auto& types = Pasteboard::imageTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

const std::vector<std::string>& Pasteboard::imageTypes()
{
    static const std::vector<std::string> types{"public.png", "public.jpeg", "public.tiff"};
    return types;
}

std::vector<std::string> Pasteboard::currentImageTypes() const
{
    SystemImageSource system;
    std::vector<std::string> own;
    {
        std::lock_guard lock(mutex_);
        system = system_;
        for (const auto& item : items_)
            own.push_back(item.type);
    }
    // Asked outside the lock: the window system may take its time.
    if (system.types)
        if (auto offered = system.types(); !offered.empty())
            return offered;
    // Reached when there is no source and also when the source answered with an empty list.
    return own;
}

std::vector<PasteboardItem> Pasteboard::currentItems() const
{
    SystemImageSource system;
    std::vector<PasteboardItem> own;
    {
        std::lock_guard lock(mutex_);
        system = system_;
        own = items_;
    }
    if (system.items)
        if (auto items = system.items(); !items.empty())
            return items;
    return own;
}

// Asks for type names only, so no image bytes are copied or fetched to answer. One match is
// enough, and an empty list of wanted types gives false.
bool Pasteboard::containsPasteboardTypes(const std::vector<std::string>& types) const
{
    for (const std::string& held : currentImageTypes())
        if (std::find(types.begin(), types.end(), held) != types.end())
            return true;
    return false;
}

std::vector<ns::Data> Pasteboard::images() const
{
    std::vector<ns::Data> out;
    // currentItems returns a list of its own, so moving the bytes out of it leaves items_ whole
    // for the next read.
    for (auto& item : currentItems())
        if (isImageType(item.type))
            out.push_back(std::move(item.data));
    return out;
}

void Pasteboard::setItems(std::vector<PasteboardItem> items)
{
    std::function<void(const std::vector<PasteboardItem>&)> offer;
    {
        std::lock_guard lock(mutex_);
        // Copied because offer needs the same list once the lock is gone.
        items_ = items;
        ++changeCount_;
        offer = system_.offer;
    }
    // Outside the lock: the window system's clipboard asks back for the items.
    if (offer)
        offer(items);
}

void Pasteboard::setSystemImageSource(SystemImageSource source)
{
    std::lock_guard lock(mutex_);
    // The three functions are replaced together. A read already under way finishes with the copy
    // of the source it took.
    system_ = std::move(source);
}

} // namespace ui
