#pragma once

#include "events/EventCatalogue.h"
#include "support/TempWorkDir.h"

#include <memory>

namespace velyra::test {

// A small catalogue with the events the incident rules look at.
inline const char kTestCatalogueText[] =
    "#\t$Revision: test $\n"
    "event\t7\tEV_SYS_SHOCK\t-\tno\ttrue\tShock delivered\t-\tno\t10\n"
    "event\t8\tEV_SHOCK_NOT_GIVEN\t-\tno\tfalse\tShock not delivered\tNo shock\tno\t10\n"
    "event\t9\tEV_SYS_DUMP\t-\tno\tfalse\tCharge dumped\t-\tno\t10\n"
    "event\t10\tEV_SYS_CHKPAT\t-\tno\ttrue\tCheck patient\t-\tno\t0\n"
    "event\t11\tEV_SYS_MODE\tmode\tno\tfalse\tMode\t-\tno\t0\n"
    "event\t12\tEV_SYS_MONITOR\t-\tno\ttrue\tMonitoring\t-\tno\t0\n"
    "event\t13\tEV_SYS_MANUAL\t-\tno\ttrue\tManual mode\t-\tno\t0\n"
    "event\t20\tEV_ALGO_CHANGE\talgo\tno\tfalse\tAlgorithm\t-\tno\t5\n"
    "event\t60\tEV_PADS_ON\t-\tno\ttrue\tPads on\t-\tno\t0\n"
    "event\t59\tEV_RTC_TIME\ttim13\tno\ttrue\tClock\t-\tno\t0\n"
    "event\t80\tEV_SET_ENERGY_LEVEL\tenergy\tno\tfalse\tEnergy\t-\tno\t0\n"
    "mode\t2\tMODE_MONITOR\t-\tno\tno\tMonitor mode\t-\tno\t0\n"
    "algo\t3\tAL_SHOCK\t-\tno\tno\tShock advised\tAdvised\tno\t0\n"
    "algo\t2\tAL_NO_SHOCK\t-\tno\tno\tNo shock advised\t-\tno\t0\n"
    "energy\t150\tELEVEL_150J\t-\tno\tno\t150 J\t-\tno\t0\n"
    "energy\t200\tELEVEL_200J\t-\tno\tno\t200 J\t-\tno\t0\n"
    "energy\t7\tEL_UNKNOWN\t-\tno\tno\t? J\t-\tno\t0\n";

// Codes of kTestCatalogueText.
enum TestCode {
    kShock = 7, kNotGiven = 8, kDump = 9, kCheckPatient = 10, kMode = 11, kMonitor = 12,
    kManual = 13, kAlgo = 20, kPadsOn = 60, kRtcTime = 59, kEnergy = 80
};

inline std::unique_ptr<EventCatalogue> loadTestCatalogue(const TempWorkDir& dir) {
    dir.write("test.conf", kTestCatalogueText);
    return std::make_unique<EventCatalogue>(dir.path() + "/test.conf");
}

} // namespace velyra::test
