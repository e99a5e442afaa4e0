#pragma once

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorThemeModel.h"
#include "platform/data/ManagedObject.h"
#include "platform/data/ManagedObjectModel.h"

#include <memory>
#include <string>
#include <vector>

// The local theme store "VoruzaColorLocalData.sqlite": its entities, declared in code, and the colour
// list encoding of its "colors" attribute.
namespace VoruzaColorLocalStore {

inline constexpr const char kFileName[] = "VoruzaColorLocalData.sqlite";
inline constexpr const char kBaseThemeEntity[] = "VoruzaColorBaseTheme";
inline constexpr const char kMyThemeEntity[] = "VoruzaColorMyTheme";
inline constexpr const char kAppSettingsEntity[] = "VoruzaColorAppSettings";

// VoruzaColorBaseTheme, VoruzaColorMyTheme and VoruzaColorAppSettings. themeID is a 64-bit column.
ns::ManagedObjectModelPtr model();

// Each colour's 0xRRGGBB value in decimal followed by "#", padded with "0#" up to five.
std::string colorListFromColors(const std::vector<std::shared_ptr<VoruzaColor>>& colors);
// One colour per "#"-ended piece; a last piece without "#" is read too.
std::vector<std::shared_ptr<VoruzaColor>> colorsFromColorList(const std::string& list);

} // namespace VoruzaColorLocalStore

// A theme model's tie to its explore record (the record belongs to the main thread's context).
class VoruzaColorBaseThemeRecord : public VoruzaColorStoreRecord {
public:
    explicit VoruzaColorBaseThemeRecord(ns::ManagedObjectPtr object) : object(std::move(object)) {}
    ns::ManagedObjectPtr object;
};
