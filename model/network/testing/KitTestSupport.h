#pragma once

#include "platform/foundation/testing/Command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kittest {

using ns::testing::run;

// A fresh folder removed when the test ends.
class TempDir {
public:
    // In `parent` when given: a test that checks nothing escapes the folder looks in a parent of its own.
    explicit TempDir(const std::string& parent = std::filesystem::temp_directory_path().string())
    {
        std::string tmpl = parent + "/kittest-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                         ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes `bytes` to `name` (folders made as needed) and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::string file = *this / name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::string path_;
};

// Runs python3 with `script` (passed through a file in `dir`, so quoting never matters); standard error
// is folded into the output.
inline std::string python(const TempDir& dir, const std::string& script, int* status = nullptr)
{
    std::string file = dir.write("script.py", script);
    return run(ns::testing::python3() + " '" + file + "' 2>&1", status);
}

// The errno a real connect() gets from a loopback port nobody listens on (ECONNREFUSED), or 0 when the
// connection somehow succeeded.
inline int refusedConnectionErrno()
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(listener); // the port is closed from here on
    if (!bound)
        return 0;
    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    int result = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int e = errno;
    ::close(client);
    return result == 0 ? 0 : e;
}

} // namespace kittest
