#pragma once

#include "app/agent/agent_runner.h"

namespace lumra::app {

// A limit shared by the agent runs of one piece of work (a repair's change
// run, its stronger-model retry and the repairs of its checks): each run is
// given what is left through the CLI's budget flag, and once the runs' costs
// reach the limit no further run starts. Used by one run's thread at a time.
class SpendingCap {
public:
    explicit SpendingCap(double limitUsd) : limitUsd_(limitUsd) {}

    double limitUsd() const { return limitUsd_; }
    double spentUsd() const { return spentUsd_; }
    bool reached() const { return spentUsd_ >= limitUsd_; }
    void spend(double usd) {
        if (usd > 0) spentUsd_ += usd;
    }
    // Gives the run what is left; false, and the run must not start, once
    // the limit is reached.
    bool bound(AgentRunOptions& options) const {
        if (reached()) return false;
        options.maxBudgetUsd = limitUsd_ - spentUsd_;
        return true;
    }

private:
    double limitUsd_;
    double spentUsd_ = 0;
};

}  // namespace lumra::app
