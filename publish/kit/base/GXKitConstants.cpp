#include "publish/kit/base/GXKitConstants.h"

#include "platform/foundation/text/Scanner.h"

double kGXMinHeightForAirplay = 100.0;
double kGXMaxHeightForAirplay = 3000.0;

double GXStatusHeight()
{
    return kGXStatusHeight;
}

bool GXProjectModuleCanBeAirplayed(const ns::Value& module)
{
    auto dict = module.dictionary();
    if (!dict)
        return false;
    const std::string* type = dict->objectForKey("type").string();
    if (!type || *type != "image")
        return false;
    const ns::Value& heightValue = dict->objectForKey("height");
    // The whole-number value, also of a height the service sent as text.
    double height = 0;
    if (const std::string* text = heightValue.string())
        height = double(ns::stringLongLongValue(*text));
    else if (heightValue.isNumber())
        height = double(heightValue.integerValue());
    else
        return false;
    return height > kGXMinHeightForAirplay && height < kGXMaxHeightForAirplay;
}
