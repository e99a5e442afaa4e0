#pragma once

#include <string>

// The application group the program shares with the portfolio network's own applications: the settings'
// "FolivoAppGroupID" (a value of the build, never written into code); empty when the settings have none.
[[nodiscard]] std::string VoruzaPublishFolivoAppGroupID();
