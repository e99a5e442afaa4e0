#include "platform/ui/system/DesktopApplications.h"

#include <cerrno>
#include <cstring>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ui::desktopapps {

namespace {

ns::ErrorPtr launchError(const std::string& what, const GError* error)
{
    auto info = ns::Dictionary::create(
        {{ns::kLocalizedDescriptionKey, what + (error ? std::string(": ") + error->message : std::string())}});
    return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadUnknownError, info);
}

} // namespace

std::string contentTypeOf(const std::string& fileName, const std::vector<std::uint8_t>& head)
{
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(fileName.c_str(), head.empty() ? nullptr : head.data(), head.size(), &uncertain);
    gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
    std::string out = mime ? mime : "application/octet-stream";
    g_free(mime);
    g_free(type);
    return out;
}

std::vector<Application> applicationsForType(const std::string& mimeType)
{
    std::vector<Application> out;
    auto add = [&out](GAppInfo* info) {
        const char* id = g_app_info_get_id(info);
        if (!id || !g_app_info_should_show(info))
            return;
        for (const Application& taken : out)
            if (taken.id == id)
                return;
        const char* name = g_app_info_get_display_name(info);
        out.push_back({id, name ? name : id});
    };
    gchar* type = g_content_type_from_mime_type(mimeType.c_str());
    if (!type)
        return out;
    GList* listed = g_app_info_get_all_for_type(type);
    g_free(type);
    for (GList* at = listed; at; at = at->next)
        add(G_APP_INFO(at->data));
    g_list_free_full(listed, g_object_unref);
    // The type index comes from a cache the desktop's tools write; an application installed without them is
    // found by the types its own entry names.
    GList* all = g_app_info_get_all();
    for (GList* at = all; at; at = at->next) {
        auto* info = G_APP_INFO(at->data);
        const char* const* types = g_app_info_get_supported_types(info);
        for (; types && *types; ++types)
            if (mimeType == *types) {
                add(info);
                break;
            }
    }
    g_list_free_full(all, g_object_unref);
    return out;
}

bool launch(const std::string& applicationId, const std::string& path, ns::ErrorPtr* error)
{
    GDesktopAppInfo* info = g_desktop_app_info_new(applicationId.c_str());
    if (!info) {
        if (error)
            *error = launchError("The application " + applicationId + " is no longer on this desktop", nullptr);
        return false;
    }
    GFile* file = g_file_new_for_path(path.c_str());
    GList files{file, nullptr, nullptr};
    GError* failure = nullptr;
    const bool started = g_app_info_launch(G_APP_INFO(info), &files, nullptr, &failure);
    if (!started && error)
        *error = launchError("The application could not be started", failure);
    if (failure)
        g_error_free(failure);
    g_object_unref(file);
    g_object_unref(info);
    return started;
}

std::string findOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (!path || program.empty() || program.find('/') != std::string::npos)
        return {};
    std::string folders = path;
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            continue; // an empty entry means the working folder, which is no place to take a program from
        const std::string candidate = folder + "/" + program;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool spawnDetached(const std::string& program, const std::vector<std::string>& arguments, ns::ErrorPtr* error)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Its own process group, so a Ctrl-C meant for us does not reach the mail program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        if (error)
            *error = ns::Error::posix(failed);
        return false;
    }
    // Reaped when it ends, which the program does not wait for.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

} // namespace ui::desktopapps
