#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Value.h"
#include "publish/base/parts/VoruzaPublishStat.h"

#include <memory>

// A person's counters over the account's life and of the current day, from the statistics reply ("stats").
class VoruzaPublishStats : public VoruzaPublishBaseModel {
public:
    // The whole statistics reply; a set it lacks stays none.
    static std::shared_ptr<VoruzaPublishStats> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishStats"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;

    // The statistics and the person's record together, the all-time set's follower counts taken from the
    // person (none when the person's reply has no "user"). A failure of the statistics, else of the person,
    // is the answer; the result is the statistics. Needs no sign-in.
    static void fetchStatsForUser(const ns::Value& identifier, VoruzaPublishCompletion completion);

    std::shared_ptr<VoruzaPublishStat> allTime;
    std::shared_ptr<VoruzaPublishStat> today;
};
using VoruzaPublishStatsPtr = std::shared_ptr<VoruzaPublishStats>;

// How a person's portfolio is shown: titles, theme and layout.
class VoruzaPublishPortfolioSettings : public VoruzaPublishBaseModel {
public:
    VoruzaPublishPortfolioSettings() = default;
    // The three values of `dictionary` (a missing one reads NO or 0, so no theme is 0); the defaults without one.
    explicit VoruzaPublishPortfolioSettings(const ns::DictionaryPtr& dictionary);
    // A missing or unusable value reads NO or 0.
    static std::shared_ptr<VoruzaPublishPortfolioSettings> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishPortfolioSettings"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    // {"isShowTitlesEnabled", "portfolioTheme", "portfolioLayout"} as numbers, the inverse of the dictionary
    // constructor.
    ns::DictionaryPtr dictionary() const override;

    bool showTitlesEnabled = false;
    long long portfolioTheme = 1;
    long long portfolioLayout = 0;
};
