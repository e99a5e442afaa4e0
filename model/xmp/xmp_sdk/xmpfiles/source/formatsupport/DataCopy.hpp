#pragma once

// Whether an engine parsing a block in memory takes its own copy or works on the caller's bytes.
enum class DataCopy { Refer, Copy };
