// The application's model as the drawing benches open it: the media registered, the pen current, a fresh
// storage folder, a quiet error presenter and the given stylus manager; and its tear-down.
#pragma once

#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "device/STYStylusManager.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/operators/pen/PenStroker.h"
#include "kit/TWKErrorPresenter.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace bench_drawing {

// Null when the media or the model could not be made; `root` is then empty or to be removed by the caller.
inline std::shared_ptr<Model> openModel(const char* folderPrefix, const std::shared_ptr<STYStylusManager>& stylus,
                                        std::string& root)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    static artwork::ZintelPellocLibraryInitializer media(true);
    if (!artwork::ZintelPellocLibraryInitializer::initializePellocLibrary())
        return nullptr;
    renderer::PenStroker::configure(1, renderer::PenParameters::default_pen());
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(folderPrefix) + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return nullptr;
    root = pattern;
    ns::testing::FileRoots::use(root);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::ErrorPtr error;
    auto model = Model::createWithStoragePath(root + "/storage", 1, "bench", std::nullopt, nullptr, &error);
    if (!model || !model->appData())
        return nullptr;
    Model::setInstance(model);
    STYStylusManager::setInstance(stylus);
    TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
    auto& state = *model->appData()->appState();
    state.setCurrentMarkingTool(state.availableMarkingTools().at(kMarkingTypePen));
    return model;
}

// An open, empty page of the model in drawing mode, shown in a 1024 x 768 page container.
struct OpenPage {
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
    std::shared_ptr<PellocContainerView> container;
};

inline OpenPage openEmptyPage(Model& model)
{
    OpenPage page;
    page.artworkView = PageArtworkView::create();
    model.setPageArtworkView(page.artworkView);
    page.contents = PageContents::create();
    page.contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
    page.contents->setStatus(PageContents::Status::Loaded);
    page.editState = PageEditState::createWithContents(page.contents);
    model.setPageEditState(page.editState);
    model.setAppMode(AppMode::Drawing);
    page.container = PellocContainerView::initWithFrame({0, 0, 1024, 768});
    model.setPageContents(page.contents);
    return page;
}

inline void closeModel(const std::shared_ptr<Model>& model, const std::string& root)
{
    if (model) {
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
        model->setPageArtworkView(nullptr);
    }
    Model::setInstance(nullptr);
    STYStylusManager::setInstance(nullptr);
    TWKErrorPresenter::setInstance(nullptr);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::testing::FileRoots::use("");
    if (!root.empty())
        std::filesystem::remove_all(root);
}

} // namespace bench_drawing
