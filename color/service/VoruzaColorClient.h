#pragma once

#include "color/service/VoruzaColorClientInfo.h"
#include "color/service/VoruzaColorEndpointModel.h"
#include "color/service/VoruzaColorThemeParser.h"

#include <functional>
#include <memory>
#include <vector>

// The facade the sync manager holds: a parser and an endpoint model of its own, and the popular-themes request.
class VoruzaColorClient {
public:
    using ThemesSuccess = std::function<void(const std::vector<VoruzaColorThemeModelPtr>& themes)>;

    static std::shared_ptr<VoruzaColorClient> initWithClientInfo(std::shared_ptr<VoruzaColorClientInfo> info);

    // Replaces the client's settings (not its endpoint model's).
    void setClientParameters(std::shared_ptr<VoruzaColorClientInfo> info) { colorClientInfo_ = std::move(info); }
    const std::shared_ptr<VoruzaColorClientInfo>& colorClientInfo() const { return colorClientInfo_; }
    const std::shared_ptr<VoruzaColorEndpointModel>& cem() const { return cem_; }
    const VoruzaColorThemeParser& parser() const { return parser_; }
    bool isFirstTime() const { return isFirstTime_; }

    bool isSignedIn() const;

    // Sets "sort" view_count, "filter" public and "time" all in the caller's dictionary, then runs the
    // public theme query with it. Handlers run on the request thread.
    void getVoruzaColorPopularThemesWithSuccessCompletion(ThemesSuccess success, const ns::DictionaryPtr& parameters,
                                                          VoruzaColorEndpointModel::Failure failure);

private:
    std::shared_ptr<VoruzaColorClientInfo> colorClientInfo_;
    VoruzaColorThemeParser parser_;
    std::shared_ptr<VoruzaColorEndpointModel> cem_;
    bool isFirstTime_ = false;
};
