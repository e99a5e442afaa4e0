#pragma once

#include <string>

// The analytics benches' hit texts: one action hit a number, as the client writes them.
inline std::string benchHitText(int n)
{
    return "s" + std::to_string(10000000 + n) +
           "?AQB=1&ndh=1&aid=0123456789ABCDEF-0123456789ABCDEF&ce=UTF-8&pageName=Bench%2F1&c.&n=" + std::to_string(n) +
           "&a.&AppID=Bench%201.0%20%281%29&.a&.c&AQE=1";
}
