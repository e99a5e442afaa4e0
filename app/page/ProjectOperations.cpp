/*
 * Creates, saves and renames projects for the commands, reporting a failed save as an error
 * pointer, with null meaning success. Creation saves the pages before it touches the focus or the
 * project list, so a failed save leaves both as they were. Renaming checks the name, waits for
 * queued work, then saves with synchronisation.
 */
#include "app/page/ProjectOperations.h"

#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/text/StringEncoding.h"

namespace {

ns::ErrorPtr noProjectError()
{
    return ns::Error::create("NSCocoaErrorDomain", 512);
}

} // namespace

ns::ErrorPtr ProjectOperations::saveProject(const std::shared_ptr<TWKProjectAsset>& project, bool syncNow)
{
    if (!project)
        return noProjectError();
    if (auto metadata = project->metadata()) {
        const std::string key = Model::currentProjectVersionKey();
        const ns::Value& version = metadata->objectForKey(key);
        // A missing or non-numeric version counts as too old. A lower number is raised to this
        // minimum and a higher one stays, so saving doesn't downgrade a newer project.
        if (!version.isNumber() || version.integerValue() < Model::projectVersionNoBrush())
            metadata->setObject(Model::projectVersionNoBrush(), key);
    }
    return project->saveAndSyncNow(syncNow);
}

ns::ErrorPtr ProjectOperations::createProjectWithName(const std::string& name, bool asFocusedProject)
{
    auto model = Model::instance();
    auto context = model ? TWKAssetContextBehind(model->assetContext()) : nullptr;
    ns::ErrorPtr error;
    auto project = TWKProjectAsset::createProjectWithName(name, context, ns::Date::now(), &error);
    if (!project)
        return error ? error : noProjectError();
    for (long i = 0; i < AppDataConstants::numberOfDocuments(); ++i) {
        if (auto page = project->addDocument())
            page->setName(AppDataConstants::documentPrefix());
    }
    if ((error = saveProject(project, true)))
        return error;

    auto collection = context->rootCollection();
    auto previous = model->project();
    auto focused = TWKProjectAssetBehind(previous);
    // Worked out before the focus moves to the new project. With A, B, C and B focused, the index
    // is 1 and the result A, new, B, C; with no focused project in the list it is the count, 3,
    // which appends.
    std::int64_t index = collection ? collection->assetCount() : 0;
    if (focused && collection) {
        std::int64_t at = collection->indexOfAsset(focused);
        if (at != TWKCollectionAsset::kNotFound)
            index = at;
    }
    if (asFocusedProject)
        model->setProject(TWKProjectAssetHandle(project));
    error = collection ? collection->addAsset(project, index) : noProjectError();
    if (error && asFocusedProject)
        model->setProject(previous);
    // Asking the store to synchronise comes with the synchronisation itself.
    return error;
}

bool ProjectOperations::renameProject(const std::shared_ptr<TWKProjectAsset>& project, const std::string& newName,
                                      ns::ErrorPtr* error)
{
    if (!project)
        return false;
    if (project->name() == newName)
        return true;
    if (!isValidName(newName))
        return false;
    TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
    project->setName(newName);
    ns::ErrorPtr failure = saveProject(project, true);
    // Written on success too, as null; the early returns above leave the caller's value alone.
    if (error)
        *error = failure;
    return !failure;
}

bool ProjectOperations::isValidName(const std::string& name)
{
    auto units = ns::encodeString(name, ns::StringEncoding::UTF16LittleEndian);
    if (!units)
        return false;
    const std::uint8_t* bytes = units->bytes();
    for (std::size_t i = 0; i + 1 < units->length(); i += 2) {
        // Joins low byte and high byte: 2F 00 gives 0x002F, a slash, and is refused, while 00 2F
        // gives 0x2F00 and passes. Surrogate halves lie at 0xD800 and above, so they match no
        // forbidden character.
        const char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (unit < 32 || unit == 127)
            return false;
        switch (unit) {
        case u'"':
        case u'*':
        case u'/':
        case u':':
        case u'<':
        case u'>':
        case u'?':
        case u'\\':
            return false;
        default:
            break;
        }
    }
    return true;
}
