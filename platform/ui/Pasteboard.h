#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ui {

// The general pasteboard's text. Every change counts; the desktop host keeps it in step with the window
// system's clipboard through the hook.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    std::optional<std::string> string() const;
    void setString(std::optional<std::string> text);
    long changeCount() const;

    // Told of every change made here (not of those the hook itself brings in with setStringFromSystem).
    using ChangeHook = std::function<void(const std::optional<std::string>&)>;
    void setChangeHook(ChangeHook hook);
    // A change that came from the system clipboard: counted, not sent back.
    void setStringFromSystem(std::optional<std::string> text);

private:
    mutable std::mutex mutex_; // guards text_, changeCount_ and hook_
    std::optional<std::string> text_;
    long changeCount_ = 0;
    ChangeHook hook_;
};

} // namespace ui
