#include "color/service/VoruzaColorDesignLibrary.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <algorithm>

namespace {

constexpr const char* kThemeNamespace = "colortheme";
constexpr const char* kSwatchNamespace = "color";
constexpr const char* kDataKey = "data";

std::shared_ptr<VoruzaLibraryManager> manager()
{
    return VoruzaLibraryManager::sharedInstance();
}

// A text that names exactly one folder inside its parent.
bool isOneFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<std::string> guidOf(const std::shared_ptr<VoruzaCloud>& cloud)
{
    return cloud ? cloud->GUID() : std::nullopt;
}

ns::DictionaryPtr colorValueObject(VoruzaColor& color)
{
    const auto& rgb = color.rgb();
    return ns::Dictionary::create(
        {{"mode", "RGB"}, {"value", ns::Dictionary::create({{"r", rgb->r()}, {"g", rgb->g()}, {"b", rgb->b()}})}});
}

std::shared_ptr<VoruzaColor> selectedColor(const VoruzaColorThemeModel& theme)
{
    const auto& colors = *theme.colors();
    if (colors.empty())
        return nullptr;
    const std::size_t index = theme.selectedIndex() < colors.size() ? theme.selectedIndex() : 0;
    return colors[index];
}

double number(const ns::DictionaryPtr& dictionary, const char* key)
{
    return dictionary ? dictionary->objectForKey(key).doubleValue() : 0.0;
}

} // namespace

namespace {

// A theme element read into a model with its label and ids; none without a theme representation.
VoruzaColorThemeModelPtr themeOfElement(VoruzaLibraryComposite& library,
                                        const std::shared_ptr<VoruzaLibraryElement>& element)
{
    auto representation = library.firstRepresentationOfType(VoruzaColorDesignLibrary::kThemeContentType, element);
    if (!representation)
        return nullptr;
    auto theme =
        VoruzaColorDesignLibrary::packageTheme(representation->valueForKey(kDataKey, std::string(kThemeNamespace)));
    theme->setLabel(element->name());
    theme->setElementId(element->elementId());
    theme->setLibraryId(library.libraryId());
    return theme;
}

// A colour element read into a swatch with its name, ids and times; none without a colour representation.
std::shared_ptr<VoruzaColorSwatch> swatchOfElement(VoruzaLibraryComposite& library,
                                                   const std::shared_ptr<VoruzaLibraryElement>& element)
{
    auto representation = library.firstRepresentationOfType(VoruzaColorDesignLibrary::kSwatchContentType, element);
    if (!representation)
        return nullptr;
    auto swatch =
        VoruzaColorDesignLibrary::packageSwatch(representation->valueForKey(kDataKey, std::string(kSwatchNamespace)));
    swatch->name = element->name();
    swatch->elementId = element->elementId();
    swatch->libraryId = library.libraryId();
    swatch->createdAt = element->created();
    swatch->modifiedAt = element->modified();
    return swatch;
}

} // namespace

std::shared_ptr<VoruzaColorDesignLibrary> VoruzaColorDesignLibrary::sharedInstance()
{
    static std::shared_ptr<VoruzaColorDesignLibrary> instance = create();
    return instance;
}

std::shared_ptr<VoruzaColorDesignLibrary> VoruzaColorDesignLibrary::create()
{
    auto bridge = std::make_shared<VoruzaColorDesignLibrary>();
    bridge->initialize();
    return bridge;
}

VoruzaColorDesignLibrary::~VoruzaColorDesignLibrary()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaColorDesignLibrary::initialize()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (auth->isAuthenticated()) {
        currentVoruzaId_ = trimmedVoruzaId();
        refreshAccessTokenwithSync(VoruzaColorLibrarySync::Skip);
        if (auth->hasValidAccessToken()) {
            setAccessToken(auth->accessToken());
        } else {
            std::weak_ptr<VoruzaColorDesignLibrary> weak = weak_from_this();
            auth->refreshAccess(
                [weak](const auto&) {
                    if (auto self = weak.lock())
                        self->onMain(
                            [self] { self->setAccessToken(VoruzaUXAuthManager::sharedManager()->accessToken()); });
                },
                [](const ns::ErrorPtr&) {}); // a failed refresh waits for the next notice or 401
        }
    }
    auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VoruzaColorDesignLibrary> weak = weak_from_this();
    auto on = [&](const char* name, void (*handler)(VoruzaColorDesignLibrary&)) {
        center.addObserver(this, name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto self = weak.lock())
                self->onMain([self, handler] { handler(*self); });
        });
    };
    on(VoruzaAuthManagerLoggedInNotification, [](VoruzaColorDesignLibrary& self) { self.authStatusChanged(); });
    on("UserLoggedIn", [](VoruzaColorDesignLibrary& self) { self.authStatusChanged(); });
    on(VoruzaAuthManagerLoggedOutNotification, [](VoruzaColorDesignLibrary& self) { self.logoutUser(); });
    on(VoruzaAuthManagerRefreshedTokenNotification,
       [](VoruzaColorDesignLibrary& self) { self.postRefresh(VoruzaColorLibrarySync::Skip); });
    on(VoruzaCloudManagerDefaultCloudUpdatedNotification,
       [](VoruzaColorDesignLibrary& self) { self.defaultCloudUpdated(); });
}

void VoruzaColorDesignLibrary::onMain(std::function<void()> block)
{
    if (ns::RunLoop::isMainThread())
        block();
    else
        ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

void VoruzaColorDesignLibrary::postNotification(const std::string& name, ns::DictionaryPtr info)
{
    // Queued even from main, so observers never run inside a list change or a library switch.
    ns::dispatch::async(ns::dispatch::mainQueue(), [name, info = std::move(info)] {
        ns::NotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
    });
}

std::shared_ptr<VoruzaLibraryDelegate> VoruzaColorDesignLibrary::self()
{
    return std::static_pointer_cast<VoruzaLibraryDelegate>(shared_from_this());
}

bool VoruzaColorDesignLibrary::signedIn() const
{
    return VoruzaUXAuthManager::sharedManager()->isAuthenticated();
}

bool VoruzaColorDesignLibrary::hasToken() const
{
    std::lock_guard lock(stateMutex_);
    return accessToken_.has_value();
}

std::shared_ptr<VoruzaCloud> VoruzaColorDesignLibrary::cloud() const
{
    if (cloud_)
        return cloud_;
    auto clouds = VoruzaCloudManager::sharedManager();
    return clouds ? clouds->defaultCloud() : nullptr;
}

void VoruzaColorDesignLibrary::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    auto previous = guidOf(cloud_);
    cloud_ = std::move(cloud);
    // No GUID on either side counts as a change.
    if ((!previous || previous != guidOf(cloud_)) && startedManager_)
        shutDownManagerAndRestart();
}

void VoruzaColorDesignLibrary::defaultCloudUpdated()
{
    auto host = guidOf(cloud_);
    if (startedManager_ && (!host || host != createdLibrarysCloudGUID_))
        shutDownManagerAndRestart();
}

void VoruzaColorDesignLibrary::shutDownManagerAndRestart()
{
    // The folder stays this component's: a sign-out still removes its files.
    manager()->shutdown();
    if (cloud())
        createLibraryManager();
}

void VoruzaColorDesignLibrary::setSyncEnabled(bool enabled)
{
    if (enabled == syncEnabled_)
        return;
    syncEnabled_ = enabled;
    manager()->setSyncEnabled(enabled);
}

std::string VoruzaColorDesignLibrary::appName()
{
    if (!appName_) {
        auto bundle = ns::Bundle::mainBundle();
        appName_ = bundle->infoValue("CFBundleDisplayName").stringOr() + "_" +
                   bundle->infoValue("CFBundleShortVersionString").stringOr();
    }
    return *appName_;
}

// The current library.

VoruzaColorDesignLibrary::LibraryPtr VoruzaColorDesignLibrary::currentLibrary() const
{
    std::lock_guard lock(stateMutex_);
    return currentLibrary_;
}

void VoruzaColorDesignLibrary::storeCurrentLibrary(const LibraryPtr& library)
{
    std::lock_guard lock(stateMutex_);
    currentLibrary_ = library;
}

void VoruzaColorDesignLibrary::setCurrentLibrary(const LibraryPtr& library)
{
    std::lock_guard lock(switchMutex_);
    auto current = currentLibrary();
    if (!library || (current && current->libraryId() == library->libraryId()))
        return;
    auto& model = VoruzaColorAppModel::sharedModel();
    model.tintaraThemesShown = false;
    model.setDefaultLibraryId(library->libraryId());
    postNotification("BulkShapeStarted");
    syncLibrary();
    storeCurrentLibrary(library);
    postNotification("BulkShapeFinished");
    getThemesAndSwatches();
}

void VoruzaColorDesignLibrary::updateCurrentLibrary()
{
    const auto remembered = currentLibrary();
    const auto libraries = getLibraries();
    const auto defaultId = VoruzaColorAppModel::sharedModel().defaultLibraryId();
    bool matched = false;
    for (const auto& library : libraries)
        if (defaultId && library->libraryId() == *defaultId) {
            storeCurrentLibrary(library);
            matched = true;
        }
    if (!matched) {
        auto current = currentLibrary();
        bool listed = current && std::any_of(libraries.begin(), libraries.end(), [&](const LibraryPtr& library) {
                          return library->libraryId() == current->libraryId();
                      });
        if (!listed) {
            storeCurrentLibrary(getLastModifiesLibrary());
            getThemesAndSwatches();
        }
    }
    if (currentLibrary() != remembered)
        postNotification(VoruzaColorDesignCurrentLibraryChangedNotification);
}

void VoruzaColorDesignLibrary::createInitialLibrary(const std::optional<std::string>& libraryId)
{
    if (libraryId)
        libraryIdFromClient_ = libraryId;
    if (isSyncing() || !signedIn() || !firstSyncDone_) {
        pendingInitialLibraryCreate_ = true;
        return;
    }
    pendingInitialLibraryCreate_ = false;
    const auto libraries = getLibraries();
    for (const auto& library : libraries)
        if (libraryIdFromClient_ && library->libraryId() == *libraryIdFromClient_)
            storeCurrentLibrary(library);
    if (!currentLibrary() && !libraries.empty())
        storeCurrentLibrary(getLastModifiesLibrary());
    if (currentLibrary()) {
        postNotification("InitialSyncDone");
        getThemesAndSwatches();
        return;
    }
    std::weak_ptr<VoruzaColorDesignLibrary> weak = weak_from_this();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        ns::ErrorPtr error;
        auto library =
            manager()->newLibraryWithName(VoruzaColorAppModel::localizedString("MENU_ITEM_MYLIBRARY"), &error);
        if (!library) {
            ns::logWarning("The first design library could not be made: " +
                           (error ? error->description() : std::string("no library")));
            return;
        }
        self->setCurrentLibrary(library);
    });
}

void VoruzaColorDesignLibrary::getThemesAndSwatches()
{
    auto library = currentLibrary();
    if (!library || !signedIn() || !hasToken())
        return;
    // Read here, listed on main.
    std::vector<VoruzaColorThemeModelPtr> themes;
    VoruzaLibraryElementFilter themeFilter;
    themeFilter.type = VoruzaDesignLibraryColorThemeElementType;
    themeFilter.contentTypes = std::vector<std::string>{kThemeContentType};
    const std::string author = VoruzaColorSyncManager::sharedManager().authorName();
    for (const auto& element : library->elementsWithFilter(&themeFilter, self())) {
        if (auto theme = themeOfElement(*library, element)) {
            theme->setSort_order(element->modified());
            theme->setAuthorName(author);
            themes.push_back(std::move(theme));
        }
    }
    std::vector<std::shared_ptr<VoruzaColorSwatch>> swatches;
    VoruzaLibraryElementFilter swatchFilter;
    swatchFilter.type = VoruzaDesignLibraryColorElementType;
    for (const auto& element : library->elementsWithFilter(&swatchFilter, self()))
        if (auto swatch = swatchOfElement(*library, element))
            swatches.push_back(std::move(swatch));
    auto strong = shared_from_this();
    onMain([strong, themes = std::move(themes), swatches = std::move(swatches)] {
        strong->themes_->removeAllObjects();
        strong->swatches_->clear();
        strong->postNotification("BulkShapeStarted");
        for (const auto& theme : themes)
            strong->addThemeToCurrentArray(theme);
        for (const auto& swatch : swatches)
            strong->addSwatchToCurrentArray(swatch);
    });
}

void VoruzaColorDesignLibrary::syncLibrary()
{
    refreshAccessTokenwithSync(VoruzaColorLibrarySync::Skip);
    updateCurrentLibrary();
    // Refused syncs reach the delegates as sync errors.
    (void)manager()->sync();
}

bool VoruzaColorDesignLibrary::isSyncing()
{
    return manager()->getSyncStatus().isSyncing();
}

// Libraries.

std::vector<VoruzaColorDesignLibrary::LibraryPtr> VoruzaColorDesignLibrary::getLibraries()
{
    return manager()->libraries();
}

VoruzaColorDesignLibrary::LibraryPtr VoruzaColorDesignLibrary::getOldestLibrary()
{
    LibraryPtr oldest;
    for (const auto& library : getLibraries())
        if (!oldest || library->created() < oldest->created())
            oldest = library;
    return oldest;
}

VoruzaColorDesignLibrary::LibraryPtr VoruzaColorDesignLibrary::getLastModifiesLibrary()
{
    LibraryPtr newest;
    for (const auto& library : getLibraries())
        if (!newest || library->modified() > newest->modified())
            newest = library;
    return newest;
}

VoruzaColorDesignLibrary::LibraryPtr VoruzaColorDesignLibrary::createLibraryWithName(const std::string& name)
{
    ns::ErrorPtr error;
    auto library = manager()->newLibraryWithName(name, &error);
    syncLibrary();
    return error ? nullptr : library;
}

bool VoruzaColorDesignLibrary::deleteLibraryWithError(const std::string& libraryId)
{
    ns::ErrorPtr error;
    const bool deleted = manager()->deleteLibraryWithId(libraryId, &error);
    if (!deleted)
        ns::logWarning("The design library " + libraryId +
                       " was not deleted: " + (error ? error->description() : std::string("no reason given")));
    auto current = currentLibrary();
    if (current && current->libraryId() == libraryId) {
        // The list moves on whatever the manager answered; a refused library stays listed.
        LibraryPtr next;
        for (const auto& library : getLibraries())
            if (library->libraryId() != libraryId && (!next || library->modified() > next->modified()))
                next = library;
        setCurrentLibrary(next);
    }
    syncLibrary();
    return deleted;
}

std::optional<std::string> VoruzaColorDesignLibrary::setNameForLibraryGuid(const std::string& libraryId,
                                                                           const std::string& newName)
{
    for (const auto& library : getLibraries())
        if (library->libraryId() == libraryId) {
            library->setName(newName);
            syncLibrary();
            return library->name();
        }
    return std::nullopt;
}

// Themes and swatches.

std::optional<std::string> VoruzaColorDesignLibrary::addAssetToCurrentLibrary(const VoruzaColorThemeModelPtr& theme,
                                                                              const std::string& andAssetType)
{
    auto library = currentLibrary();
    if (!library || !theme)
        return std::nullopt;
    if (andAssetType == kThemeAssetType)
        return addThemeToLibrary(theme, library);
    if (andAssetType == kSwatchAssetType)
        return addColorToLibrary(theme, library);
    return std::nullopt;
}

std::optional<std::string> VoruzaColorDesignLibrary::copyAssetToLibrary(const VoruzaColorThemeModelPtr& theme,
                                                                        const LibraryPtr& library)
{
    return theme ? addThemeToLibrary(theme->readOnlyCopy(), library) : std::nullopt;
}

namespace {

// Adds an element with one primary node representation holding `data`; the element, or null.
std::shared_ptr<VoruzaLibraryElement> addElementWithData(VoruzaLibraryComposite& library, const std::string& name,
                                                         const char* elementType, const char* contentType,
                                                         const char* valueNamespace, const ns::DictionaryPtr& data)
{
    ns::ErrorPtr error;
    auto added = library.addElement(VoruzaLibraryMutableElement::elementWithName(name, elementType), &error);
    if (!added || error) {
        ns::logWarning("A colour element could not be added: " + (error ? error->description() : std::string()));
        return nullptr;
    }
    auto representation = VoruzaLibraryMutableRepresentation::representationWithContentType(
        contentType, VoruzaLibraryRepresenationRelationshipTypePrimary);
    if (!data || !representation->setValue(data, kDataKey, std::string(valueNamespace), &error))
        return nullptr;
    library.beginChanges();
    if (!library.addRepresentation(representation, added, &error)) {
        ns::logWarning("A colour representation could not be added: " + (error ? error->description() : std::string()));
        if (!library.discardChanges())
            ns::logWarning("The library's pending changes could not be dropped");
        return nullptr;
    }
    if (!library.endChangesWithError(&error)) {
        ns::logWarning("A colour element could not be saved: " + (error ? error->description() : std::string()));
        return nullptr;
    }
    return library.elementWithId(added->elementId());
}

} // namespace

std::optional<std::string> VoruzaColorDesignLibrary::addThemeToLibrary(const VoruzaColorThemeModelPtr& theme,
                                                                       const LibraryPtr& library)
{
    if (!theme || !library)
        return std::nullopt;
    if (theme->label().empty())
        theme->setLabel(VoruzaColorAppModel::localizedString("THEMEWITHSPACE") +
                        std::to_string(countAssetsinLibrary(currentLibrary(), kThemeAssetType)));
    auto element = addElementWithData(*library, theme->label(), VoruzaDesignLibraryColorThemeElementType,
                                      kThemeContentType, kThemeNamespace, convertVoruzaColorThemeToDLFormat(*theme));
    if (!element)
        return std::nullopt;
    theme->setElementId(element->elementId());
    theme->setLibraryId(library->libraryId());
    auto current = currentLibrary();
    if (current && current->libraryId() == library->libraryId())
        addThemeToCurrentArray(theme);
    return element->elementId();
}

std::optional<std::string> VoruzaColorDesignLibrary::addColorToLibrary(const VoruzaColorThemeModelPtr& theme,
                                                                       const LibraryPtr& library)
{
    if (!theme || !library)
        return std::nullopt;
    auto color = selectedColor(*theme);
    if (!color)
        return std::nullopt;
    std::string name = theme->label();
    if (name.empty())
        name = VoruzaColorAppModel::localizedString("COLORWITHSPACE") +
               std::to_string(countAssetsinLibrary(currentLibrary(), kSwatchAssetType));
    auto element = addElementWithData(*library, name, VoruzaDesignLibraryColorElementType, kSwatchContentType,
                                      kSwatchNamespace, convertVoruzaColorSwatchToDLFormat(*theme));
    if (!element)
        return std::nullopt;
    auto swatch = VoruzaColorSwatch::create();
    swatch->colors->push_back(VoruzaColor::initWithHex(color->hex()));
    swatch->elementId = element->elementId();
    swatch->libraryId = library->libraryId();
    swatch->createdAt = element->created();
    swatch->modifiedAt = element->modified();
    auto current = currentLibrary();
    if (current && current->libraryId() == library->libraryId())
        addSwatchToCurrentArray(swatch);
    return element->elementId();
}

std::optional<std::string> VoruzaColorDesignLibrary::updateAssetToCurrentLibrary(const VoruzaColorThemeModelPtr& theme)
{
    auto library = currentLibrary();
    if (!library || !theme || !theme->elementId())
        return std::nullopt;
    auto element = library->elementWithId(*theme->elementId());
    auto representation = element ? library->firstRepresentationOfType(kThemeContentType, element) : nullptr;
    if (!representation)
        return std::nullopt;
    ns::ErrorPtr error;
    library->beginChanges();
    auto renamed = element->mutableCopy();
    renamed->setName(theme->label());
    (void)library->updateElement(renamed, &error); // a failure shows in the representation's update below
    auto changed = representation->mutableCopy();
    bool updated =
        changed &&
        changed->setValue(convertVoruzaColorThemeToDLFormat(*theme), kDataKey, std::string(kThemeNamespace), &error) &&
        library->updateRepresentation(changed, &error);
    if (!updated) {
        ns::logWarning("A colour theme could not be updated: " + (error ? error->description() : std::string()));
        if (!library->discardChanges())
            ns::logWarning("The library's pending changes could not be dropped");
        return std::nullopt;
    }
    if (!library->endChangesWithError(&error)) {
        ns::logWarning("A colour theme could not be saved: " + (error ? error->description() : std::string()));
        return std::nullopt;
    }
    if (auto saved = library->elementWithId(*theme->elementId()))
        theme->setSort_order(saved->modified());
    auto strong = shared_from_this();
    onMain([strong, theme] {
        strong->deleteThemeFromCurrentArray(theme);
        strong->addThemeToCurrentArray(theme);
    });
    return theme->elementId();
}

bool VoruzaColorDesignLibrary::deleteAssetFromCurrentLibrary(const std::string& elementId, const std::string&)
{
    auto library = currentLibrary();
    auto element = library ? library->elementWithId(elementId) : nullptr;
    if (!element)
        return false;
    ns::ErrorPtr error;
    (void)library->removeElement(element, &error); // the error slot is the outcome
    syncLibrary();
    return !error;
}

bool VoruzaColorDesignLibrary::renameAsset(const VoruzaColorThemeModelPtr& theme)
{
    auto library = currentLibrary();
    auto element = library && theme && theme->elementId() ? library->elementWithId(*theme->elementId()) : nullptr;
    if (!element || element->name() == theme->label())
        return false;
    auto renamed = element->mutableCopy();
    renamed->setName(theme->label());
    ns::ErrorPtr error;
    (void)library->updateElement(renamed, &error); // the error slot is the outcome
    return !error;
}

std::optional<std::string> VoruzaColorDesignLibrary::renameAsset(const VoruzaColorThemeModelPtr& theme,
                                                                 const std::string& withName)
{
    auto library = currentLibrary();
    auto element = library && theme && theme->elementId() ? library->elementWithId(*theme->elementId()) : nullptr;
    if (!element)
        return std::nullopt;
    auto renamed = element->mutableCopy();
    renamed->setName(withName);
    ns::ErrorPtr error;
    if (!library->updateElement(renamed, &error) || error)
        ns::logWarning("A colour element could not be renamed: " + (error ? error->description() : std::string()));
    syncLibrary();
    return withName;
}

unsigned long VoruzaColorDesignLibrary::countAssetsinLibrary(const LibraryPtr& library, const std::string& ofType)
{
    if (!signedIn() || !library)
        return 0;
    VoruzaLibraryElementFilter filter;
    if (ofType == kThemeAssetType) {
        filter.type = VoruzaDesignLibraryColorThemeElementType;
        filter.contentTypes = std::vector<std::string>{kThemeContentType};
    } else {
        filter.type = VoruzaDesignLibraryColorElementType;
    }
    return library->elementsWithFilter(&filter, self()).size();
}

unsigned long VoruzaColorDesignLibrary::countAssetsinCurrentLibrary()
{
    if (!signedIn())
        return 0;
    if (!currentLibrary() && hasToken()) {
        if (auto library = getLastModifiesLibrary()) {
            storeCurrentLibrary(library);
            VoruzaColorAppModel::sharedModel().setDefaultLibraryId(library->libraryId());
        }
    }
    return countAssetsinLibrary(currentLibrary(), kThemeAssetType);
}

// Conversions.

ns::DictionaryPtr VoruzaColorDesignLibrary::convertVoruzaColorThemeToDLFormat(const VoruzaColorThemeModel& theme)
{
    auto swatches = ns::Array::create();
    for (const auto& color : *theme.colors())
        if (color)
            swatches->addObject(ns::Array::create({colorValueObject(*color)}));
    return ns::Dictionary::create({{"swatches", swatches}, {"baseSwatchIndex", theme.baseColorIndex()}});
}

ns::DictionaryPtr VoruzaColorDesignLibrary::convertVoruzaColorSwatchToDLFormat(const VoruzaColorThemeModel& theme)
{
    auto color = selectedColor(theme);
    return color ? colorValueObject(*color) : nullptr;
}

VoruzaColorThemeModelPtr VoruzaColorDesignLibrary::packageTheme(const ns::Value& data)
{
    auto theme = VoruzaColorThemeModel::create();
    auto dictionary = data.dictionary();
    if (!dictionary)
        return theme;
    // Integer channels over 255, as every reader of these themes takes them.
    auto colors = VoruzaColorTheme::initWithDCXSwatches(dictionary->objectForKey("swatches"));
    for (const auto& color : colors->colors())
        theme->addColor(VoruzaColor::initWithColor(color));
    return theme;
}

std::shared_ptr<VoruzaColor> VoruzaColorDesignLibrary::colorFromValueObject(const ns::Value& value)
{
    auto color = VoruzaColor::create();
    auto object = value.dictionary();
    if (!object)
        return color;
    const std::string mode = object->objectForKey("mode").stringOr();
    const ns::Value& channels = object->objectForKey("value");
    auto values = channels.dictionary();
    if (mode == "RGB" && values)
        color->setR(number(values, "r"), number(values, "g"), number(values, "b"));
    else if (mode == "HSB" && values)
        color->setH(number(values, "h"), number(values, "s"), number(values, "b"));
    else if (mode == "CMYK" && values)
        color->setC(number(values, "c"), number(values, "m"), number(values, "y"), number(values, "k"));
    else if (mode == "Lab" && values)
        color->setL(number(values, "l"), number(values, "a"), number(values, "b"));
    else if (mode == "Gray" && channels.isNumber())
        color->setC(0, 0, 0, channels.doubleValue());
    return color;
}

std::shared_ptr<VoruzaColorSwatch> VoruzaColorDesignLibrary::packageSwatch(const ns::Value& data)
{
    auto swatch = VoruzaColorSwatch::create();
    swatch->colors->push_back(colorFromValueObject(data));
    return swatch;
}

void VoruzaColorDesignLibrary::addThemeToCurrentArray(const VoruzaColorThemeModelPtr& theme)
{
    if (!theme)
        return;
    auto strong = shared_from_this();
    onMain([strong, theme] {
        const auto& cached = strong->themes_->objects();
        for (const auto& other : cached)
            if (other->elementId() == theme->elementId())
                return;
        std::size_t index = 0;
        auto lower = std::find_if(cached.begin(), cached.end(), [&](const VoruzaColorThemeModelPtr& other) {
            return other->sort_order() < theme->sort_order();
        });
        if (lower != cached.end())
            index = std::size_t(lower - cached.begin());
        strong->themes_->insertObject(theme, index);
        strong->postNotification("elementAdded");
    });
}

void VoruzaColorDesignLibrary::addSwatchToCurrentArray(const std::shared_ptr<VoruzaColorSwatch>& swatch)
{
    if (!swatch)
        return;
    auto strong = shared_from_this();
    onMain([strong, swatch] {
        auto& cached = *strong->swatches_;
        for (const auto& other : cached)
            if (other == swatch || other->elementId == swatch->elementId)
                return;
        auto lower = std::find_if(cached.begin(), cached.end(), [&](const std::shared_ptr<VoruzaColorSwatch>& other) {
            return other->modifiedAt < swatch->modifiedAt;
        });
        cached.insert(lower == cached.end() ? cached.begin() : lower, swatch);
        strong->postNotification("elementAdded");
    });
}

bool VoruzaColorDesignLibrary::deleteThemeFromCurrentArray(const VoruzaColorThemeModelPtr& theme)
{
    if (!theme)
        return false;
    for (const auto& cached : themes_->objects())
        if (cached->elementId() == theme->elementId()) {
            themes_->removeObject(cached.get());
            return true;
        }
    return false;
}

// Sign-in and token.

std::optional<std::string> VoruzaColorDesignLibrary::accessToken() const
{
    std::lock_guard lock(stateMutex_);
    return accessToken_;
}

void VoruzaColorDesignLibrary::setAccessToken(const std::optional<std::string>& token)
{
    {
        std::lock_guard lock(stateMutex_);
        accessToken_ = token;
    }
    auto libraries = manager();
    if (token) {
        if (libraries->isStarted())
            registerLibraryManagerDelegate(VoruzaColorLibrarySync::Run);
        else
            createLibraryManager();
        if (pendingInitialLibraryCreate_)
            createInitialLibrary(std::nullopt);
        return;
    }
    libraries->deregisterDelegate(this);
    if (startedManager_) {
        libraries->shutdown();
        startedManager_ = false;
    }
}

void VoruzaColorDesignLibrary::authStatusChanged()
{
    if (signedIn()) {
        currentVoruzaId_ = trimmedVoruzaId();
        refreshAccessTokenwithSync(VoruzaColorLibrarySync::Skip);
        return;
    }
    if (startedManager_)
        cleanupDesignLibraryFolder();
    firstSyncDone_ = false;
    setAccessToken(std::nullopt);
    auto strong = shared_from_this();
    onMain([strong] {
        strong->themes_->removeAllObjects();
        strong->swatches_->clear();
    });
}

void VoruzaColorDesignLibrary::logoutUser()
{
    cloud_.reset();
    storeCurrentLibrary(nullptr);
    authStatusChanged();
}

void VoruzaColorDesignLibrary::refreshAccessTokenwithSync(VoruzaColorLibrarySync sync)
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!auth->isAuthenticated())
        return;
    if (auth->hasValidAccessToken()) {
        postRefresh(sync);
        return;
    }
    std::weak_ptr<VoruzaColorDesignLibrary> weak = weak_from_this();
    auth->refreshAccess(
        [weak, sync](const auto&) {
            if (auto self = weak.lock())
                self->onMain([self, sync] { self->postRefresh(sync); });
        },
        [](const ns::ErrorPtr&) {}); // a failed refresh waits for the next notice or 401
}

void VoruzaColorDesignLibrary::postRefresh(VoruzaColorLibrarySync sync)
{
    postNotification("TokenRefreshedFromDL");
    setAccessToken(VoruzaUXAuthManager::sharedManager()->accessToken());
    checkAndUnsuspendLibraryManager();
    if (sync == VoruzaColorLibrarySync::Run)
        syncLibrary();
}

void VoruzaColorDesignLibrary::checkAndUnsuspendLibraryManager()
{
    auto libraries = manager();
    if (libraries->isSyncSuspendedDueToAuthenticationError())
        libraries->unsuspendSyncDueToNewAuthenticationStatus();
}

void VoruzaColorDesignLibrary::createLibraryManager()
{
    auto effective = cloud();
    createdLibrarysCloudGUID_ = guidOf(effective);
    registerLibraryManagerDelegate(VoruzaColorLibrarySync::Skip);
    auto libraries = manager();
    if (libraries->isStarted())
        return;
    startedManager_ = true;
    libraries->setSyncAllowedByNetworkStatusMask(6);
    ns::ErrorPtr error;
    // Without a folder the start fails as for any folder that cannot be made.
    if (!libraries->startWithFolder(designLibraryFileDirectory().value_or(std::string()), effective, &error))
        ns::logWarning("The design library manager did not start: " + (error ? error->description() : std::string()));
    libraries->setSyncEnabled(true);
}

void VoruzaColorDesignLibrary::registerLibraryManagerDelegate(VoruzaColorLibrarySync sync)
{
    VoruzaLibraryDelegateStartupOptions options;
    options.setAutoDownloadPolicy(0);
    options.setElementTypesFilter(
        std::vector<std::string>{VoruzaDesignLibraryColorThemeElementType, VoruzaDesignLibraryColorElementType});
    auto libraries = manager();
    libraries->registerDelegate(std::weak_ptr<VoruzaLibraryDelegate>(self()), options);
    if (sync == VoruzaColorLibrarySync::Run && !isSyncing()) {
        updateCurrentLibrary();
        (void)libraries->sync(); // a refused sync reaches the delegates
    }
}

std::optional<std::string> VoruzaColorDesignLibrary::designLibraryFileDirectory()
{
    // The account id and the GUID come from outside: each must stay one folder name.
    if (!currentVoruzaId_ || !isOneFolderName(*currentVoruzaId_))
        return std::nullopt;
    auto files = ns::FileManager::defaultManager();
    std::string folder = files->libraryDirectory();
    if (folder.empty())
        return std::nullopt;
    folder += "/" + ns::Bundle::mainBundle()->bundleIdentifier() + "/" + *currentVoruzaId_ + "/Design Libraries";
    if (auto guid = guidOf(cloud_)) {
        if (!isOneFolderName(*guid))
            return std::nullopt;
        folder += "/" + *guid;
    }
    // Backups are no concern on the desktop, so nothing marks the folder.
    ns::ErrorPtr error;
    if (!files->createDirectoryAtPath(folder, true, &error)) {
        ns::logWarning("The design library folder could not be made: " + (error ? error->description() : folder));
        return std::nullopt;
    }
    return folder + "/";
}

void VoruzaColorDesignLibrary::cleanupDesignLibraryFolder()
{
    auto folder = designLibraryFileDirectory();
    if (!folder)
        return;
    ns::ErrorPtr error;
    VoruzaLibraryManager::removeLocalLibraryFilesInRootFolder(*folder, &error);
    if (error)
        ns::logWarning("The local design libraries were not all removed: " + error->description());
}

std::optional<std::string> VoruzaColorDesignLibrary::trimmedVoruzaId() const
{
    auto id = VoruzaUXAuthManager::sharedManager()->voruzaID();
    if (!id)
        return std::nullopt;
    return id->substr(0, id->find('@'));
}

// The manager's messages: each goes to main, where the bridge's state lives.

void VoruzaColorDesignLibrary::insertElement(const LibraryPtr& library, const std::string& elementId)
{
    auto element = library->elementWithId(elementId);
    if (!element)
        return;
    if (element->type() == VoruzaDesignLibraryColorElementType) {
        auto swatch = swatchOfElement(*library, element);
        if (!swatch)
            return;
        addSwatchToCurrentArray(swatch);
    } else {
        auto theme = themeOfElement(*library, element);
        if (!theme)
            return;
        addThemeToCurrentArray(theme);
    }
    postNotification("elementAdded");
}

namespace {

bool isCurrent(const VoruzaColorDesignLibrary& bridge, const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    auto current = bridge.currentLibrary();
    return library && current && current->libraryId() == library->libraryId();
}

ns::DictionaryPtr libraryChange(const std::string& key, const std::string& libraryId, long changeType)
{
    // Notice values are property-list values, so a library travels as its id.
    return ns::Dictionary::create({{key, libraryId}, {"changeType", changeType}});
}

} // namespace

void VoruzaColorDesignLibrary::libraryElementWasAdded(const LibraryPtr& library, const std::string& elementId)
{
    auto strong = shared_from_this();
    onMain([strong, library, elementId] {
        if (isCurrent(*strong, library))
            strong->insertElement(library, elementId);
    });
}

void VoruzaColorDesignLibrary::libraryElementWasUpdated(const LibraryPtr& library, const std::string&)
{
    auto strong = shared_from_this();
    onMain([strong, library] {
        if (isCurrent(*strong, library))
            strong->postNotification("elementUpdated");
    });
}

void VoruzaColorDesignLibrary::libraryElementWasRemoved(const LibraryPtr& library, const std::string& elementId)
{
    auto strong = shared_from_this();
    onMain([strong, library, elementId] {
        if (!isCurrent(*strong, library))
            return;
        // Each removal is told twice, as observers of both of the Part's posts expect.
        auto removed = [&] {
            strong->postNotification("elementRemoved");
            strong->postNotification("elementRemoved");
        };
        auto& themes = *strong->themes_;
        for (std::size_t i = themes.count(); i-- > 0;)
            if (themes.objects()[i]->elementId() == elementId) {
                themes.removeObject(themes.objects()[i].get());
                removed();
            }
        auto& swatches = *strong->swatches_;
        for (std::size_t i = swatches.size(); i-- > 0;)
            if (swatches[i]->elementId == elementId) {
                swatches.erase(swatches.begin() + long(i));
                removed();
            }
    });
}

void VoruzaColorDesignLibrary::libraryWasAdded(const LibraryPtr& library)
{
    if (library)
        postNotification(VoruzaColorDesignLibraryChangedNotification,
                         libraryChange("library", library->libraryId(), 1));
}

void VoruzaColorDesignLibrary::libraryWasUpdated(const LibraryPtr& library)
{
    if (library)
        postNotification(VoruzaColorDesignLibraryChangedNotification,
                         libraryChange("library", library->libraryId(), 0));
}

void VoruzaColorDesignLibrary::libraryWasDeleted(const std::string& libraryId)
{
    auto strong = shared_from_this();
    onMain([strong, libraryId] {
        if (strong->getLibraries().empty()) {
            strong->pendingInitialLibraryCreate_ = true;
            strong->createInitialLibrary(std::nullopt);
        }
        auto current = strong->currentLibrary();
        if (!current || current->libraryId() == libraryId)
            strong->setCurrentLibrary(manager()->getDefaultLibrary());
        strong->postNotification(VoruzaColorDesignLibraryChangedNotification, libraryChange("libraryId", libraryId, 2));
    });
}

bool VoruzaColorDesignLibrary::libraryPreDelete(const std::string& libraryId)
{
    for (const auto& library : getLibraries())
        if (library->libraryId() == libraryId)
            return !library->hasUnsyncedChanges();
    return true;
}

void VoruzaColorDesignLibrary::library(const LibraryPtr& library, const ns::ErrorPtr& onSyncError)
{
    auto info = ns::Dictionary::create();
    if (library)
        if (auto name = library->name())
            info->setObject(*name, "library");
    if (onSyncError)
        info->setObject(onSyncError, "issue");
    postNotification("LibrarySyncIssue", info);
}

void VoruzaColorDesignLibrary::syncStarted()
{
    postNotification("LibrarySyncBegan");
}

void VoruzaColorDesignLibrary::syncFinished()
{
    auto strong = shared_from_this();
    onMain([strong] {
        strong->updateCurrentLibrary();
        strong->firstSyncDone_ = true;
        strong->postNotification("LibrarySyncComplete");
        if (strong->pendingInitialLibraryCreate_)
            strong->createInitialLibrary(std::nullopt);
    });
}

bool VoruzaColorDesignLibrary::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService&)
{
    auto strong = shared_from_this();
    onMain([strong] { strong->refreshAccessTokenwithSync(VoruzaColorLibrarySync::Run); });
    return true;
}

bool VoruzaColorDesignLibrary::HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary)
{
    return !VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(subjectSummary);
}
