/*
 * Builds a section header in one pass. An inset parent view takes the credit first, and the two
 * thin lines are then placed by rules worked out from that finished credit, so the credit has to
 * exist before them.
 */
#include "sharedui/content/community/OGQCommunityProjectViewHeader.h"

#include "platform/ui/controls/ImageNamed.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/community/OGQCommunityCredit.h"

std::shared_ptr<OGQCommunityProjectViewHeader> OGQCommunityProjectViewHeader::initWithFrame(const ui::Rect& frame)
{
    auto header = make<OGQCommunityProjectViewHeader>();
    header->setFrame(frame);
    // The parent is inset by 10 points at each side and 4 at top and bottom: a 320 by 40 header
    // gives 300 by 32, and the credit and lines are laid out to that 300.
    auto parent = ui::View::create({10, 4, frame.width() - 20, frame.height() - 8});
    header->addSubview(parent);
    header->createHeaderView(parent->frame().width(), *parent);
    return header;
}

void OGQCommunityProjectViewHeader::createHeaderView(double width, ui::View& parentView)
{
    auto credit = OGQCommunityCreditLine(OGQLocalizeZString("$$$/OGQCommunityProjectHeader/PoweredBy=powered by "),
                                         ui::imageNamed("gallery_folivo_logo.png"), width, 0);
    parentView.addSubview(credit);
    const OGQCommunityCreditRules rules =
        OGQCommunityCreditRulesFor(*credit, width, 8, OGQViewConstants::dividerSize());
    for (const cg::Rect& frame : {rules.left, rules.right}) {
        auto line = ui::View::create(frame);
        line->setBackgroundColor(ui::Color{0, 0, 0, 0.2});
        parentView.addSubview(line);
    }
}
