/*
 * Switches the whole process to a C locale in steps: it remembers the current one, tries the
 * wanted one as installed, and otherwise compiles it with localedef into a temporary folder and
 * loads it from there. A step that fails returns with a reason and leaves the old locale in force,
 * so a caller asks active() first. The destructor puts the old locale back and then removes the
 * folder.
 */
#include "platform/foundation/testing/ProcessLocaleScope.h"

#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace ns::testing {

ProcessLocaleScope::ProcessLocaleScope(const std::string& name)
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string this pointer names.
    previous_ = current ? current : "C";
    if (std::setlocale(LC_ALL, name.c_str())) {
        active_ = true;
        return;
    }
    // "de_DE.UTF-8": the source "de_DE" in the charmap "UTF-8".
    const auto dot = name.find('.');
    const std::string source = name.substr(0, dot), charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloc-locale-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure_ = "no folder for the compiled locale";
        return;
    }
    // Set once the folder exists and before localedef runs, so the destructor also clears up after
    // a failed compile.
    folder_ = pattern;
    const CommandResult built = runCommand("localedef -i " + shellQuoted(source) + " -f " + shellQuoted(charmap) + " " +
                                           shellQuoted(folder_ + "/" + name) + " 2>&1");
    if (built.status != 0) {
        failure_ = name + " is not installed and localedef could not compile it: " + built.output;
        return;
    }
    // The C library reads LOCPATH when it loads a locale; once loaded, the locale needs it no more.
    const char* before = std::getenv("LOCPATH");
    // getenv's pointer may not outlast setenv, hence the copy; nullopt keeps an unset LOCPATH
    // apart from an empty one.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("LOCPATH", folder_.c_str(), 1);
    active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
    if (saved)
        ::setenv("LOCPATH", saved->c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    if (!active_)
        failure_ = name + " was compiled but did not load";
}

ProcessLocaleScope::~ProcessLocaleScope()
{
    std::setlocale(LC_ALL, previous_.c_str());
    if (!folder_.empty())
        (void)removeTree(folder_); // a leftover temp folder harms no later test
}

std::string ProcessLocaleScope::decimalPoint()
{
    const std::lconv* conventions = std::localeconv();
    return conventions && conventions->decimal_point ? conventions->decimal_point : "";
}

} // namespace ns::testing
