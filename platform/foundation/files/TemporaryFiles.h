#pragma once

#include <string>
#include <string_view>

// The temporaries our atomic writers leave beside a file while they replace it, and their clean-up after a
// crash. A temporary is named ".<name>.pelloc-<pid>-<unique>.tmp", so the writer of a path can recognise
// its own kind, and a temporary whose process is gone is known to be stale.
namespace ns::temporaries {

// ".<name>.pelloc-<pid>-" in the folder of path: a writer appends its unique part and ".tmp".
std::string prefixBeside(const std::string& path);

// A fresh name for a temporary of path (prefixBeside, a random part, ".tmp"); nothing is made there.
std::string uniqueBeside(const std::string& path);

// Whether a file name has the form of one of our temporaries, of any process.
bool isTemporaryName(std::string_view name);

// Removes the temporaries of path (and those of the older ".pelloc-<pid>-…tmp" form in its folder) whose
// process no longer runs. Never touches a file of another name or one a running process may still write.
void removeStaleBeside(const std::string& path);

// Removes, in folder and every folder below it (links are never followed), the temporaries of any name whose
// process no longer runs: what a writer killed before it renamed its file into place left, when that same
// file is not written again. Files and folders alike; nothing of another form is touched.
void removeStaleBelow(const std::string& folder);

// The same in folder alone, without going below it: for a writer about to put many files there.
void removeStaleIn(const std::string& folder);

// Makes a rename inside the folder of path durable; 0 or the errno of the failure.
int syncFolderOf(const std::string& path);

// Empties the temporary folder at start-up unless another process of ours holds it; afterwards this
// process holds the folder, so a later start-up beside it leaves its files alone. False on failure.
bool sweepTemporaryDirectory(const std::string& directory);

// Holds the temporary folder for the life of the process , as the sweep
// does, so that another process's start-up sweep leaves alone what this one writes there. Every process
// that writes into the folder holds it first. False on failure.
bool holdTemporaryDirectory(const std::string& directory);

} // namespace ns::temporaries
