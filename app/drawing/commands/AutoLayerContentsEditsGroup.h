#pragma once

#include <memory>

class PageEditState;
namespace artwork {
class Layer;
}

// Holds an edit of one layer open, with undo off, for the life of a command's stack frame. A refused edit
// throws base::Fault carrying the edit state's error, so the command's operation never runs.
class AutoLayerContentsEditsGroup {
public:
    AutoLayerContentsEditsGroup(std::shared_ptr<PageEditState> editState, artwork::Layer* layer);
    ~AutoLayerContentsEditsGroup();
    AutoLayerContentsEditsGroup(const AutoLayerContentsEditsGroup&) = delete;
    AutoLayerContentsEditsGroup& operator=(const AutoLayerContentsEditsGroup&) = delete;

private:
    std::shared_ptr<PageEditState> editState_;
};
