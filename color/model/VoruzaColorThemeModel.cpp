#include "color/model/VoruzaColorThemeModel.h"

#include "color/model/VoruzaColorAppModel.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/UUID.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

// Guards the generator and the store operations, which the store library installs from its own thread.
std::mutex& hooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<int()>& randomGenerator()
{
    static std::function<int()> generator = [] { return std::rand(); };
    return generator;
}

VoruzaColorThemeModel::StoreOperations& storeOperations()
{
    static VoruzaColorThemeModel::StoreOperations operations;
    return operations;
}

// On the main thread: at once when already there, else waiting for it.
void onMain(std::function<void()> block)
{
    ns::dispatch::sync(ns::dispatch::mainQueue(), std::move(block));
}

void postUpdated()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaColorThemeCollection::kUpdatedNotification);
}

} // namespace

// Ordered set

bool VoruzaColorThemeOrderedSet::containsObject(const VoruzaColorThemeModel* theme) const
{
    return std::any_of(objects_.begin(), objects_.end(), [&](const auto& held) { return held.get() == theme; });
}

void VoruzaColorThemeOrderedSet::insertObject(VoruzaColorThemeModelPtr theme, std::size_t index)
{
    if (!theme || containsObject(theme.get())) {
        return;
    }
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(std::min(index, objects_.size())), std::move(theme));
}

void VoruzaColorThemeOrderedSet::removeObject(const VoruzaColorThemeModel* theme)
{
    std::erase_if(objects_, [&](const auto& held) { return held.get() == theme; });
}

// Theme model

std::optional<std::string> VoruzaColorThemeModel::guidString()
{
    return ns::UUID::create().UUIDString();
}

VoruzaColorThemeModelPtr VoruzaColorThemeModel::copy() const
{
    return copyAs(CopyKind::Copy);
}

VoruzaColorThemeModelPtr VoruzaColorThemeModel::mutableCopy() const
{
    return copyAs(CopyKind::Mutable);
}

VoruzaColorThemeModelPtr VoruzaColorThemeModel::readOnlyCopy() const
{
    return copyAs(CopyKind::ReadOnly);
}

VoruzaColorThemeModelPtr VoruzaColorThemeModel::copyAs(CopyKind kind) const
{
    auto copy = create();
    // Colours travel as their 0xRRGGBB value, so the copy shares no colour object.
    for (const auto& color : *colors_) {
        copy->colors_->push_back(VoruzaColor::initWithHex(color->hex()));
    }
    copy->isPublic_ = isPublic_;
    copy->themeID_ = themeID_;
    copy->harmonyRule_ = harmonyRule_;
    copy->baseColorIndex_ = baseColorIndex_;
    copy->selectedIndex_ = selectedIndex_;
    copy->label_ = label_;
    copy->themeImageURL_ = themeImageURL_;
    if (kind == CopyKind::Copy) {
        copy->currentSaveState_ = currentSaveState_;
        copy->expectedSaveState_ = expectedSaveState_;
    }
    if (kind != CopyKind::ReadOnly) {
        copy->sortOrder_ = sortOrder_;
        copy->authorName_ = authorName_;
        copy->guid_ = guid_;
        copy->elementId_ = elementId_;
        copy->libraryId_ = libraryId_;
    }
    return copy;
}

void VoruzaColorThemeModel::setRandomGenerator(std::function<int()> generator)
{
    std::lock_guard lock(hooksMutex());
    randomGenerator() = generator ? std::move(generator) : [] { return std::rand(); };
}

void VoruzaColorThemeModel::generateRandomColors()
{
    std::function<int()> generator;
    {
        std::lock_guard lock(hooksMutex());
        generator = randomGenerator();
    }
    (void)getColor(4, CreateIfAbsent::Yes);
    for (std::size_t i = 0; i < 5; ++i) {
        (*colors_)[i]->set_hex(static_cast<unsigned long>(generator()) & 0xFFFFFF);
    }
}

std::shared_ptr<VoruzaColor> VoruzaColorThemeModel::getColor(std::size_t index, CreateIfAbsent create)
{
    if (index >= colors_->size()) {
        if (create == CreateIfAbsent::No) {
            return nullptr;
        }
        while (colors_->size() <= index) {
            colors_->push_back(VoruzaColor::initWithHex(0));
        }
    }
    return (*colors_)[index];
}

bool VoruzaColorThemeModel::limitColors(std::size_t count)
{
    if (colors_->size() <= count) {
        return false;
    }
    colors_->resize(count);
    return true;
}

void VoruzaColorThemeModel::setStoreOperations(StoreOperations operations)
{
    std::lock_guard lock(hooksMutex());
    storeOperations() = std::move(operations);
}

void VoruzaColorThemeModel::getExploreThemesFromLocalStorage(std::function<void(VoruzaColorThemeSetPtr)> completion)
{
    decltype(StoreOperations::getExploreThemes) read;
    {
        std::lock_guard lock(hooksMutex());
        read = storeOperations().getExploreThemes;
    }
    if (!read) {
        completion(VoruzaColorThemeOrderedSet::create());
        return;
    }
    read(std::move(completion));
}

void VoruzaColorThemeModel::saveToDiskExploreThemes()
{
    decltype(StoreOperations::saveToDiskExploreThemes) save;
    {
        std::lock_guard lock(hooksMutex());
        save = storeOperations().saveToDiskExploreThemes;
    }
    if (save) {
        save(std::static_pointer_cast<VoruzaColorThemeModel>(shared_from_this()));
    }
}

// Collection

VoruzaColorThemeModelPtr VoruzaColorThemeCollection::themeWithGUID(const std::string& guid) const
{
    for (const auto& theme : collection_->objects()) {
        if (theme->guid() == guid) {
            return theme;
        }
    }
    return nullptr;
}

VoruzaColorThemeModelPtr VoruzaColorThemeCollection::themeWithThemeID(std::int64_t themeID) const
{
    for (const auto& theme : collection_->objects()) {
        if (theme->themeID() == themeID) {
            return theme;
        }
    }
    return nullptr;
}

void VoruzaColorThemeCollection::addTheme(const VoruzaColorThemeModelPtr& theme)
{
    if (!theme) {
        return;
    }
    onMain([&] {
        // Worked out here, on the main thread, so a worker's add sees the set as it is when it lands.
        const auto& members = collection_->objects();
        std::size_t position = members.size();
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i]->sort_order() < theme->sort_order()) {
                position = i;
                break;
            }
        }
        collection_->insertObject(theme, position);
        postUpdated();
    });
}

void VoruzaColorThemeCollection::deleteTheme(const VoruzaColorThemeModelPtr& theme)
{
    onMain([&] {
        collection_->removeObject(theme.get());
        postUpdated();
    });
}

void VoruzaColorThemeCollection::updateCollectionThemeWithTheme(const VoruzaColorThemeModelPtr& theme)
{
    if (!theme) {
        return;
    }
    auto stored = theme->guid() ? themeWithGUID(*theme->guid()) : nullptr;
    if (!stored) {
        addTheme(theme);
        return;
    }
    if (stored == theme) {
        deleteTheme(theme);
        addTheme(theme);
        return;
    }
    stored->setLabel(theme->label());
    stored->setAuthorName(theme->authorName());
    stored->setThemeID(theme->themeID());
    stored->setIsPublic(theme->isPublic());
    stored->setCurrentSaveState(theme->currentSaveState());
    stored->setExpectedSaveState(theme->expectedSaveState());
    stored->setSort_order(theme->sort_order());
    stored->setBaseColorIndex(theme->baseColorIndex());
    stored->setSelectedIndex(theme->selectedIndex());
    stored->setHarmonyRule(theme->harmonyRule());
    // The member keeps its own colour objects; one it lacks is made.
    for (std::size_t i = 0; i < theme->colors()->size(); ++i) {
        stored->getColor(i, VoruzaColorThemeModel::CreateIfAbsent::Yes)->set_hex((*theme->colors())[i]->hex());
    }
    deleteTheme(stored);
    addTheme(stored);
}

// Swatch

std::shared_ptr<VoruzaColorSwatch> VoruzaColorSwatch::create()
{
    auto swatch = std::make_shared<VoruzaColorSwatch>();
    swatch->name = VoruzaColorAppModel::localizedString("COLOR");
    return swatch;
}
