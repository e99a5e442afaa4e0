#pragma once

#include "platform/graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An outside photo editor the preview and the module editor hand an image to. The program links none: it is
// present when makers are registered (VoruzaPublishScreens) under both class names below.
inline constexpr const char VoruzaUXImageEditorViewControllerClass[] = "VoruzaUXImageEditorViewController";
inline constexpr const char VoruzaImageEditorCustomizationClass[] = "VoruzaImageEditorCustomization";

class VoruzaUXImageEditorViewController;

class VoruzaUXImageEditorViewControllerDelegate {
public:
    virtual ~VoruzaUXImageEditorViewControllerDelegate() = default;
    virtual void photoEditor(VoruzaUXImageEditorViewController& editor, const cg::Image& finishedWithImage) = 0;
    virtual void photoEditorCanceled(VoruzaUXImageEditorViewController& editor) = 0;
};

// A running high-resolution render.
class VoruzaUXImageEditorRenderContext {
public:
    virtual ~VoruzaUXImageEditorRenderContext() = default;
    virtual void setProgressHandler(std::function<void(double)> handler) = 0;
};

// The editor's view controller side (made by the maker of VoruzaUXImageEditorViewControllerClass, which takes
// the image to edit through setImage before it is presented).
class VoruzaUXImageEditorViewController {
public:
    // The rendered image, and an error that is empty when the render succeeded.
    using RenderCompletion = std::function<void(const std::optional<cg::Image>& result, bool failed)>;

    virtual ~VoruzaUXImageEditorViewController() = default;
    virtual void setImage(const cg::Image& image) = 0;
    virtual void setDelegate(std::weak_ptr<VoruzaUXImageEditorViewControllerDelegate> delegate) = 0;
    virtual std::shared_ptr<VoruzaUXImageEditorRenderContext>
    enqueueHighResolutionRenderWithImage(const cg::Image& image, RenderCompletion completion) = 0;
};

// The editor's customisation (made by the maker of VoruzaImageEditorCustomizationClass).
class VoruzaImageEditorCustomization {
public:
    virtual ~VoruzaImageEditorCustomization() = default;
    virtual void setToolOrder(const std::vector<std::string>& tools) = 0;
    virtual void setSupportedIpadOrientations(const std::vector<std::int64_t>& orientations) = 0;
};

class VoruzaPublishPhotoEditor {
public:
    // An editor class is present.
    [[nodiscard]] static bool isEditorPresent();
    // The edit operations need the customisation too.
    [[nodiscard]] static bool canEdit();
    // Once per process, before the first editor is made: the customisation's tool order and, on a tablet, its
    // orientations. Both callers (the preview and the module editor) share the once.
    static void customizeOnce();
    // A new editor of the image with its delegate, after the customisation (once); none unless the editor class
    // makes a view controller that is an editor. The controller is the same object.
    static std::shared_ptr<VoruzaUXImageEditorViewController>
    makeEditor(const cg::Image& image, std::weak_ptr<VoruzaUXImageEditorViewControllerDelegate> delegate);
    // Dismisses the editor's controller, animated: what both callers do at either of its ends.
    static void dismissEditor(VoruzaUXImageEditorViewController& editor);
};
