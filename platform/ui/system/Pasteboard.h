#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/ui/kernel/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// One item of the pasteboard: its type ("public.png") and its bytes.
struct PasteboardItem {
    std::string type;
    ns::Data data;
};

// The general pasteboard: text, kept in step with the window system's clipboard through the change hook, and
// image items. Image items come from the system's source when the host installs one (asked at each read, so
// they are always the clipboard's own), else from what this process set.
class Pasteboard : public TextPasteboard {
public:
    static Pasteboard& generalPasteboard();

    std::optional<std::string> string() const override;
    void setString(std::optional<std::string> text) override;
    long changeCount() const;

    // Told of every change made here (not of those the hook itself brings in with setStringFromSystem).
    using ChangeHook = std::function<void(const std::optional<std::string>&)>;
    void setChangeHook(ChangeHook hook);
    // A change that came from the system clipboard: counted, not sent back.
    void setStringFromSystem(std::optional<std::string> text);

    // The system's image types, "public.png", "public.jpeg" and "public.tiff".
    static const std::vector<std::string>& imageTypes();
    bool containsPasteboardTypes(const std::vector<std::string>& types) const;
    // The bytes of every image item, in order.
    std::vector<ns::Data> images() const;
    // Image items of this process; counted as a change.
    void setItems(std::vector<PasteboardItem> items);

    // Data of one type (an application's own), kept in this process; none clears the type. Counted as a change.
    std::optional<ns::Data> dataForPasteboardType(const std::string& type) const;
    void setData(std::optional<ns::Data> data, const std::string& forPasteboardType);

    struct SystemImageSource {
        std::function<std::vector<std::string>()> types; // the image types offered now
        std::function<std::vector<PasteboardItem>()> items;
        // This process's new items, to be put on the system's clipboard.
        std::function<void(const std::vector<PasteboardItem>&)> offer;
    };
    // An empty source leaves the process's own items.
    void setSystemImageSource(SystemImageSource source);

private:
    std::vector<std::string> currentImageTypes() const;
    std::vector<PasteboardItem> currentItems() const;

    mutable std::mutex mutex_; // guards text_, changeCount_, hook_, items_, typed_ and system_
    std::optional<std::string> text_;
    long changeCount_ = 0;
    ChangeHook hook_;
    std::vector<PasteboardItem> items_;
    std::map<std::string, ns::Data> typed_;
    SystemImageSource system_;
};

} // namespace ui
