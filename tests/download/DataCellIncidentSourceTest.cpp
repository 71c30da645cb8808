#include "../devices/DataCellTestSupport.h"
#include "CardTestSupport.h"

#include "download/CardIncidentSource.h"
#include "events/Incident.h"
#include "wxUtility/BigEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace velyra {
namespace {

using celltest::EmulatedCell;
using celltest::Transport;
using namespace cardtest;

// AED incidents, synthesised once each.
const sim::SyntheticIncident& aed(bool rescue, int d) {
    static std::map<std::pair<bool, int>, sim::SyntheticIncident> made;
    auto it = made.find({rescue, d});
    if (it != made.end()) return it->second;
    const sim::Scenario s = rescue ? sim::typicalRescue(sim::DeviceKind::Aed, kSerial, day(d))
                                   : sim::selfTestStart(sim::DeviceKind::Aed, kSerial, day(d), true);
    sim::SyntheticIncident out;
    std::string error;
    EXPECT_TRUE(sim::buildIncident(shippedCatalogue(), s, out, &error)) << error;
    return made.emplace(std::make_pair(rescue, d), std::move(out)).first->second;
}

class DataCellSourceTest : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override {
        link = e.link();
        ASSERT_TRUE(link->open(nullptr, true));
        source.setDevice(link.get());
    }
    void add(bool rescue, int d) {
        std::string error;
        ASSERT_TRUE(packer.add(aed(rescue, d), &error)) << error;
    }
    EmulatedCell e{GetParam()};
    sim::DataCellPacker packer{e.cell};
    std::unique_ptr<DataCellLink> link;
    CardIncidentSource source{shippedCatalogue()};
    LogCapture log;
};

TEST_P(DataCellSourceTest, FreshDataCellHasNoIncidents) {
    SilentProgress progress;
    EXPECT_EQ(source.buildFromDataCell(progress), CardIncidentSource::kNoIncidents);
    EXPECT_EQ(log.at(wxLOG_Warning), (std::vector<std::string>{"No FAT Incidents found"}));
}

TEST_P(DataCellSourceTest, ListAcrossTwoTableSectorsThenIncrementalBuild) {
    add(true, 1);
    for (int i = 0; i < 84; ++i) add(false, 2 + i % 20);
    RecordingProgress progress;
    ASSERT_EQ(source.buildFromDataCell(progress), CardIncidentSource::kDone);
    const auto& list = source.incidents();
    ASSERT_EQ(list.size(), 85u);
    EXPECT_EQ(progress.title, "Progress...");
    EXPECT_EQ(progress.message, "Building event list");
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_GT(list[i].evtSector(), list[i - 1].evtSector());
        EXPECT_EQ(list[i - 1].evtEnd(), list[i].evtSector() - 1);
        EXPECT_EQ(list[i - 1].spkEnd(), list[i].spkSector() - 1);
    }
    EXPECT_TRUE(log.at(wxLOG_Warning).empty());
    EXPECT_EQ(list[0].serial(), kSerial);
    EXPECT_EQ(list[0].startTime(), day(1));
    EXPECT_FALSE(list[0].autostart());
    EXPECT_TRUE(list[1].autostart());
    EXPECT_TRUE(list[0].hasVoice());
    const uint8_t* marks = e.cell.blockBytes(0);
    EXPECT_EQ(list.back().evtEnd(), readBe16(marks + 52) - 1);
    EXPECT_EQ(list.back().ecgEnd(), readBe16(marks + 50) - 1);
    EXPECT_EQ(list.back().spkEnd(), readBe16(marks + 54) - 1);

    // Same Data-Cell, nothing new: only the last incident's event sectors and the table.
    const int lastEvt = list.back().evtSector();
    e.cell.blockReads.clear();
    ASSERT_EQ(source.buildFromDataCell(progress), CardIncidentSource::kDone);
    EXPECT_EQ(list.size(), 85u);
    std::set<uint32_t> allowed{uint32_t(lastEvt), uint32_t(lastEvt + 1), 62718, 62719};
    for (uint32_t b : e.cell.blockReads) EXPECT_TRUE(allowed.count(b)) << b;

    // One new incident: it is appended and the ranges before it recomputed.
    add(false, 25);
    e.cell.blockReads.clear();
    ASSERT_EQ(source.buildFromDataCell(progress), CardIncidentSource::kDone);
    ASSERT_EQ(list.size(), 86u);
    const int newEvt = list.back().evtSector();
    EXPECT_EQ(list[84].evtEnd(), newEvt - 1);
    EXPECT_EQ(list[84].spkEnd(), list[85].spkSector() - 1);
    EXPECT_EQ(list[85].startTime(), day(25));
    allowed.insert({uint32_t(newEvt), uint32_t(newEvt + 1), 0});
    EXPECT_TRUE(std::count(e.cell.blockReads.begin(), e.cell.blockReads.end(), uint32_t(newEvt)));
    for (uint32_t b : e.cell.blockReads) EXPECT_TRUE(allowed.count(b)) << b;
}

TEST_P(DataCellSourceTest, ReadIncidentThenCancelThenWrongDataCell) {
    add(true, 1);
    add(false, 2);
    SilentProgress silent;
    ASSERT_EQ(source.buildFromDataCell(silent), CardIncidentSource::kDone);
    const IncidentInfo info = source.incidents()[0];

    Incident incident(shippedCatalogue(), info.name());
    RecordingProgress progress;
    ASSERT_EQ(source.readFromDataCell(0, incident, progress), CardIncidentSource::kDone);
    EXPECT_EQ(progress.message, "Retrieving data from DataCell");
    EXPECT_TRUE(progress.cancellable);
    EXPECT_EQ(incident.ecg().size(), std::size_t(info.ecgEnd() - info.ecgSector() + 1) * 512);
    EXPECT_EQ(incident.voice().size(), std::size_t(info.spkEnd() - info.spkSector() + 1) * 512);
    EXPECT_EQ(incident.rawEvents().size(), std::size_t(info.evtEnd() - info.evtSector() + 1) * 50);
    EXPECT_TRUE(std::equal(aed(true, 1).ecg.begin(), aed(true, 1).ecg.end(), incident.ecg().begin()));

    RecordingProgress cancel;
    cancel.cancelAt = 1;
    Incident partial(shippedCatalogue(), info.name());
    EXPECT_EQ(source.readFromDataCell(0, partial, cancel), CardIncidentSource::kCancelled);

    // Another Data-Cell in the reader.
    EmulatedCell other(GetParam());
    sim::DataCellPacker otherPacker(other.cell);
    std::string error;
    ASSERT_TRUE(otherPacker.add(aed(false, 7), &error));
    ASSERT_TRUE(otherPacker.add(aed(false, 8), &error));
    link.reset();
    auto otherLink = other.link();
    ASSERT_TRUE(otherLink->open(nullptr, true));
    source.setDevice(otherLink.get());
    Incident wrong(shippedCatalogue(), info.name());
    EXPECT_EQ(source.readFromDataCell(0, wrong, silent), CardIncidentSource::kNotSameCard);
    EXPECT_EQ(log.at(wxLOG_Error), (std::vector<std::string>{"This is not the same battery that was used to build list"}));
}

INSTANTIATE_TEST_SUITE_P(Both, DataCellSourceTest, ::testing::Values(Transport::Usb, Transport::Parallel),
                         [](const auto& info) { return std::string(celltest::nameOf(info.param)); });

} // namespace
} // namespace velyra
