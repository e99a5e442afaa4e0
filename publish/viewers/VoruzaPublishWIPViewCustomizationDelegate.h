#pragma once

#include <memory>
#include <string>

class VoruzaPublishWorkInProgress;

// What the work-in-progress screens ask of the host that shapes them; every operation optional. The info panel
// uses the tag search and the report; the viewer that places the panels asks the rest.
class VoruzaPublishWIPViewCustomizationDelegate {
public:
    virtual ~VoruzaPublishWIPViewCustomizationDelegate() = default;
    // The info panel's report link shows only for a delegate that reports.
    virtual bool implementsReportWIP() const { return false; }
    virtual void reportWIP(const std::shared_ptr<VoruzaPublishWorkInProgress>& /*wip*/) {}
    // The info panel links its tags only for a delegate that searches them.
    virtual bool implementsOpenWIPsWithTag() const { return false; }
    virtual void openWIPsWithTag(const std::string& /*tag*/) {}
};
