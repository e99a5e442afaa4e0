/*
 * Lets tests compare results with an independent python script: the input goes out as a temporary
 * JSON file, and the script's printed output is parsed as the answer. Failures are recorded as
 * test expectations and an empty value comes back, so a caller indexing it with at() needs a real
 * array there.
 */
#pragma once

#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/Value.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Runs the python reference script of these tests over a JSON input and gives back its JSON answer.
inline ns::Value colorReference(const std::string& mode, const ns::Value& input)
{
    static std::atomic<int> counter{0};
    // The process id and counter keep names apart between parallel test processes and repeated
    // calls.
    auto path = std::filesystem::temp_directory_path() /
                ("color-reference-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".json");
    {
        // The inner scope closes and flushes the stream before the script reads the file.
        std::ofstream out(path);
        out << *ns::JSONSerialization::dataWithJSONObject(input);
    }
    int status = -1;
    std::string output =
        ns::testing::run(ns::testing::python3() + " " + PELLOC_SOURCE_DIR + "/color/model/tests/color_reference.py " +
                             mode + " " + ns::testing::shellQuoted(path.string()),
                         &status);
    std::filesystem::remove(path);
    EXPECT_EQ(status, 0) << output;
    auto value = ns::JSONSerialization::JSONObjectWithData(output);
    EXPECT_TRUE(value.has_value()) << output;
    return value ? *value : ns::Value();
}

inline double at(const ns::Value& array, std::size_t i)
{
    return array.array()->objectAtIndex(i).doubleValue();
}
