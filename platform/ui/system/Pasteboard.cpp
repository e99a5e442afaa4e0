/*
 * Keeps the pasteboard's text and its data by type under one mutex, and makes the one shared
 * board. Text set by the program is stored and then passed to the hook, while text from the system
 * is stored without calling it, so a change does not echo between the two.
 */
#include "platform/ui/system/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard()
{
    // A local static is initialised once even when threads race here, so the board is installed as
    // the general text pasteboard once, before a caller gets it.
    static Pasteboard& general = []() -> Pasteboard& {
        static Pasteboard board;
        TextPasteboard::installGeneral(board);
        return board;
    }();
    return general;
}

namespace {
// Text views copy to it from the start in every program that links it.
[[maybe_unused]] const bool installedAtStart = (Pasteboard::generalPasteboard(), true);
} // namespace

std::optional<std::string> Pasteboard::string() const
{
    std::lock_guard lock(mutex_);
    return text_;
}

void Pasteboard::setString(std::optional<std::string> text)
{
    ChangeHook hook;
    {
        std::lock_guard lock(mutex_);
        // Copied, not moved, because the hook still needs the text after the lock is released.
        text_ = text;
        ++changeCount_;
        hook = hook_;
    }
    // Called outside the lock: mutex_ is not recursive, so a hook that reads the pasteboard back
    // would otherwise block itself.
    if (hook)
        hook(text);
}

void Pasteboard::setStringFromSystem(std::optional<std::string> text)
{
    std::lock_guard lock(mutex_);
    // Equal text leaves the count alone: with "a" held, another "a" changes nothing, while "b"
    // raises the count by one.
    if (text_ == text)
        return;
    text_ = std::move(text);
    ++changeCount_;
}

long Pasteboard::changeCount() const
{
    std::lock_guard lock(mutex_);
    return changeCount_;
}

void Pasteboard::setChangeHook(ChangeHook hook)
{
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

std::optional<ns::Data> Pasteboard::dataForPasteboardType(const std::string& type) const
{
    std::lock_guard lock(mutex_);
    auto it = typed_.find(type);
    if (it == typed_.end())
        return std::nullopt;
    return it->second;
}

void Pasteboard::setData(std::optional<ns::Data> data, const std::string& forPasteboardType)
{
    std::lock_guard lock(mutex_);
    if (data)
        typed_[forPasteboardType] = std::move(*data);
    else
        typed_.erase(forPasteboardType);
    // Clearing a type that is not held raises the count too.
    ++changeCount_;
}

} // namespace ui
