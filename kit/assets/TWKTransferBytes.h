#pragma once

#include <cstdint>
#include <memory>

class VoruzaDCXComposite;

namespace twk {

// Bytes a pull wrote: the pull manifest and the pulled branch's component files, each file once; without
// `countAll` the files the current branch uses under the same path are left out. 0 without a folder.
std::int64_t recordPulledData(const std::shared_ptr<VoruzaDCXComposite>& composite, bool countAll);
// Bytes a push sent: the current branch's modified component files (none for a pending deletion) and the
// push manifest. 0 without a folder.
std::int64_t recordPushedData(const std::shared_ptr<VoruzaDCXComposite>& composite);

} // namespace twk
