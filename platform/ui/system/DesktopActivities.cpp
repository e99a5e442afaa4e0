/*
 * Turns the items of a share into files, a PNG or a web address, and saves, opens, copies or mails
 * them. An activity is first asked whether it can take the items, then keeps what it needs from
 * them in its own fields, and later performs from those fields alone and reports through
 * activityDidFinish. Files for the pictures folder and temporary copies for other programs are
 * both placed by saveUnderFreeName. Failed writes and launches are logged and, when something can
 * present an alert, shown to the user.
 */
#include "platform/ui/system/DesktopActivities.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/ActivityItemSource.h"
#include "platform/ui/system/ActivityViewController.h"
#include "platform/ui/system/DesktopApplications.h"
#include "platform/ui/system/LinkAlert.h"
#include "platform/ui/system/Pasteboard.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace ui {

namespace {

// A picture in a share carries no file name, so each goes out under this one and saveUnderFreeName
// numbers the repeats.
const char* const kImageName = "Pelloc.png";

std::shared_ptr<const cg::Image> imageIn(const std::any& item)
{
    // any_cast matches the exact type only, so pointers to const and non-const images need a test
    // each. A held null pointer comes back as null and counts as no picture.
    if (auto image = std::any_cast<std::shared_ptr<const cg::Image>>(&item))
        return *image;
    if (auto image = std::any_cast<std::shared_ptr<cg::Image>>(&item))
        return *image;
    if (auto image = std::any_cast<cg::Image>(&item))
        return std::make_shared<const cg::Image>(*image);
    return nullptr;
}

std::optional<ns::Data> pngOf(const cg::Image& image)
{
    try {
        return ns::Data(cg::encodeImage(image, cg::ImageType::PNG));
    } catch (const cg::ImageError& error) {
        // A picture that cannot be encoded is logged and dropped here; the caller decides whether
        // the user hears of it.
        ns::logError(std::string("the shared picture could not be made a PNG: ") + error.what());
        return std::nullopt;
    }
}

bool isFile(const std::any& item)
{
    auto url = std::any_cast<ns::URL>(&item);
    return url && url->isFileURL();
}

std::optional<std::string> webAddressIn(const std::any& item)
{
    // Only a URL item counts; a plain string that reads like an address does not.
    if (auto url = std::any_cast<ns::URL>(&item))
        if (url->scheme() == "http" || url->scheme() == "https")
            return url->absoluteString();
    return std::nullopt;
}

bool takesFiles(const std::vector<std::any>& items)
{
    // Looks only at the kind of each item, without reading or encoding anything. Preparing may
    // therefore still end with no files, and performActivity has to cope with that.
    for (const std::any& item : items)
        if (imageIn(item) || isFile(item) || std::any_cast<SharedFile>(&item))
            return true;
    return false;
}

void tellUser(const std::string& title, const std::string& message)
{
    // Logged before looking for a presenter, so the message is kept even when no alert can be
    // shown.
    ns::logWarning(title + ": " + message);
    auto presenter = topmostPresenter();
    if (!presenter)
        return;
    auto alert = AlertController::create(title, message, AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("OK", AlertActionStyle::Cancel));
    presenter->presentViewController(alert, true);
}

// A save says where it went in a short note over the bottom of the window, which takes no touches and goes by itself.
constexpr auto kSavedNoteShown = std::chrono::seconds(3);
// Serves both as the gap between box and window edge and as the padding between box and text.
constexpr double kSavedNoteMargin = 16;
constexpr double kSavedNoteBottom = 60;

struct SavedNote {
    // The window owns the box; this only finds it again, and is empty once the box is gone.
    std::weak_ptr<View> view;
    std::shared_ptr<ns::Timer> timer;
};

SavedNote& savedNote()
{
    static SavedNote note; // main thread only
    return note;
}

void takeSavedNoteDown()
{
    SavedNote& note = savedNote();
    // The timer's block removes whatever note is current when it fires, so an old timer left
    // running would take the next note down early.
    if (note.timer)
        note.timer->invalidate();
    note.timer.reset();
    if (auto view = note.view.lock())
        view->removeFromSuperview();
    note.view.reset();
}

void tellSaved(const std::vector<std::string>& paths, const std::string& folder)
{
    // One file is shown by its full path. Several are shown as the folder followed by their names,
    // as in "folder: a.png, b.png".
    std::string where = paths.size() == 1 ? paths.front() : folder + ":";
    if (paths.size() > 1)
        for (std::size_t i = 0; i < paths.size(); ++i)
            where += (i ? ", " : " ") + ns::path::lastComponent(paths[i]);
    ns::logInfo("Saved to Pictures: " + where);
    // Only one note is up at a time; a second save replaces the first and starts its own three
    // seconds.
    takeSavedNoteDown();
    auto window = Application::sharedApplication()->keyWindow();
    if (!window)
        return;
    auto label = Label::create();
    label->setText("Saved to Pictures\n" + where);
    label->setNumberOfLines(0);
    // A path may have no spaces to break at, so lines may break between any two characters.
    label->setLineBreakMode(LineBreakMode::ByCharWrapping);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(cg::Font::systemFont(15));
    label->setTextColor(Color{1, 1, 1, 1});
    const Rect bounds = window->bounds();
    // Four margins are the gap and the padding on both sides. In a window 800 wide the text gets
    // at most 736 and the box 768, leaving 16 at each edge. A very narrow window gives zero, not a
    // negative width.
    const double widest = std::max(0.0, bounds.width() - 4 * kSavedNoteMargin);
    const Size text = label->sizeThatFits({widest, 0});
    const double width = std::min(widest, text.width) + 2 * kSavedNoteMargin;
    // The vertical padding is three quarters of the margin, 12 above and 12 below the text.
    const double height = text.height + 2 * kSavedNoteMargin * 0.75;
    auto box = View::create(
        {bounds.minX() + (bounds.width() - width) / 2, bounds.maxY() - kSavedNoteBottom - height, width, height});
    box->setBackgroundColor(Color{0.13, 0.13, 0.13, 0.9});
    box->layer()->setCornerRadius(10);
    box->setUserInteractionEnabled(false);
    box->setAccessibilityLabel("Saved to Pictures");
    // With the left, right and top margins flexible, a resized window keeps the box centred, at
    // its own size and at the same distance from the bottom.
    box->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin |
                             ViewAutoresizingFlexibleTopMargin);
    label->setFrame({kSavedNoteMargin, (height - text.height) / 2, width - 2 * kSavedNoteMargin, text.height});
    box->addSubview(label);
    window->addSubview(box);
    savedNote().view = box;
    // The fired timer stays held until the next note: it is not dropped from inside its own block.
    savedNote().timer = ns::Timer::scheduledTimer(kSavedNoteShown, false, [](ns::Timer&) {
        // The box may already have gone with its window, so it is looked up again and not held by
        // the timer.
        if (auto view = savedNote().view.lock())
            view->removeFromSuperview();
        savedNote().view.reset();
    });
}

bool outOfSpace(const ns::ErrorPtr& error)
{
    // A full disk may be reported deep inside a wrapping error, so the whole chain of underlying
    // errors is searched. An exhausted quota counts as a full disk, and a null error gives false.
    for (auto e = error; e; e = e->underlyingError())
        if ((e->domain() == ns::kCocoaErrorDomain && e->code() == ns::kFileWriteOutOfSpaceError) ||
            (e->domain() == ns::kPOSIXErrorDomain && (e->code() == ENOSPC || e->code() == EDQUOT)))
            return true;
    return false;
}

// What the user reads when a file of the share could not be written.
std::string describe(const ns::ErrorPtr& error, const std::string& name, const std::string& folder)
{
    if (outOfSpace(error))
        return "There is not enough room on the disk for \u201c" + name + "\u201d in " + folder + ".";
    // A null error passes the test above, so it must be caught here before the last line reads its
    // description.
    if (!error)
        return "\u201c" + name + "\u201d could not be written in " + folder + ".";
    return "\u201c" + name + "\u201d could not be written in " + folder + ": " + error->localizedDescription();
}

// A name from the share stays one name inside the folder.
std::string fileNameFrom(const std::string& given)
{
    std::string name = given;
    // Separators and control characters become dashes, so "a/b.png" turns into "a-b.png". The cast
    // keeps the bytes of non-ASCII UTF-8 text from looking negative and being replaced too.
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '-';
    const std::string stem = ns::path::deletingExtension(name);
    // Names that are empty, mean a folder or begin with a dot give way to a fixed one that keeps
    // the extension: ".hidden.png" becomes "Pelloc.png". The test for an empty stem comes first,
    // so front() is never called on an empty name.
    if (stem.empty() || stem == "." || stem == ".." || name.front() == '.')
        name = ns::path::appendingExtension("Pelloc", ns::path::extension(name));
    return name;
}

// "name 2.png" for the second try.
std::string numbered(const std::string& name, int n)
{
    if (n == 1)
        return name;
    const std::string ext = ns::path::extension(name);
    const std::string stem = ns::path::deletingExtension(name);
    // The number goes before the extension, so the file keeps its type.
    return ns::path::appendingExtension(stem + " " + std::to_string(n), ext);
}

// The files written into the temporary folder for another program to read; empty and told when one fails.
std::vector<std::string> keepForOthers(const std::vector<SharedFile>& files, const std::string& title)
{
    auto manager = ns::FileManager::defaultManager();
    // The copies are not removed here, because the other program may read them long after this
    // returns.
    const std::string folder = ns::path::appendingComponent(manager->temporaryDirectory(), "shared");
    ns::ErrorPtr error;
    if (!manager->fileExistsAtPath(folder) && !manager->createDirectoryAtPath(folder, true, &error)) {
        tellUser(title, describe(error, ns::path::lastComponent(folder), manager->temporaryDirectory()));
        return {};
    }
    std::vector<std::string> paths;
    for (const SharedFile& file : files) {
        // Repeated names are no problem within one list or against earlier shares, as each file
        // gets a free name.
        const std::string path = SaveToPicturesActivity::saveUnderFreeName(file, folder, &error);
        if (path.empty()) {
            tellUser(title, describe(error, file.name, folder));
            // All or nothing: one failure gives up the whole list, so no program is started with
            // only part of the share.
            return {};
        }
        paths.push_back(path);
    }
    return paths;
}

} // namespace

std::vector<SharedFile> sharedFilesIn(const std::vector<std::any>& items)
{
    std::vector<SharedFile> out;
    // Results keep the order of the items. Text and web addresses are passed over, and a picture
    // or file that cannot be encoded or read is left out while the rest go on, so the list may be
    // shorter than the share.
    for (const std::any& item : items) {
        if (auto file = std::any_cast<SharedFile>(&item)) {
            out.push_back(*file);
        } else if (auto image = imageIn(item)) {
            if (auto png = pngOf(*image))
                out.push_back({kImageName, "image/png", std::move(*png)});
        } else if (auto url = std::any_cast<ns::URL>(&item); url && url->isFileURL()) {
            auto bytes = ns::FileManager::defaultManager()->contentsAtPath(url->path());
            if (!bytes) {
                ns::logWarning("the shared file " + url->path() + " could not be read");
                continue;
            }
            const std::string name = ns::path::lastComponent(url->path());
            // At most the first 4096 bytes are copied for finding the type, and the minimum keeps
            // a shorter file within its end. Being a copy, the head stays valid when the bytes are
            // moved into the result.
            const std::vector<std::uint8_t> head(
                bytes->vector().begin(), bytes->vector().begin() + std::min<std::size_t>(bytes->length(), 4096));
            out.push_back({name, desktopapps::contentTypeOf(name, head), std::move(*bytes)});
        }
    }
    return out;
}

std::optional<std::string> sharedWebAddressIn(const std::vector<std::any>& items)
{
    for (const std::any& item : items)
        if (auto address = webAddressIn(item))
            return address;
    return std::nullopt;
}

std::optional<ns::Data> sharedPNGIn(const std::vector<std::any>& items)
{
    // The first picture decides: if it cannot be encoded the result is none, even when another
    // picture follows.
    for (const std::any& item : items)
        if (auto image = imageIn(item))
            return pngOf(*image);
    return std::nullopt;
}

std::vector<std::shared_ptr<Activity>> desktopActivities()
{
    // Each call makes new activities, so nothing prepared for one share is carried into the next.
    return {std::make_shared<SaveToPicturesActivity>(), std::make_shared<OpenInApplicationActivity>(),
            std::make_shared<CopyImageActivity>(), std::make_shared<MailActivity>()};
}

// Save to Pictures.

std::string SaveToPicturesActivity::activityType() const
{
    return kActivityTypeSaveToCameraRoll;
}
std::string SaveToPicturesActivity::activityTitle() const
{
    return "Save to Pictures";
}

bool SaveToPicturesActivity::canPerformWithActivityItems(const std::vector<std::any>& items) const
{
    return takesFiles(items);
}

void SaveToPicturesActivity::prepareWithActivityItems(const std::vector<std::any>& items)
{
    // Files are read and pictures encoded now; performing later works from these bytes, whatever
    // happens to the source files meanwhile.
    files_ = sharedFilesIn(items);
}

std::string SaveToPicturesActivity::saveUnderFreeName(const SharedFile& file, const std::string& folder,
                                                      ns::ErrorPtr* error)
{
    auto manager = ns::FileManager::defaultManager();
    // The whole file goes in beside its place by the atomic writer under a name nobody else uses; a hard link
    // then gives it its name, which unlike a rename never replaces a file that is there.
    const std::string name = fileNameFrom(file.name);
    // The hidden file lies in the target folder because a hard link cannot cross file systems. The
    // process id keeps two running programs from writing to the same one.
    const std::string hidden =
        ns::path::appendingComponent(folder, ".pelloc-saving-" + std::to_string(::getpid()) + "-" + name);
    if (!manager->writeData(file.bytes, hidden, true, error)) {
        manager->removeItemOrLog(hidden);
        return {};
    }
    std::string placed;
    // Tries "a.png", then "a 2.png", and so on up to 9999. The link call itself tests and takes
    // the name in one step, so no other program can slip in between. If every name is taken, the
    // result is empty and the loop sets no error.
    for (int n = 1; n < 10000 && placed.empty(); ++n) {
        const std::string candidate = ns::path::appendingComponent(folder, numbered(name, n));
        if (::link(hidden.c_str(), candidate.c_str()) == 0)
            placed = candidate;
        else if (errno != EEXIST) {
            // Any failure other than a taken name would meet the next number as well, so the
            // search ends at once.
            if (error)
                *error = ns::Error::posix(errno);
            break;
        }
    }
    // This drops only the hidden name; a file that was placed keeps its contents through the other
    // link.
    manager->removeItemOrLog(hidden);
    if (placed.empty())
        return {};
    // The new name outlasts a power cut only once the folder is flushed.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        // A failed flush is only logged, since the file is already in place under its name.
        if (::fsync(dir) != 0)
            ns::logWarning("the folder " + folder + " could not be flushed");
        ::close(dir);
    }
    return placed;
}

void SaveToPicturesActivity::performActivity()
{
    saved_.clear();
    const std::string folder = ns::FileManager::defaultManager()->picturesDirectory();
    auto manager = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    bool isFolder = false;
    // Reached when the items looked usable but none could be read or encoded.
    if (files_.empty()) {
        tellUser(activityTitle(), "There is nothing to save.");
        activityDidFinish(false);
        return;
    }
    if (!manager->fileExistsAtPath(folder, &isFolder) && !manager->createDirectoryAtPath(folder, true, &error)) {
        tellUser("The picture was not saved",
                 describe(error, ns::path::lastComponent(folder), ns::path::deletingLastComponent(folder)));
        activityDidFinish(false);
        return;
    }
    // The first failure ends the run without the saved note; files placed before it stay in the
    // folder and in saved_.
    for (const SharedFile& file : files_) {
        const std::string path = saveUnderFreeName(file, folder, &error);
        if (path.empty()) {
            tellUser("The picture was not saved", describe(error, file.name, folder));
            activityDidFinish(false);
            return;
        }
        saved_.push_back(path);
    }
    tellSaved(saved_, folder);
    activityDidFinish(true);
}

// Open In...

std::string OpenInApplicationActivity::activityType() const
{
    return kActivityTypeOpenIn;
}
std::string OpenInApplicationActivity::activityTitle() const
{
    return "Open In...";
}

bool OpenInApplicationActivity::canPerformWithActivityItems(const std::vector<std::any>& items) const
{
    return takesFiles(items) || sharedWebAddressIn(items);
}

void OpenInApplicationActivity::prepareWithActivityItems(const std::vector<std::any>& items)
{
    auto files = sharedFilesIn(items);
    // Only the first file is opened. The web address is kept just when no file came out, so a
    // share with both a picture and a link opens the picture.
    file_ = files.empty() ? std::nullopt : std::make_optional(std::move(files.front()));
    webAddress_ = file_ ? std::nullopt : sharedWebAddressIn(items);
}

void OpenInApplicationActivity::performActivity()
{
    if (!file_ && webAddress_) {
        // Whether the address could be opened becomes the activity's own result.
        activityDidFinish(Application::sharedApplication()->openURL(*webAddress_));
        return;
    }
    if (!file_) {
        tellUser(activityTitle(), "There is no file to open.");
        activityDidFinish(false);
        return;
    }
    const auto applications = desktopapps::applicationsForType(file_->mimeType);
    if (applications.empty()) {
        tellUser("No application opens this file",
                 "No application on this desktop is registered for " + file_->mimeType + " files.");
        activityDidFinish(false);
        return;
    }
    // Without a presenter there is no way to ask which application to use, so the activity ends as
    // not done.
    auto presenter = topmostPresenter();
    if (!presenter) {
        activityDidFinish(false);
        return;
    }
    auto menu = AlertController::create(activityTitle(), "Open " + file_->name + " in:", AlertControllerStyle::Alert);
    // The menu's actions do not keep the activity alive; if it has gone by the time one is chosen,
    // the choice does nothing.
    std::weak_ptr<OpenInApplicationActivity> weak = shared_from_this();
    // Each action carries its own copy of the file, so it does not depend on file_ staying
    // unchanged while the menu is open.
    const SharedFile file = *file_;
    for (const auto& application : applications)
        menu->addAction(AlertAction::create(
            application.name, AlertActionStyle::Default, [weak, id = application.id, file](AlertAction&) {
                auto self = weak.lock();
                if (!self)
                    return;
                // The temporary copy is written only once an application is chosen, so cancelling
                // leaves nothing on the disk. A failed write has already been told to the user,
                // hence no second alert below.
                const auto paths = keepForOthers({file}, "The file was not opened");
                ns::ErrorPtr error;
                if (paths.empty()) {
                    self->activityDidFinish(false);
                } else if (!desktopapps::launch(id, paths.front(), &error)) {
                    tellUser("The file was not opened", error ? error->localizedDescription() : file.name);
                    self->activityDidFinish(false);
                } else {
                    self->activityDidFinish(true);
                }
            }));
    // Cancelling has to report too, or whoever waits for the activity would never learn that it
    // ended.
    menu->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel, [weak](AlertAction&) {
        if (auto self = weak.lock())
            self->activityDidFinish(false);
    }));
    presenter->presentViewController(menu, true);
}

// Copy.

std::string CopyImageActivity::activityType() const
{
    return kActivityTypeCopyToPasteboard;
}
std::string CopyImageActivity::activityTitle() const
{
    return "Copy";
}

bool CopyImageActivity::canPerformWithActivityItems(const std::vector<std::any>& items) const
{
    // A file URL is not enough here, even one that names a picture: only images held in the share
    // and web addresses can be copied.
    for (const std::any& item : items)
        if (imageIn(item) || webAddressIn(item))
            return true;
    return false;
}

void CopyImageActivity::prepareWithActivityItems(const std::vector<std::any>& items)
{
    png_ = sharedPNGIn(items);
    // A picture wins over an address. If the picture cannot be made a PNG, the address stands in,
    // and only without one does performing end in an alert.
    webAddress_ = png_ ? std::nullopt : sharedWebAddressIn(items);
}

void CopyImageActivity::performActivity()
{
    if (!png_ && webAddress_) {
        Pasteboard::generalPasteboard().setString(*webAddress_);
        activityDidFinish(true);
        return;
    }
    if (!png_) {
        tellUser("The picture was not copied", "The picture could not be made a PNG.");
        activityDidFinish(false);
        return;
    }
    // The type identifier tells a pasting program that these bytes are a PNG.
    Pasteboard::generalPasteboard().setItems({PasteboardItem{"public.png", *png_}});
    activityDidFinish(true);
}

// Mail.

std::string MailActivity::activityType() const
{
    return kActivityTypeMail;
}
std::string MailActivity::activityTitle() const
{
    return "Mail";
}

bool MailActivity::canPerformWithActivityItems(const std::vector<std::any>& items) const
{
    return takesFiles(items);
}

void MailActivity::prepareWithActivityItems(const std::vector<std::any>& items)
{
    files_ = sharedFilesIn(items);
    // Cleared first because the loop fills it only while it is empty; otherwise a second
    // preparation would keep the old subject. An empty string in the share leaves the place open
    // for the next text.
    subject_.clear();
    for (const std::any& item : items)
        if (auto text = std::any_cast<std::string>(&item); text && subject_.empty())
            subject_ = *text;
}

void MailActivity::performActivity()
{
    // Looked up before any file is written, so a desktop without the program gets no temporary
    // copies.
    const std::string program = desktopapps::findOnPath("xdg-email");
    if (program.empty()) {
        tellUser("No mail program",
                 "This desktop has no mail program to hand the file to (xdg-email is not installed).");
        activityDidFinish(false);
        return;
    }
    const auto paths = keepForOthers(files_, "The mail was not started");
    if (paths.empty()) {
        activityDidFinish(false);
        return;
    }
    std::vector<std::string> arguments;
    // The subject goes as one argument of its own line; line breaks would end it early.
    std::string subject = subject_.substr(0, subject_.find('\n'));
    // Only the first line of the text is used, or all of it when it has no line break. A text that
    // starts with a break gives an empty subject, and the option is then left out.
    if (!subject.empty())
        arguments.insert(arguments.end(), {"--subject", subject});
    // Each file needs its own option, so two files give "--attach", the first path, "--attach",
    // the second path.
    for (const std::string& path : paths)
        arguments.insert(arguments.end(), {"--attach", path});
    ns::ErrorPtr error;
    if (!desktopapps::spawnDetached(program, arguments, &error)) {
        tellUser("The mail was not started", error ? error->localizedDescription() : program);
        activityDidFinish(false);
        return;
    }
    // Done means that the mail program was started; whether the user then sends the message is not
    // known here.
    activityDidFinish(true);
}

} // namespace ui
