#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/ui/system/Activity.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A share item as the desktop's activities take it: a file's bytes, its name and type; also an item of its own.
// Images become PNGs named "Pelloc.png"; a file URL keeps its file's name.
struct SharedFile {
    std::string name;
    std::string mimeType;
    ns::Data bytes;
};
// The files among the items, in order; an unreadable file URL or an image that cannot be encoded gives none.
std::vector<SharedFile> sharedFilesIn(const std::vector<std::any>& items);
// The first image among the items as PNG bytes.
std::optional<ns::Data> sharedPNGIn(const std::vector<std::any>& items);
// The first web address (an http or https URL) among the items, as text.
std::optional<std::string> sharedWebAddressIn(const std::vector<std::any>& items);

// The desktop's activities in the sheet's order: Save to Pictures, Open In..., Copy, Mail.
std::vector<std::shared_ptr<Activity>> desktopActivities();

// "Save to Pictures": each file into the XDG Pictures folder, under its own name or, when that is taken, the
// first free "name 2", "name 3"…; a name already there is never overwritten, and a failed write leaves nothing.
class SaveToPicturesActivity : public Activity {
public:
    std::string activityType() const override;
    std::string activityTitle() const override;
    cg::Image activityImage() const override { return {}; }
    bool canPerformWithActivityItems(const std::vector<std::any>& items) const override;
    void prepareWithActivityItems(const std::vector<std::any>& items) override;
    void performActivity() override;

    // The paths written by the last perform.
    const std::vector<std::string>& savedPaths() const { return saved_; }
    // Writes one file into the folder under a free name; the path, or empty and `error`.
    static std::string saveUnderFreeName(const SharedFile& file, const std::string& folder, ns::ErrorPtr* error);

private:
    std::vector<SharedFile> files_;
    std::vector<std::string> saved_;
};

// "Open In...": the applications the desktop registers for the first file's type, in an alert to choose from;
// the chosen one is started with the file, kept in the temporary folder for it to read.
class OpenInApplicationActivity : public Activity, public std::enable_shared_from_this<OpenInApplicationActivity> {
public:
    std::string activityType() const override;
    std::string activityTitle() const override;
    cg::Image activityImage() const override { return {}; }
    bool canPerformWithActivityItems(const std::vector<std::any>& items) const override;
    void prepareWithActivityItems(const std::vector<std::any>& items) override;
    void performActivity() override;

private:
    std::optional<SharedFile> file_;
    // Without a file, a web address opens in the system's browser.
    std::optional<std::string> webAddress_;
};

// "Copy": the first image on the clipboard as a PNG; without one, a web address as text.
class CopyImageActivity : public Activity {
public:
    std::string activityType() const override;
    std::string activityTitle() const override;
    cg::Image activityImage() const override { return {}; }
    bool canPerformWithActivityItems(const std::vector<std::any>& items) const override;
    void prepareWithActivityItems(const std::vector<std::any>& items) override;
    void performActivity() override;

private:
    std::optional<ns::Data> png_;
    std::optional<std::string> webAddress_;
};

// "Mail": the files, kept in the temporary folder, handed to the desktop's mail program through
// `xdg-email --attach`, the first text as the subject.
class MailActivity : public Activity {
public:
    std::string activityType() const override;
    std::string activityTitle() const override;
    cg::Image activityImage() const override { return {}; }
    bool canPerformWithActivityItems(const std::vector<std::any>& items) const override;
    void prepareWithActivityItems(const std::vector<std::any>& items) override;
    void performActivity() override;

private:
    std::vector<SharedFile> files_;
    std::string subject_;
};

} // namespace ui
