// The resuscitation review of a one-hour incident (ECG and impedance, 614,376
// samples each) beside loading the same record from the repository: the
// review should take less than the load it follows.
#include "analysis/CaseAnalysis.h"
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "simulation/SyntheticIncident.h"

#include <benchmark/benchmark.h>

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace velyra;

const fs::path kRoot = fs::temp_directory_path() / ("velyra-bench-analysis-" + std::to_string(::getpid()));
const wxString kName = "ZUZ12345678010326143005";

const EventCatalogue& catalogue() {
    static const EventCatalogue c(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    return c;
}

// An hour of resuscitation: two-minute CPR cycles at 110/min with breaths,
// each followed by an analysis and, while the heart fibrillates, a shock.
sim::Scenario oneHourRescue() {
    sim::Scenario s(sim::DeviceKind::Zuz);
    s.start = wxDateTime(1, wxDateTime::Mar, 2026, 14, 30, 5);
    s.durationSeconds = 3600;
    s.padsOnAtStart = true;
    s.rhythm = {{0.0, sim::Rhythm::VentricularFibrillation}, {3000.0, sim::Rhythm::Sinus, 80}};
    double t = 10.0;
    while (t + 150 < s.durationSeconds) {
        s.actions.push_back({t, sim::ActionKind::Analyse});
        s.actions.push_back({t + 9.0, sim::ActionKind::Charge, 150});
        s.actions.push_back({t + 15.0, sim::ActionKind::Shock, 150});
        s.actions.push_back({t + 17.0, sim::ActionKind::CprStart});
        for (double b = t + 35.0; b < t + 130.0; b += 21.0)
            s.actions.push_back({b, sim::ActionKind::VoicePrompt, 0, "SPK_GIVE_BREATHS"});
        s.actions.push_back({t + 137.0, sim::ActionKind::CprEnd});
        t += 140.0;
    }
    s.actions.push_back({s.durationSeconds, sim::ActionKind::PowerOff});
    return s;
}

bool saveRecord() {
    sim::SyntheticIncident synthetic;
    std::string error;
    if (!sim::buildIncident(catalogue(), oneHourRescue(), synthetic, &error)) {
        std::cerr << "cannot build the hour: " << error << '\n';
        return false;
    }
    Incident incident(catalogue(), kName);
    incident.ecg() = std::move(synthetic.ecg);
    incident.icg() = std::move(synthetic.icg);
    incident.rawEvents() = std::move(synthetic.events);
    return incident.saveToRepository() == 0;
}

void BM_LoadOneHourRecord(benchmark::State& state) {
    for (auto _ : state) {
        Incident incident(catalogue(), kName);
        benchmark::DoNotOptimize(incident.loadFromRepository());
    }
}
BENCHMARK(BM_LoadOneHourRecord)->Unit(benchmark::kMillisecond);

void BM_AnalyseOneHourIncident(benchmark::State& state) {
    Incident incident(catalogue(), kName);
    incident.loadFromRepository();
    std::size_t compressions = 0;
    for (auto _ : state) {
        const analysis::CaseAnalysis review = analysis::analyseIncident(incident);
        compressions = review.compressions.size();
        benchmark::DoNotOptimize(compressions);
    }
    state.counters["samples"] = static_cast<double>(incident.ecg().size());
    state.counters["compressions"] = static_cast<double>(compressions);
}
BENCHMARK(BM_AnalyseOneHourIncident)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    wxLog::SetActiveTarget(nullptr);
    wxLog::EnableLogging(false);
    fs::create_directories(kRoot);
    wxSetWorkingDirectory(kRoot.string());
    if (!saveRecord()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxSetWorkingDirectory(fs::temp_directory_path().string());
    fs::remove_all(kRoot);
    return 0;
}
