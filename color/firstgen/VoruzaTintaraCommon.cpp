/*
 * Keeps theme lists on disk as keyed archives and holds the shared helpers for combining,
 * comparing and ordering them, along with bundle image and view lookups. Saving and loading both
 * get their file from pathOfList(), so a name it refuses is neither written nor read. Combining,
 * removing duplicates and comparing all rest on isSameTheme(), and changing that test changes all
 * three. Removing duplicates edits the caller's list, while combining and ordering build a new
 * list around the same theme objects.
 */
#include "color/firstgen/VoruzaTintaraCommon.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>

// ---- Saved lists ----

namespace {

// The caller's text becomes one folder or file name, never a step out of the store.
bool isOneName(const std::string& name)
{
    // Only the whole names "." and ".." are refused, so "a..b" passes while "a/b" does not. NUL is
    // checked because a std::string can hold one, whereas a C path would end there and name
    // another file.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

// Both names are checked because each becomes one path component: user "u1" with the default list
// gives {documents}/tintara/u1/tintara.plist. The disk is not touched.
std::optional<std::string> VoruzaTintaraLearnedThemes::pathOfList(const std::string& userId,
                                                                  const std::string& listName)
{
    if (!isOneName(userId) || !isOneName(listName))
        return std::nullopt;
    return ns::FileManager::defaultManager()->documentsDirectory() + "/tintara/" + userId + "/" + listName + ".plist";
}

void VoruzaTintaraLearnedThemes::setPersistentThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes,
                                                     const std::string& userId, const std::string& listName)
{
    auto path = pathOfList(userId, listName);
    if (!path) {
        ns::logError("tintara: a theme list's user id or name is no single file name; nothing saved");
        return;
    }
    auto files = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    // An existing file proves its folder exists, so the folder is made only when the file is
    // missing. Cutting at the last "/" leaves the user's folder. A failure here is only logged and
    // the save is still tried.
    if (!files->fileExistsAtPath(*path) &&
        !files->createDirectoryAtPath(path->substr(0, path->rfind('/')), true, &error))
        ns::logError("tintara: no folder for " + *path + ": " + (error ? error->localizedDescription() : ""));
    // A null list stops before the archiver, so an earlier file stays as it was.
    if (!themes || !ns::KeyedArchiver::archiveRootObject(themes, *path, &error))
        ns::logError("tintara: the theme list was not saved to " + *path + ": " +
                     (error ? error->localizedDescription() : "no list"));
}

std::shared_ptr<VoruzaTintaraThemes> VoruzaTintaraLearnedThemes::getPersistentThemes(const std::string& userId,
                                                                                     const std::string& listName)
{
    // Registered on each load, before decoding, so callers need no set-up of their own.
    VoruzaTintaraThemes::registerArchiveClasses();
    // A refused name, an unreadable file, a root of another type and a list with a zero count all
    // fall through to the new empty list, so the caller cannot tell them apart.
    if (auto path = pathOfList(userId, listName))
        if (auto root = ns::KeyedUnarchiver::unarchiveObjectWithFile(*path))
            if (auto list = root->objectAs<VoruzaTintaraThemes>(); list && list->totalCount() > 0)
                // The decoded list is this call's alone.
                return std::const_pointer_cast<VoruzaTintaraThemes>(list);
    return VoruzaTintaraThemes::create();
}

// ---- List operations ----

bool VoruzaTintaraCommon::isSameTheme(const VoruzaTintaraTheme& a, const VoruzaTintaraTheme& b)
{
    // Nothing else is compared, so a theme changed elsewhere but with the same name and id still
    // counts as the same one.
    return a.name == b.name && a.themeId == b.themeId;
}

std::shared_ptr<VoruzaTintaraThemes>
VoruzaTintaraCommon::getCombinedVoruzaTintaraThemes(const VoruzaTintaraThemes& oldThemes,
                                                    const VoruzaTintaraThemes& newThemes)
{
    auto fresh = newThemes.tintarathemesMutable();
    std::vector<VoruzaTintaraThemePtr> combined(fresh->begin(), fresh->end());
    // Old themes are checked against the new ones only, so repeats within either list survive: old
    // A, B, B with new C, A gives C, A, B, B, where A is the new object. Entries must not be null,
    // since the comparison dereferences them.
    for (const auto& old : *oldThemes.tintarathemesMutable()) {
        const bool replaced = std::any_of(fresh->begin(), fresh->end(), [&](const VoruzaTintaraThemePtr& theme) {
            return isSameTheme(*theme, *old);
        });
        if (!replaced)
            combined.push_back(old);
    }
    auto list = VoruzaTintaraThemes::create();
    list->setTintarathemesMutable(std::move(combined));
    return list;
}

const std::shared_ptr<VoruzaTintaraThemes>&
VoruzaTintaraCommon::removeAllDuplicatesInVoruzaTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    // The result is a reference to the caller's own pointer, null included, so it must not outlive
    // the argument.
    if (!themes)
        return themes;
    // Collected aside and set after the loop, so the list is not changed while it is being walked.
    std::vector<VoruzaTintaraThemePtr> kept;
    for (const auto& theme : *themes->tintarathemesMutable()) {
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const VoruzaTintaraThemePtr& k) { return isSameTheme(*k, *theme); });
        if (!seen)
            kept.push_back(theme);
    }
    themes->setTintarathemesMutable(std::move(kept));
    return themes;
}

bool VoruzaTintaraCommon::areTheseThemes(const VoruzaTintaraThemes& shown, const VoruzaTintaraThemes& fetched)
{
    auto a = shown.tintarathemesMutable();
    auto b = fetched.tintarathemesMutable();
    if (a->size() != b->size())
        return false;
    // Each theme of either list matches exactly one of the other.
    auto eachOnceIn = [](const std::vector<VoruzaTintaraThemePtr>& from, const std::vector<VoruzaTintaraThemePtr>& in) {
        return std::all_of(from.begin(), from.end(), [&](const VoruzaTintaraThemePtr& theme) {
            return std::count_if(in.begin(), in.end(),
                                 [&](const VoruzaTintaraThemePtr& other) { return isSameTheme(*theme, *other); }) == 1;
        });
    };
    // One direction is not enough: for A, A against A, B, each A is found once in the second list,
    // and only the way back sees A twice. Lists that share the same repeat therefore differ, while
    // two empty lists match.
    return eachOnceIn(*a, *b) && eachOnceIn(*b, *a);
}

std::shared_ptr<VoruzaTintaraThemes>
VoruzaTintaraCommon::sortDictionaryOfTintaraThemesInOrder(const std::map<std::int64_t, VoruzaTintaraThemePtr>& picks)
{
    std::vector<VoruzaTintaraThemePtr> ordered;
    // A std::map walks its keys in ascending order, so picks at rows 7 and 2 come out as row 2,
    // then row 7.
    for (const auto& [row, theme] : picks)
        ordered.push_back(theme);
    auto list = VoruzaTintaraThemes::create();
    list->setTintarathemesMutable(std::move(ordered));
    return list;
}

cg::Image VoruzaTintaraCommon::getImageFromTintaraResource(const std::string& name)
{
    return fetchImageFromBundle(VoruzaTintara::getFrameworkBundle(), name);
}

cg::Image VoruzaTintaraCommon::fetchImageFromBundle(const std::shared_ptr<ns::Bundle>& bundle, const std::string& name)
{
    if (!bundle)
        return {};
    auto screen = ui::Screen::mainScreen();
    const bool doubled = screen && screen->scale() == 2;
    // The name comes without its extension. There is no fallback between the two files: at scale 2
    // a missing "@2x" file gives a null image even if the plain one exists, and scale 3 uses the
    // plain file.
    auto path = bundle->pathForResource(doubled ? name + "@2x" : name, "png");
    return path ? ui::imageWithContentsOfFile(*path) : cg::Image();
}

std::shared_ptr<ui::View> VoruzaTintaraCommon::findViewIn(const std::shared_ptr<ui::View>& view,
                                                          const std::string& className)
{
    if (!view)
        return nullptr;
    // The match is on the exact class name, so a view of a derived class with its own name is
    // passed over.
    if (view->className() == className)
        return view;
    // One subview's whole tree is searched before the next sibling, so a deep match in the first
    // beats a shallow one in the second.
    for (const auto& subview : view->subviews())
        if (auto found = findViewIn(subview, className))
            return found;
    return nullptr;
}
