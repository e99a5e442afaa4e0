#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "publish/airplay/AirplayAnimation.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace ns {
class Timer;
class UserDefaults;
namespace testing {
template <class> struct SharedInstance;
}
} // namespace ns
namespace ui {
class ActivityIndicatorView;
class Screen;
class Window;
} // namespace ui
class AirplayExternalController;
class AirplayPlaybackControl;
class GXImageView;
class GXWatchPlaybackManager;

// Posted on the default centre, with no object, as a show on the second screen begins and ends.
inline constexpr char GXAirplaySlideshowBeganNotification[] = "GXAirplaySlideshowBeganNotification";
inline constexpr char GXAirplaySlideshowEndedNotification[] = "GXAirplaySlideshowEndedNotification";
// Keys of the application group's shared defaults that the slideshow writes for the companion.
inline constexpr char GXAirplayImageStrategyKey[] = "GXAirplayImageStrategyKey";
inline constexpr char GXAirplayCoverImageKey[] = "GXAirplayCoverImageKey";
inline constexpr char GXAirplayIsInProgressKey[] = "GXAirplayIsInProgressKey";

// How the cover goes to the companion; a stored number outside these sends nothing.
enum class GXAirplayImageStrategy : long { URLText = 0, PNG = 1, ScaledPNG = 2 };

// One object of the show: a project (its image modules), a work in progress (its revisions) or an image address.
using AirplayContent = std::variant<VoruzaPublishProjectPtr, VoruzaPublishWorkInProgressPtr, std::string>;

// A place in the show: the image `row` of the content object `section`.
struct AirplayIndexPath {
    std::size_t row = 0;
    std::size_t section = 0;
    bool operator==(const AirplayIndexPath&) const = default;
};

class AirplayManagerDataSource {
public:
    virtual ~AirplayManagerDataSource() = default;
    // The objects of that page (none on failure; anything but projects, works in progress and texts is left
    // out) and whether more pages follow. Answered on the main thread.
    using Completion = std::function<void(std::optional<std::vector<std::any>> contentObjects, bool morePages)>;
    virtual void loadAirplayContentAtPage(long page, Completion completion) = 0;
};

// The slideshow on a second screen: content page by page from a data source (or a ready list), one image every
// five seconds, the embeddable playback control, and the companion bridge that publishes the show and takes its
// commands. Main thread.
class AirplayManager : public ns::Object {
public:
    // Made on first use: it watches the screens and starts the companion bridge.
    static std::shared_ptr<AirplayManager> sharedInstance();
    // The shared instance's control (the class operation beside the property of the same name).
    static std::shared_ptr<AirplayPlaybackControl> sharedPlaybackControl();
    ~AirplayManager() override;

    // Content.
    const std::shared_ptr<AirplayManagerDataSource>& dataSource() const { return dataSource_; }
    // A different source starts over: reset, then its first page.
    void setDataSource(const std::shared_ptr<AirplayManagerDataSource>& dataSource);
    // A ready list starts over and shows its first image; with no data source it does not advance.
    void setContentObjects(const std::vector<std::any>& contentObjects);
    // The second argument plays no part: the order follows `shuffle`.
    void appendContentObjects(const std::vector<AirplayContent>& contentObjects, bool shuffle);
    void loadNextPageIfNeeded();
    // Projects and works in progress as copies keeping only what can go to the screen, texts as they are; the
    // rest, and what keeps nothing, dropped.
    [[nodiscard]] static std::vector<AirplayContent>
    validateAndFilterContentObjects(const std::vector<std::any>& contentObjects);
    [[nodiscard]] static VoruzaPublishProjectPtr filterImagesFromProject(const VoruzaPublishProject& project);
    [[nodiscard]] static VoruzaPublishWorkInProgressPtr filterImagesFromWIP(const VoruzaPublishWorkInProgress& wip);

    // Positions.
    void generateIndexPathsForContentObjects(const std::vector<AirplayContent>& batch);
    [[nodiscard]] std::vector<AirplayIndexPath>
    generateShuffleIndexPathsForContentObjects(std::vector<AirplayIndexPath> positions);
    [[nodiscard]] std::optional<AirplayIndexPath>
    nextIndexPathForContentObjects(const std::vector<AirplayContent>& batch, const AirplayIndexPath& afterIndex) const;
    [[nodiscard]] std::optional<AirplayIndexPath>
    prevIndexPathForContentObjects(const std::vector<AirplayContent>& batch, const AirplayIndexPath& fromIndex) const;
    [[nodiscard]] std::optional<AirplayIndexPath> indexPathForIndex(std::size_t index) const;
    [[nodiscard]] std::optional<AirplayContent> contentObjectForIndex(std::size_t index) const;
    // The address the screen is given for that position: http or https, or a file inside the Documents folder;
    // none otherwise.
    [[nodiscard]] std::optional<std::string> imageUrlForIndex(std::size_t index) const;
    // The stored address with an earlier installation's Documents folder rewritten to today's; texts give none.
    [[nodiscard]] std::optional<std::string> imageFileUrlForIndex(std::size_t index) const;
    [[nodiscard]] std::size_t nextIndex() const;
    [[nodiscard]] std::size_t prevIndex() const;
    bool isGalleryMode() const { return content_.size() > 1; }
    bool isProjectMode() const { return content_.size() == 1; }

    // The show.
    void beginSlideshow();
    void endSlideshow();
    void cancel();
    void reset();
    void restartTimer();
    void endTimer();
    void onTime();
    void next();
    void prev();
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] bool canGoPrev() const;
    void showImageWithURL(const std::optional<std::string>& url, AirplayAnimation animation);
    // Neither paused nor disabled.
    [[nodiscard]] bool isSlideshowPlaying() const;
    void updateNextControlLoadingState();

    // Commands of the control and the companion.
    void togglePlay();
    void goResume();
    void goPause();
    void goNext();
    void goPrev();

    // Screens.
    void checkForExistingScreenAndInitializeIfPresent();
    void screenDidConnect();
    void screenDidDisconnect();

    // State.
    const std::shared_ptr<AirplayPlaybackControl>& playbackControl() const { return playbackControl_; }
    const std::shared_ptr<GXWatchPlaybackManager>& watchManager() const { return watchManager_; }
    const std::vector<AirplayContent>& airplayContentObjects() const { return content_; }
    const std::vector<AirplayIndexPath>& indexPaths() const { return indexPaths_; }
    const std::vector<AirplayIndexPath>& indexPathsShuffled() const { return indexPathsShuffled_; }
    std::size_t currentIndex() const { return currentIndex_; }
    long page() const { return page_; }
    bool hitLastPage() const { return hitLastPage_; }
    bool slideshowStarted() const { return slideshowStarted_; }
    bool slideshowEnded() const { return slideshowEnded_; }
    bool isLoadingAirplayContent() const { return loadingAirplayContent_; }
    // Also shows or hides the control's loading state.
    void setLoadingAirplayContent(bool loading);
    bool shuffle() const { return shuffle_; }
    void setShuffle(bool shuffle) { shuffle_ = shuffle; }
    bool loadLocalImages() const { return loadLocalImages_; }
    void setLoadLocalImages(bool local) { loadLocalImages_ = local; }
    bool shouldPlay() const { return shouldPlay_; }
    void setShouldPlay(bool play) { shouldPlay_ = play; }
    GXAirplayImageStrategy imageStrategy() const { return imageStrategy_; }
    void setImageStrategy(GXAirplayImageStrategy strategy) { imageStrategy_ = strategy; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
    void setSpinner(std::shared_ptr<ui::ActivityIndicatorView> spinner) { spinner_ = std::move(spinner); }
    // The random source of the shuffle, seeded from the system's random bytes.
    std::mt19937& shuffleRandom() { return random_; }
    // About the current object: its cover's address (as the screen's addresses are kept), identifier and title
    // (none for a project or work without one, empty for a text or no object).
    [[nodiscard]] std::optional<std::string> coverImageURLPath() const;
    [[nodiscard]] std::string contentIdString() const;
    [[nodiscard]] std::optional<std::string> contentTitle() const;
    [[nodiscard]] bool isPlaying() const;
    const std::shared_ptr<ui::Window>& externalWindow() const { return externalWindow_; }
    const std::shared_ptr<AirplayExternalController>& externalController() const { return externalController_; }
    // The off-screen views that fetch the previous, current and next images ahead; none before a show.
    const std::shared_ptr<GXImageView>& prevPreloader() const { return prev_; }
    const std::shared_ptr<GXImageView>& currentPreloader() const { return current_; }
    const std::shared_ptr<GXImageView>& nextPreloader() const { return next_; }

private:
    AirplayManager();
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<AirplayManager>& sharedSlot();
    void stopShared();
    void setUp();
    void writeShared(const char* key, const ns::Value& value);
    void dropExternalWindow();
    [[nodiscard]] std::optional<std::string> storedImageAddress(std::size_t index) const;
    [[nodiscard]] std::optional<std::string> urlOrNone(std::size_t index) const;

    std::shared_ptr<AirplayManagerDataSource> dataSource_;
    std::shared_ptr<AirplayPlaybackControl> playbackControl_;
    std::shared_ptr<GXWatchPlaybackManager> watchManager_;
    std::shared_ptr<ns::UserDefaults> sharedDefaults_;
    std::vector<AirplayContent> content_;
    std::vector<AirplayIndexPath> indexPaths_;
    std::vector<AirplayIndexPath> indexPathsShuffled_;
    std::size_t currentIndex_ = 0;
    long page_ = 1;
    bool hitLastPage_ = false;
    bool slideshowStarted_ = false;
    bool slideshowEnded_ = false;
    bool loadingAirplayContent_ = false;
    bool shuffle_ = false;
    bool loadLocalImages_ = false;
    bool shouldPlay_ = true;
    GXAirplayImageStrategy imageStrategy_ = GXAirplayImageStrategy::ScaledPNG;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<GXImageView> prev_, current_, next_;
    std::shared_ptr<ns::Timer> timer_;
    std::shared_ptr<ui::Window> externalWindow_;
    std::shared_ptr<AirplayExternalController> externalController_;
    std::mt19937 random_;
    // Raised by each reset, so a page asked for before it is recognised when it comes.
    std::uint64_t contentGeneration_ = 0;
    ns::Connection connected_, disconnected_;
};
