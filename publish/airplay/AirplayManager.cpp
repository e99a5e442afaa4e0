/*
 * Runs a slideshow on a second screen. Content objects, handed over directly or fetched page by
 * page from a data source, are filtered, copied and flattened into positions (image row, object
 * section), which a timer or the playback buttons step through. A step moves currentIndex_, passes
 * addresses along three image views and gives the current one to the external controller;
 * screenAddress decides first which addresses may be shown. A show starts only with content and at
 * least two screens, so page arrivals and screen connections both try to start it. Shared defaults
 * carry its progress.
 */
#include "publish/airplay/AirplayManager.h"

#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/files/GroupUserDefaults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/security/Random.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "publish/airplay/AirplayExternalController.h"
#include "publish/airplay/AirplayPlaybackControl.h"
#include "publish/airplay/GXWatchPlaybackManager.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/parts/VoruzaPublishAppGroup.h"
#include "publish/kit/base/GXColorUtilities.h"
#include "publish/kit/base/GXFileUtilities.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/images/GXImageView.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::chrono::seconds kStepInterval{5};

// Stored addresses of an earlier installation's Documents folder.
constexpr char kInstalledDocumentsPattern[] =
    "file:///(/)?var/(/)?mobile/(/)?((Containers/(/)?Data/(/)?Application)|Applications)/(/)?([^/]*)/(/)?Documents";

// Number of rows an object spans. The pointers are followed unchecked, because
// validateAndFilterContentObjects keeps no null ones.
std::size_t imageCount(const AirplayContent& object)
{
    if (const auto* project = std::get_if<VoruzaPublishProjectPtr>(&object))
        return (*project)->modules ? (*project)->modules->count() : 0;
    if (const auto* wip = std::get_if<VoruzaPublishWorkInProgressPtr>(&object))
        return (*wip)->revisions.size();
    return 1;
}

// The row counts within the filtered module list. A row past the end, an entry that is no
// dictionary and a "src" that is no string all give no address.
std::optional<std::string> moduleSource(const VoruzaPublishProject& project, std::size_t row)
{
    if (!project.modules || row >= project.modules->count())
        return std::nullopt;
    const ns::DictionaryPtr module = project.modules->objectAtIndex(row).dictionary();
    if (!module)
        return std::nullopt;
    if (const std::string* src = module->objectForKey("src").string())
        return *src;
    return std::nullopt;
}

std::optional<std::string> revisionPath(const VoruzaPublishWorkInProgress& wip, std::size_t row)
{
    if (row >= wip.revisions.size() || !wip.revisions[row])
        return std::nullopt;
    auto image = wip.revisions[row]->image();
    return image ? image->path : std::nullopt;
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end())
            return true; // a trailing separator of the folder
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

// What may reach an image view: web addresses, and files that really lie in the Documents folder once "..",
// links and escapes are resolved (a server's address turned into a file must not read any other file).
std::optional<std::string> screenAddress(const std::optional<std::string>& address)
{
    if (!address)
        return std::nullopt;
    if (startsWithIgnoringCase(*address, "http://") || startsWithIgnoringCase(*address, "https://"))
        return address;
    if (!startsWithIgnoringCase(*address, "file://"))
        return std::nullopt;
    auto url = ns::URL::URLWithString(*address);
    if (!url)
        return std::nullopt;
    const std::string path = url->path();
    const std::string documents = GXFileUtilities::documentsDirectory();
    // C file calls end a path at its first NUL, so a path holding one could be checked as one file
    // and opened as another.
    if (path.empty() || documents.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts don't exist: it resolves the existing
    // part and normalises the rest, so a missing file is judged by where it would lie.
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        return std::nullopt;
    // The folder is resolved the same way as the file. If Documents were reached through a link,
    // comparing a resolved file with the unresolved folder would refuse files that do lie in it.
    const auto folder = std::filesystem::weakly_canonical(documents, ec);
    if (ec || !isInside(resolved, folder))
        return std::nullopt;
    return address;
}

// The replacement text of a pattern: the folder's "$" and "\" stand for themselves.
std::string literalReplacement(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // A folder named a$1 becomes a\$1; unescaped, the $1 would be replaced by the text of the
        // pattern's first group.
        if (c == '$' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::uint32_t randomSeed()
{
    const auto bytes = sec::randomBytes(sizeof(std::uint32_t));
    std::uint32_t seed = 0;
    // Folds the bytes in with the first one highest: 01 02 03 04 gives 0x01020304.
    for (std::uint8_t b : bytes)
        seed = (seed << 8) | b;
    return seed;
}

} // namespace

ns::SharedSlot<AirplayManager>& AirplayManager::sharedSlot()
{
    static ns::SharedSlot<AirplayManager> slot;
    return slot;
}

std::shared_ptr<AirplayManager> AirplayManager::sharedInstance()
{
    // The set-up hands weak references of the new object around, so it runs once the object is shared.
    return sharedSlot().get([] {
        std::shared_ptr<AirplayManager> manager(new AirplayManager());
        manager->setUp();
        return manager;
    });
}

std::shared_ptr<AirplayPlaybackControl> AirplayManager::sharedPlaybackControl()
{
    return sharedInstance()->playbackControl();
}

AirplayManager::AirplayManager() : random_(randomSeed()) {}

AirplayManager::~AirplayManager() = default;

void AirplayManager::setUp()
{
    // shared_from_this works only on an object a shared_ptr already owns, which is why this is not
    // done in the constructor.
    std::weak_ptr<AirplayManager> weak = std::static_pointer_cast<AirplayManager>(shared_from_this());
    auto self = weak.lock();
    playbackControl_ = AirplayPlaybackControl::create();
    playbackControl_->prevButton()->addAction(ui::ControlEventTouchUpInside, self, &AirplayManager::goPrev);
    playbackControl_->playPauseButton()->addAction(ui::ControlEventTouchUpInside, self, &AirplayManager::togglePlay);
    playbackControl_->nextButton()->addAction(ui::ControlEventTouchUpInside, self, &AirplayManager::goNext);

    sharedDefaults_ = ns::GroupUserDefaults::userDefaultsWithSuiteName(VoruzaPublishFolivoAppGroupID());
    watchManager_ = GXWatchPlaybackManager::create();
    watchManager_->setAirplayManager(weak);
    watchManager_->startPolling();

    shouldPlay_ = true;
    imageStrategy_ = GXAirplayImageStrategy::ScaledPNG;

    auto& center = ns::NotificationCenter::defaultCenter();
    // The observers hold the manager weakly, so being registered does not keep it alive; a
    // notification after its end does nothing.
    connected_ = center.addObserver(ui::ScreenDidConnectNotification, nullptr, [weak](const ns::Notification&) {
        if (auto manager = weak.lock())
            manager->screenDidConnect();
    });
    disconnected_ = center.addObserver(ui::ScreenDidDisconnectNotification, nullptr, [weak](const ns::Notification&) {
        if (auto manager = weak.lock())
            manager->screenDidDisconnect();
    });

    // No content or source has been set yet, so this only puts up the window with an empty layer
    // if a second screen is there. The show itself waits for setDataSource or setContentObjects.
    checkForExistingScreenAndInitializeIfPresent();
    page_ = 1;
}

// Undoes the outside ties made by setUp: the observers, the timer, the polling and the window. The
// observers go first, so no screen notification can put up a window again after it is dropped.
void AirplayManager::stopShared()
{
    connected_.disconnect();
    disconnected_.disconnect();
    endTimer();
    if (watchManager_)
        watchManager_->stopPolling();
    watchManager_.reset();
    dropExternalWindow();
}

void AirplayManager::writeShared(const char* key, const ns::Value& value)
{
    if (!sharedDefaults_)
        return;
    // The update function ignores the old value and returns the new one, which makes this a plain
    // overwrite. A failed write is only logged and the show goes on.
    if (!ns::GroupUserDefaults::updateObject(*sharedDefaults_, key, [&](const ns::Value&) { return value; }))
        ns::logWarning(std::string("The slideshow could not write ") + key + " to the group's defaults");
}

// Content

void AirplayManager::setDataSource(const std::shared_ptr<AirplayManagerDataSource>& dataSource)
{
    // Setting the same source again must not restart a running show, as reset would throw away its
    // content and position.
    if (dataSource == dataSource_)
        return;
    reset();
    // Must follow reset, which clears dataSource_ itself.
    dataSource_ = dataSource;
    setLoadingAirplayContent(false);
    loadNextPageIfNeeded();
}

// Replaces everything, including the data source, which reset lets go of. With fewer than two
// screens beginSlideshow returns at once; the content stays, and
// checkForExistingScreenAndInitializeIfPresent starts the show when a screen connects.
void AirplayManager::setContentObjects(const std::vector<std::any>& contentObjects)
{
    reset();
    appendContentObjects(validateAndFilterContentObjects(contentObjects), shuffle_);
    if (!slideshowStarted_)
        beginSlideshow();
}

void AirplayManager::appendContentObjects(const std::vector<AirplayContent>& contentObjects, bool /*shuffle*/)
{
    // While page_ is 1 the objects replace what is held. The page callback raises page_ before it
    // calls here when more pages are to follow, so later pages are added at the end.
    if (page_ == 1) {
        // Positions of objects that are gone would point at their successors.
        content_.clear();
        indexPaths_.clear();
        indexPathsShuffled_.clear();
    }
    // The objects go in before the positions are made, because generateIndexPathsForContentObjects
    // works out where the batch starts from the new size of content_.
    content_.insert(content_.end(), contentObjects.begin(), contentObjects.end());
    generateIndexPathsForContentObjects(contentObjects);
    playbackControl_->prevButton()->setEnabled(canGoPrev());
    playbackControl_->nextButton()->setEnabled(canGoNext());
}

void AirplayManager::loadNextPageIfNeeded()
{
    // Pages are fetched only while a second screen is there to show them;
    // checkForExistingScreenAndInitializeIfPresent calls again when one connects before the show
    // has begun.
    if (ui::Screen::screens().size() < 2 || hitLastPage_ || !dataSource_)
        return;
    // currentIndex_ counts images and content_ counts objects. With 10 objects of 3 images each,
    // the next page is asked for from index 9 on, well before the 30 images are through.
    if (!content_.empty() && currentIndex_ + 1 < content_.size())
        return;
    if (loadingAirplayContent_)
        return;
    if (content_.empty() && spinner_)
        spinner_->startAnimating();
    // The clock rests while a page is out; the callback below starts it again unless the user has
    // paused.
    endTimer();
    setLoadingAirplayContent(true);
    std::weak_ptr<AirplayManager> weak = std::static_pointer_cast<AirplayManager>(shared_from_this());
    // The generation is copied into the callback at the time of the request, while reset raises
    // the member. Comparing the two tells an answer to the current source from one to a source
    // given up meanwhile.
    dataSource_->loadAirplayContentAtPage(
        page_,
        [weak, generation = contentGeneration_](std::optional<std::vector<std::any>> contentObjects, bool morePages) {
            auto self = weak.lock();
            // A page of a source that was replaced or reset since has no place in today's show.
            if (!self || self->contentGeneration_ != generation)
                return;
            if (contentObjects)
                self->hitLastPage_ = !morePages;
            if (!self->hitLastPage_)
                ++self->page_;
            self->appendContentObjects(contentObjects ? validateAndFilterContentObjects(*contentObjects)
                                                      : std::vector<AirplayContent>{},
                                       self->shuffle_);
            self->setLoadingAirplayContent(false);
            // The first page with content opens the show. Later pages only restart the clock, and
            // not while the play button is selected, which means paused.
            if (!self->slideshowStarted_) {
                self->beginSlideshow();
            } else if (!self->playbackControl_->playPauseButton()->isSelected()) {
                self->shouldPlay_ = true;
                self->restartTimer();
            }
        });
}

// Turns loosely typed objects into the three kinds the show knows. any_cast needs the exact type,
// so anything else, even a const char*, is dropped without notice, as are null pointers and
// objects left with no image. Plain addresses are kept unchecked here; screenAddress judges them
// when they are about to be shown.
std::vector<AirplayContent> AirplayManager::validateAndFilterContentObjects(const std::vector<std::any>& contentObjects)
{
    std::vector<AirplayContent> kept;
    for (const std::any& object : contentObjects) {
        if (const auto* project = std::any_cast<VoruzaPublishProjectPtr>(&object)) {
            if (*project)
                if (auto filtered = filterImagesFromProject(**project))
                    kept.emplace_back(filtered);
        } else if (const auto* wip = std::any_cast<VoruzaPublishWorkInProgressPtr>(&object)) {
            if (*wip)
                if (auto filtered = filterImagesFromWIP(**wip))
                    kept.emplace_back(filtered);
        } else if (const auto* text = std::any_cast<std::string>(&object)) {
            kept.emplace_back(*text);
        }
    }
    return kept;
}

VoruzaPublishProjectPtr AirplayManager::filterImagesFromProject(const VoruzaPublishProject& project)
{
    // The filtering is done on a copy, so the caller's project keeps all its modules. The const
    // that copyObject returns is cast away only on this new object.
    auto copy = std::const_pointer_cast<VoruzaPublishProject>(
        std::dynamic_pointer_cast<const VoruzaPublishProject>(project.copyObject()));
    if (!copy)
        return nullptr;
    auto modules = ns::Array::create();
    if (project.modules)
        for (std::size_t i = 0; i < project.modules->count(); ++i)
            if (GXProjectModuleCanBeAirplayed(project.modules->objectAtIndex(i)))
                modules->addObject(project.modules->objectAtIndex(i));
    // A project without a showable module is left out altogether. This keeps the rule that each
    // object in content_ has at least one row, on which generateIndexPathsForContentObjects
    // relies.
    if (modules->count() == 0)
        return nullptr;
    // Rows now count the kept modules only: if the second and fifth of five pass, they become rows
    // 0 and 1.
    copy->modules = modules;
    return copy;
}

VoruzaPublishWorkInProgressPtr AirplayManager::filterImagesFromWIP(const VoruzaPublishWorkInProgress& wip)
{
    auto copy = std::const_pointer_cast<VoruzaPublishWorkInProgress>(
        std::dynamic_pointer_cast<const VoruzaPublishWorkInProgress>(wip.copyObject()));
    if (!copy)
        return nullptr;
    std::vector<VoruzaPublishWIPRevisionPtr> revisions;
    for (const auto& revision : wip.revisions)
        if (revision && GXWIPRevisionCanBeAirplayed(*revision))
            revisions.push_back(revision);
    if (revisions.empty())
        return nullptr;
    copy->revisions = std::move(revisions);
    // The count has to follow the shortened list, or the copy would announce revisions it no
    // longer holds.
    copy->revisionCount = ns::Value(static_cast<std::int64_t>(copy->revisions.size()));
    return copy;
}

// Positions

void AirplayManager::generateIndexPathsForContentObjects(const std::vector<AirplayContent>& batch)
{
    // A batch larger than content_ would make the subtraction below wrap around to a huge section
    // number.
    if (batch.empty() || batch.size() > content_.size())
        return;
    const std::size_t preceding = content_.size() - batch.size();
    std::vector<AirplayIndexPath> positions;
    // Row 0 of the first object is taken without asking for its image count, which holds because
    // the filters let no empty object through.
    std::optional<AirplayIndexPath> at = AirplayIndexPath{0, 0};
    while (at) {
        // The walk uses sections of the batch, the stored position those of content_. With 2
        // objects held before, a project of 3 images and a plain address give (0,2), (1,2), (2,2)
        // and (0,3), row first.
        positions.push_back({at->row, at->section + preceding});
        at = nextIndexPathForContentObjects(batch, *at);
    }
    // Each batch is shuffled by itself and added at the end, so positions already shown keep their
    // index. Both lists hold the same positions and stay equally long, which lets canGoNext and
    // nextIndex use the length of indexPaths_ in either mode.
    auto shuffled = generateShuffleIndexPathsForContentObjects(positions);
    indexPaths_.insert(indexPaths_.end(), positions.begin(), positions.end());
    indexPathsShuffled_.insert(indexPathsShuffled_.end(), shuffled.begin(), shuffled.end());
}

std::vector<AirplayIndexPath>
AirplayManager::generateShuffleIndexPathsForContentObjects(std::vector<AirplayIndexPath> positions)
{
    const std::size_t n = positions.size();
    // A Fisher-Yates shuffle: with 4 positions the draws are from 4, 3 and then 2 candidates, and
    // the last one is left over. The condition i + 1 < n also ends the loop at once for an empty
    // list, where n - 1 would wrap.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Both ends of the distribution are included, so the offset can be 0, leaving a position
        // in place, and reaches at most the last element.
        std::uniform_int_distribution<std::size_t> below(0, n - i - 1);
        std::swap(positions[i], positions[i + below(random_)]);
    }
    return positions;
}

// Goes through the rows of an object, then on to row 0 of the next one. For objects with 3 and 1
// images, (1,0) leads to (2,0), then (0,1), then nothing. In gallery mode the rows after the first
// are skipped, so each object appears with one image.
std::optional<AirplayIndexPath> AirplayManager::nextIndexPathForContentObjects(const std::vector<AirplayContent>& batch,
                                                                               const AirplayIndexPath& after) const
{
    if (after.section >= batch.size())
        return std::nullopt;
    if (!isGalleryMode() && after.row + 1 < imageCount(batch[after.section]))
        return AirplayIndexPath{after.row + 1, after.section};
    if (after.section + 1 >= batch.size())
        return std::nullopt;
    return AirplayIndexPath{0, after.section + 1};
}

std::optional<AirplayIndexPath> AirplayManager::prevIndexPathForContentObjects(const std::vector<AirplayContent>& batch,
                                                                               const AirplayIndexPath& from) const
{
    if (from.row > 0)
        return AirplayIndexPath{from.row - 1, from.section};
    // A section equal to the batch size is allowed: it stands one past the end, and the step back
    // lands on the last object.
    if (from.section == 0 || from.section > batch.size())
        return std::nullopt;
    const std::size_t before = from.section - 1;
    if (isGalleryMode())
        return AirplayIndexPath{0, before};
    const std::size_t count = imageCount(batch[before]);
    // Enters the previous object at its last image, or at row 0 if it has none, since count - 1
    // would wrap there.
    return AirplayIndexPath{count > 0 ? count - 1 : 0, before};
}

// The one place where shuffle_ picks the order; the lookups by index below go through here and so
// agree on the same object and row.
std::optional<AirplayIndexPath> AirplayManager::indexPathForIndex(std::size_t index) const
{
    const auto& list = shuffle_ ? indexPathsShuffled_ : indexPaths_;
    if (index >= list.size())
        return std::nullopt;
    return list[index];
}

std::optional<AirplayContent> AirplayManager::contentObjectForIndex(std::size_t index) const
{
    auto at = indexPathForIndex(index);
    if (!at || at->section >= content_.size())
        return std::nullopt;
    return content_[at->section];
}

// The address as the object holds it, not yet judged by screenAddress, so it must not go to an
// image view directly.
std::optional<std::string> AirplayManager::storedImageAddress(std::size_t index) const
{
    auto at = indexPathForIndex(index);
    if (!at || at->section >= content_.size())
        return std::nullopt;
    const AirplayContent& object = content_[at->section];
    if (const auto* project = std::get_if<VoruzaPublishProjectPtr>(&object))
        return moduleSource(**project, at->row);
    if (const auto* wip = std::get_if<VoruzaPublishWorkInProgressPtr>(&object))
        return revisionPath(**wip, at->row);
    return std::get<std::string>(object);
}

std::optional<std::string> AirplayManager::imageUrlForIndex(std::size_t index) const
{
    // Whichever way the address is found, it passes screenAddress last, so a rewritten file
    // address is judged in its final form.
    return screenAddress(loadLocalImages_ ? imageFileUrlForIndex(index) : storedImageAddress(index));
}

std::optional<std::string> AirplayManager::imageFileUrlForIndex(std::size_t index) const
{
    auto object = contentObjectForIndex(index);
    // Plain addresses have no stored file to point to, so with loadLocalImages_ set they show no
    // image.
    if (!object || std::holds_alternative<std::string>(*object))
        return std::nullopt;
    auto stored = storedImageAddress(index);
    if (!stored)
        return std::nullopt;
    static const auto pattern =
        ns::RegularExpression::create(kInstalledDocumentsPattern, ns::RegularExpression::CaseInsensitive);
    return pattern->stringByReplacingMatchesInString(
        *stored, literalReplacement("file://" + GXFileUtilities::documentsDirectory()));
}

std::optional<std::string> AirplayManager::urlOrNone(std::size_t index) const
{
    return indexPaths_.empty() ? std::nullopt : imageUrlForIndex(index);
}

// Wraps around, as does prevIndex: with 5 positions, 4 is followed by 0, and 0 is preceded by 4.
// The wrapped values only fill the neighbouring image views; the show itself doesn't wrap, because
// next and prev ask canGoNext and canGoPrev first.
std::size_t AirplayManager::nextIndex() const
{
    if (indexPaths_.empty() || currentIndex_ + 1 >= indexPaths_.size())
        return 0;
    return currentIndex_ + 1;
}

std::size_t AirplayManager::prevIndex() const
{
    if (currentIndex_ == 0)
        return indexPaths_.empty() ? 0 : indexPaths_.size() - 1;
    return currentIndex_ - 1;
}

bool AirplayManager::canGoNext() const
{
    // Written as an addition so that an empty list gives 1 < 0, which is false; size() - 1 would
    // wrap to a huge number.
    return dataSource_ && currentIndex_ + 1 < indexPaths_.size();
}

bool AirplayManager::canGoPrev() const
{
    return dataSource_ && currentIndex_ > 0;
}

// The show

void AirplayManager::beginSlideshow()
{
    // Leaving here keeps slideshowStarted_ as it was, so a later page or screen can try again.
    if (content_.empty() || ui::Screen::screens().size() < 2)
        return;
    writeShared(GXAirplayImageStrategyKey, ns::Value(static_cast<long>(imageStrategy_)));
    currentIndex_ = 0;
    // These three views are not added to a view here. They hold the previous, current and next
    // address, which next and prev read back through urlPath.
    auto preloader = [] {
        auto view = GXImageView::create(ui::Screen::mainScreen()->bounds());
        view->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        view->setImageContentMode(ui::ViewContentMode::ScaleAspectFit);
        return view;
    };
    prev_ = preloader();
    current_ = preloader();
    next_ = preloader();

    const auto cover = coverImageURLPath();
    playbackControl_->coverImageView()->setUrlPath(cover);
    if (imageStrategy_ == GXAirplayImageStrategy::URLText)
        writeShared(GXAirplayCoverImageKey, cover ? ns::Value(*cover) : ns::Value());

    current_->setUrlPath(urlOrNone(currentIndex_));
    next_->setUrlPath(urlOrNone(nextIndex()));
    prev_->setUrlPath(urlOrNone(prevIndex()));
    // The first image lands without a fade. currentIndex_ has to be set by now, as the call takes
    // the background colour, the cover and the button states from it.
    showImageWithURL(current_->urlPath(), AirplayAnimation::Immediate);

    // A single object with a single image turns the controls off. This comes after
    // showImageWithURL, which sets the prev and next buttons itself, and before isSlideshowPlaying
    // is asked: with the play button disabled that is false, so no timer starts here.
    if (content_.size() == 1 && !std::holds_alternative<std::string>(content_.front()) &&
        imageCount(content_.front()) == 1) {
        playbackControl_->playPauseButton()->setEnabled(false);
        playbackControl_->nextButton()->setEnabled(false);
        playbackControl_->prevButton()->setEnabled(false);
    }
    slideshowStarted_ = true;
    slideshowEnded_ = false;
    if (isSlideshowPlaying()) {
        restartTimer();
        shouldPlay_ = true;
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(GXAirplaySlideshowBeganNotification);
    // The date marks the show as in progress from the start; onTime renews it with each tick, and
    // endSlideshow overwrites it with an empty value.
    writeShared(GXAirplayIsInProgressKey, ns::Value(ns::clockDate()));
}

// The content and its positions stay, so a show ended by a lost screen can begin again, from index
// 0, when a screen returns. slideshowEnded_ makes next do nothing until then.
void AirplayManager::endSlideshow()
{
    endTimer();
    slideshowEnded_ = true;
    slideshowStarted_ = false;
    ns::NotificationCenter::defaultCenter().postNotificationName(GXAirplaySlideshowEndedNotification);
    writeShared(GXAirplayIsInProgressKey, ns::Value());
}

void AirplayManager::cancel()
{
    endTimer();
    slideshowEnded_ = true;
    VoruzaPublishAPIClient::sharedClient()->cancelAllNonCriticalOperations();
    // The layers are cleared while the controller is still held; dropExternalWindow below lets go
    // of it.
    if (externalController_) {
        externalController_->showImageWithURL(std::nullopt, AirplayAnimation::Immediate);
        externalController_->reset();
    }
    dropExternalWindow();
}

// Gives up the content, the source and the shuffle setting, but keeps the window and its
// controller, so the next show can use the same screen. Ending the show first stops the timer
// before the lists it steps through are emptied.
void AirplayManager::reset()
{
    endSlideshow();
    if (externalController_) {
        externalController_->showImageWithURL(std::nullopt, AirplayAnimation::Immediate);
        externalController_->reset();
    }
    // A page still out is given up: its answer will be ignored.
    ++contentGeneration_;
    setLoadingAirplayContent(false);
    content_.clear();
    page_ = 1;
    indexPaths_.clear();
    indexPathsShuffled_.clear();
    dataSource_.reset();
    shuffle_ = false;
    hitLastPage_ = false;
}

void AirplayManager::restartTimer()
{
    // A repeating timer runs until it is invalidated, so without this each restart would add
    // another one and the show would step several times per interval.
    endTimer();
    std::weak_ptr<AirplayManager> weak = std::static_pointer_cast<AirplayManager>(shared_from_this());
    // The timer holds the manager weakly; a strong reference in a repeating timer would keep the
    // manager alive for as long as it ticks.
    timer_ = ns::Timer::scheduledTimer(kStepInterval, true, [weak](ns::Timer&) {
        if (auto self = weak.lock())
            self->onTime();
    });
}

void AirplayManager::endTimer()
{
    if (timer_)
        timer_->invalidate();
    timer_.reset();
}

void AirplayManager::onTime()
{
    // A paused show keeps ticking without stepping, so the date below stays fresh and a pause
    // doesn't look like an ended show.
    if (shouldPlay_)
        next();
    writeShared(GXAirplayIsInProgressKey, ns::Value(ns::clockDate()));
}

void AirplayManager::next()
{
    if (slideshowEnded_ || !canGoNext() || !current_)
        return;
    // The index moves first, because showImageWithURL derives the buttons, the cover and the
    // background from it.
    currentIndex_ = nextIndex();
    // The addresses move up in this order so that none is overwritten before it is passed on: at
    // index 2 the views hold images 1, 2, 3, and after the step 2, 3, 4.
    prev_->setUrlPath(current_->urlPath());
    current_->setUrlPath(next_->urlPath());
    showImageWithURL(current_->urlPath(), AirplayAnimation::Animated);
    next_->setUrlPath(urlOrNone(nextIndex()));
    loadNextPageIfNeeded();
    updateNextControlLoadingState();
}

void AirplayManager::prev()
{
    if (!canGoPrev() || !current_)
        return;
    currentIndex_ = prevIndex();
    // The mirror image of next: with images 1, 2, 3 held at index 2, the step leaves 0, 1, 2. Here
    // next_ must take the current address before current_ is overwritten.
    next_->setUrlPath(current_->urlPath());
    current_->setUrlPath(prev_->urlPath());
    showImageWithURL(current_->urlPath(), AirplayAnimation::Animated);
    prev_->setUrlPath(urlOrNone(prevIndex()));
    updateNextControlLoadingState();
}

void AirplayManager::showImageWithURL(const std::optional<std::string>& url, AirplayAnimation animation)
{
    // The controls on the device are brought up to date even when there is no second screen to
    // draw on.
    playbackControl_->prevButton()->setEnabled(canGoPrev());
    playbackControl_->nextButton()->setEnabled(canGoNext());
    playbackControl_->coverImageView()->setUrlPath(coverImageURLPath());
    if (!externalController_ || ui::Screen::screens().size() < 2)
        return;
    // White unless the current object is a project with a readable colour of its own; plain
    // addresses and works in progress stay on white.
    ui::Color background{1, 1, 1, 1};
    if (auto object = contentObjectForIndex(currentIndex_))
        if (const auto* project = std::get_if<VoruzaPublishProjectPtr>(&*object))
            if ((*project)->backgroundColor)
                if (auto colour = GXColorUtilities::colorFromHexString(*(*project)->backgroundColor))
                    background = *colour;
    externalController_->showImageWithURL(url, background, animation);
}

bool AirplayManager::isSlideshowPlaying() const
{
    const auto& button = playbackControl_->playPauseButton();
    // A selected button means paused. This also asks whether the button is enabled, so a show of
    // one image doesn't count as playing here, while isPlaying looks at the selection alone.
    return !button->isSelected() && button->isEnabled();
}

bool AirplayManager::isPlaying() const
{
    return !playbackControl_->playPauseButton()->isSelected();
}

void AirplayManager::setLoadingAirplayContent(bool loading)
{
    loadingAirplayContent_ = loading;
    updateNextControlLoadingState();
}

void AirplayManager::updateNextControlLoadingState()
{
    // Loading is shown only when it holds the user up: while a page is out but another image is
    // ready, the control stays as usual.
    playbackControl_->showLoadingMore(loadingAirplayContent_ && !canGoNext());
}

// Commands

void AirplayManager::togglePlay()
{
    const auto& button = playbackControl_->playPauseButton();
    button->setSelected(!button->isSelected());
    if (button->isSelected()) {
        // The timer is left running on a pause; clearing shouldPlay_ is enough to make onTime skip
        // the step.
        shouldPlay_ = false;
        return;
    }
    shouldPlay_ = true;
    // The next step comes a whole interval after the resume.
    if (timer_)
        restartTimer();
}

// Does nothing when already playing, so a repeated command doesn't flip the state as togglePlay
// would. goPause works the same way round.
void AirplayManager::goResume()
{
    if (!isPlaying())
        togglePlay();
}

void AirplayManager::goPause()
{
    if (isPlaying())
        togglePlay();
}

void AirplayManager::goNext()
{
    if (content_.empty())
        return;
    next();
    // Counting starts afresh, so the image just chosen by hand gets a whole interval. This happens
    // when paused too, where the ticks only renew the date.
    restartTimer();
    if (isPlaying())
        shouldPlay_ = true;
}

void AirplayManager::goPrev()
{
    if (content_.empty())
        return;
    prev();
    restartTimer();
    if (isPlaying())
        shouldPlay_ = true;
}

// Screens

void AirplayManager::checkForExistingScreenAndInitializeIfPresent()
{
    const auto screens = ui::Screen::screens();
    // With fewer than two screens there is no entry 1, which the next line reads.
    if (screens.size() < 2)
        return;
    const auto& screen = screens[1];
    screen->setOverscanCompensation(ui::ScreenOverscanCompensation::Scale);
    // An earlier window is taken down first, so a second notification doesn't leave two of them
    // up.
    dropExternalWindow();
    externalController_ = AirplayExternalController::create();
    externalWindow_ = ui::Window::create(screen->bounds());
    ui::Screen::placeWindow(externalWindow_, screen);
    externalWindow_->setRootViewController(externalController_);
    // If a show already has a current image, the new window opens with it; otherwise it gets an
    // empty black layer.
    externalController_->showImageWithURL(current_ ? current_->urlPath() : std::nullopt, AirplayAnimation::Animated);
    externalWindow_->setHidden(false);
    // With content at hand the show begins now. With only a source, the first page is asked for,
    // and its callback begins the show.
    if (!slideshowStarted_) {
        if (!content_.empty())
            beginSlideshow();
        else if (dataSource_)
            loadNextPageIfNeeded();
    }
}

void AirplayManager::screenDidConnect()
{
    checkForExistingScreenAndInitializeIfPresent();
}

void AirplayManager::screenDidDisconnect()
{
    if (ui::Screen::screens().size() >= 2)
        return;
    endSlideshow();
    dropExternalWindow();
}

// Does nothing when there is no window. Hiding comes before letting go, so the window leaves the
// screen even if something else still holds it.
void AirplayManager::dropExternalWindow()
{
    if (externalWindow_)
        externalWindow_->setHidden(true);
    externalWindow_.reset();
    externalController_.reset();
}

// About the current object

std::optional<std::string> AirplayManager::coverImageURLPath() const
{
    auto object = contentObjectForIndex(currentIndex_);
    if (!object)
        return std::nullopt;
    std::optional<std::string> cover;
    if (const auto* project = std::get_if<VoruzaPublishProjectPtr>(&*object)) {
        if ((*project)->coverImageUrl)
            cover = (*project)->coverImageUrl->absoluteString();
    } else if (const auto* wip = std::get_if<VoruzaPublishWorkInProgressPtr>(&*object)) {
        if (auto latest = (*wip)->latestRevision())
            if (auto image = latest->image())
                cover = image->path;
    } else {
        cover = std::get<std::string>(*object);
    }
    return screenAddress(cover);
}

// The prefix keeps a project and a work in progress with the same number apart: 7 becomes
// "project-7" or "wip-7". A plain address is its own identifier.
std::string AirplayManager::contentIdString() const
{
    auto object = contentObjectForIndex(currentIndex_);
    if (!object)
        return "unknown";
    if (const auto* project = std::get_if<VoruzaPublishProjectPtr>(&*object))
        return "project-" + VoruzaPublishIdentifierText((*project)->projectId);
    if (const auto* wip = std::get_if<VoruzaPublishWorkInProgressPtr>(&*object))
        return "wip-" + VoruzaPublishIdentifierText((*wip)->workInProgressId);
    return std::get<std::string>(*object);
}

std::optional<std::string> AirplayManager::contentTitle() const
{
    auto object = contentObjectForIndex(currentIndex_);
    // With no current object the title is an empty string rather than no value, the same as for a
    // plain address.
    if (!object)
        return std::string();
    if (const auto* project = std::get_if<VoruzaPublishProjectPtr>(&*object))
        return (*project)->title;
    if (const auto* wip = std::get_if<VoruzaPublishWorkInProgressPtr>(&*object))
        return (*wip)->title;
    return std::string();
}
