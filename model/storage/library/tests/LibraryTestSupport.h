/*
 * Gives the library tests a scratch folder, small file and script helpers, a way to make writes
 * fail, and a fixture that joins the folder with a manual clock and a manager double. Cleanup
 * hangs on destructors, so a test that returns early at a failed assertion still gives back the
 * folder, the process limit and the clock. The fixture's helpers report a failure to the running
 * test and then return, so a caller may receive null.
 */
#pragma once

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace librarytest {

// Owns a uniquely named folder for the length of its scope and removes it with everything inside.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/librarytest-XXXXXX";
        // mkdtemp replaces the X characters in the buffer it is given, so pattern holds the real
        // name only after the call. On failure the constructor throws, and no destructor runs for
        // a folder that does not exist.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir()
    {
        // Read-only folders a test made must be writable again before they go.
        ns::testing::run("chmod -R u+w " + ns::testing::shellQuoted(path_) + " 2>/dev/null");
        (void)ns::testing::removeTree(path_);
    }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& text)
{
    // An output stream creates the file but not its folders, so these come first. An existing file
    // is replaced.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a python3 script whose sys.argv[1] is `argument`; its output with stderr.
inline std::string python(const TempDir& dir, const std::string& script, const std::string& argument)
{
    // Every call writes the same file name, so a script replaces the one before it in that folder.
    // Error output is merged in, which puts a Python traceback into the text a test compares.
    const std::string file = dir / "check.py";
    writeFile(file, script);
    return ns::testing::run(ns::testing::python3() + " " + ns::testing::shellQuoted(file) + " " +
                            ns::testing::shellQuoted(argument) + " 2>&1");
}

// Lets no file of this process grow past `bytes` for its scope, so writes fail the way a full disk or a
// crash before the rename leaves them, also for a user whom permissions do not stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error the tested code can handle.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Lowers the soft limit and leaves the hard one alone, because a process without
        // privileges may raise its soft limit again only up to the hard one.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so there is no moment when the low limit meets
        // the default, fatal handling.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly in the middle of
    // another scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// A manager double started on a fresh root, the manual clock, and helpers to make real libraries there.
class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture() { scope.manager().setRootFolder(root.path()); }

    std::shared_ptr<VoruzaLibraryComposite> newLibrary(const std::string& name = "Library")
    {
        ns::ErrorPtr error;
        auto library = VoruzaLibraryComposite::libraryWithName(name, &error);
        EXPECT_TRUE(library) << (error ? error->description() : "");
        return library;
    }

    std::shared_ptr<VoruzaLibraryElement> add(VoruzaLibraryComposite& library, const std::string& name,
                                              const std::string& type = VoruzaDesignLibraryColorElementType)
    {
        ns::ErrorPtr error;
        auto element = library.addElement(VoruzaLibraryMutableElement::elementWithName(name, type), &error);
        EXPECT_TRUE(element) << (error ? error->description() : "");
        return element;
    }

    static std::vector<std::string> names(const std::vector<std::shared_ptr<VoruzaLibraryElement>>& elements)
    {
        std::vector<std::string> out;
        for (const auto& element : elements)
            out.push_back(element->name());
        return out;
    }

    std::string manifestPath(VoruzaLibraryComposite& library)
    {
        // Without a current manifest the result is an empty string.
        return library.dcxComposite()->currentManifestPath().value_or("");
    }

    std::string librariesRoot() const { return root / "libraries"; }
    std::string renditionsRoot() const { return root / "renditions"; }

    // Members are destroyed from last to first: the manager's scope ends while its folder still
    // exists, and the clock outlasts both. Keep this order.
    ns::testing::ManualClockScope clock;
    TempDir root;
    voruza::testing::LibraryManagerScope scope;
};

} // namespace librarytest
