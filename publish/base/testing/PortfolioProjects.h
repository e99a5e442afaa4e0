#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The loopback network's laid-out projects: one of many modules and mature ones, and the flat pictures their
// modules show (PortfolioServer answers them with these).
namespace publish_testing {

// Project 70 answers the many-module project, 71 to 74 a mature project of access 1 to 4.
inline constexpr long kModulesProjectId = 70;
inline constexpr long kMatureProjectFirstId = 71;
inline constexpr int kModulesProjectModules = 50;
inline constexpr int kModulesProjectImages = 40;

// 50 modules: 40 images in flat colours (every eighth a GIF, every seventh full bleed, every sixth captioned),
// six texts (one with a link) and four embeds, between them; styles with a colour, a repeating tile anchored
// right bottom, spacings and text styles. Its images are served under "/flat/".
std::string modulesProjectRecord(long id, const std::string& imageBase);
// The project in full, marked mature with the access text of 1 ("logged-out") to 4 ("restricted-safe").
std::string matureProjectRecord(long id, long access, const std::string& imageBase);
// The colour of image module `image` (0 to 39) as six hex digits, and whether it is a GIF.
std::string moduleImageColour(int image);
bool moduleImageIsGif(int image);
// A picture of one colour ("rrggbb"), as PNG or as GIF.
std::vector<std::uint8_t> flatPicture(const std::string& hex, int width, int height, bool gif);

} // namespace publish_testing
