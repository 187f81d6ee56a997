#pragma once

#include "oc_juceui/library/oc_NavigationHeader.h"
#include "oc_juceui/library/oc_NavigationTree.h"

#include <memory>

namespace oc
{

class ProgressWheel;

// The page a navigation tree pushes for a list: a busy wheel while its list is still empty, and deeper
// levels shown in place (the page renames itself) instead of pushing further pages.
class BrowseTree : public NavigationTree, public NavigationHeader::Listener
{
public:
    explicit BrowseTree(CoreView& coreView);
    ~BrowseTree() override;

    void onOVListViewSelectNode(NodePtr node) override;
    void onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode) override;
    void onOVListViewPrepareError(NodePtr node, std::string message) override;

    void onRightButtonClicked() override {}

    bool isShowingProgressWheel() const { return busyWheel != nullptr; }

private:
    void showInPlace(NodePtr preparedNode);

    std::unique_ptr<ProgressWheel> busyWheel;
};

} // namespace oc
