#pragma once

// A private X server and its screenshots, for tests of the desktop host and of what runs in its window.
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/ImageIO.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace desktop::testing {

// A private X server for the test's lifetime, with the server's own `options` (such as "-extension", "MIT-SHM" to
// leave one out); empty when Xvfb is not installed.
class Xvfb {
public:
    explicit Xvfb(const std::vector<std::string>& options = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv{"Xvfb", "-displayfd",  fd.c_str(),  "-screen",
                                      "0",    "1024x768x24", "-nolisten", "tcp"};
        for (const std::string& option : options)
            argv.push_back(option.c_str());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c;
        while (pid_ && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~Xvfb()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// The root window as xwd, an independent reader of the server's pixels, dumps it (32-bit TrueColor).
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> rgb;
    std::array<int, 3> at(int x, int y) const { return rgb[std::size_t(y) * width + x]; }

    static Screenshot take(const std::string& display)
    {
        Screenshot shot;
        const std::string dump = ns::testing::run("DISPLAY=" + display + " xwd -root -silent");
        const std::vector<unsigned char> data(dump.begin(), dump.end());
        auto word = [&](int i) {
            const unsigned char* p = &data[std::size_t(i) * 4];
            return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
        };
        // Where the root shows beside the windows, xwd packs its pixels into three bytes.
        const std::uint32_t stride = word(11) / 8;
        if (data.size() < 100 || (stride != 4 && stride != 3) || word(12) < stride * word(4))
            return shot;
        const std::uint32_t headerSize = word(0), bytesPerLine = word(12), colours = word(19);
        const bool msbFirst = word(7) != 0;
        shot.width = int(word(4));
        shot.height = int(word(5));
        const std::size_t offset = headerSize + std::size_t(colours) * 12;
        if (data.size() < offset + std::size_t(bytesPerLine) * shot.height)
            return Screenshot{};
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const unsigned char* p = &data[offset + std::size_t(y) * bytesPerLine + std::size_t(x) * stride];
                shot.rgb.push_back(msbFirst ? std::array<int, 3>{p[stride - 3], p[stride - 2], p[stride - 1]}
                                            : std::array<int, 3>{p[2], p[1], p[0]});
            }
        return shot;
    }

    void save(const std::string& name) const
    {
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir || rgb.empty())
            return;
        std::vector<std::uint8_t> pixels;
        for (const auto& p : rgb)
            pixels.insert(pixels.end(), {std::uint8_t(p[0]), std::uint8_t(p[1]), std::uint8_t(p[2])});
        cg::writeImageFile(cg::Image::create(width, height, cg::PixelFormat::RGB8, std::move(pixels)),
                           (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }
};

} // namespace desktop::testing
