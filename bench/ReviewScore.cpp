// The review's figures on the real recordings of tests/data/ecg (see its README):
// beats scored one to one within 150 ms against the database's reference beats
// (record 100) or the reference detector gqrs (208, a103l; outside a103l's
// artefact bursts), and the fibrillation windows per recording. Prints one line
// per figure; the tests hold the limits, this shows where the analysis stands.
//   usage: bench_review_score [--verbose] [DATA_DIR]
#include "analysis/CaseAnalysis.h"
#include "analysis/QrsDetector.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace velyra::analysis;

std::vector<uint8_t> bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<double> times(const std::string& path) {
    std::ifstream in(path);
    std::vector<double> out;
    for (double t; in >> t;) out.push_back(t);
    return out;
}

std::vector<Span> spans(const std::string& path) {
    std::ifstream in(path);
    std::vector<Span> out;
    for (Span s; in >> s.start >> s.end;) out.push_back(s);
    return out;
}

bool inside(const std::vector<Span>& spans, double t) {
    for (const Span& s : spans)
        if (t >= s.start && t < s.end) return true;
    return false;
}

std::vector<double> outside(const std::vector<double>& t, const std::vector<Span>& excluded) {
    std::vector<double> out;
    for (double x : t)
        if (!inside(excluded, x)) out.push_back(x);
    return out;
}

bool verbose = false;  // --verbose: the time of each missed and extra beat

void score(const char* what, const std::vector<double>& reference, const std::vector<double>& found) {
    int tp = 0, fp = 0, fn = 0;
    std::size_t j = 0;
    const auto extra = [&](double t) { ++fp; if (verbose) std::printf("  extra %.2f\n", t); };
    for (double t : reference) {
        while (j < found.size() && found[j] < t - 0.15) extra(found[j++]);
        if (j < found.size() && found[j] <= t + 0.15) { ++tp; ++j; }
        else { ++fn; if (verbose) std::printf("  missed %.2f\n", t); }
    }
    while (j < found.size()) extra(found[j++]);
    std::printf("%-44s reference %5zu  found %5zu  missed %4d  extra %4d  Se %.2f %%  +P %.2f %%\n", what,
                reference.size(), found.size(), fn, fp, 100.0 * tp / (tp + fn), 100.0 * tp / (tp + fp));
}

void windows(const char* what, const std::vector<RhythmWindow>& rhythm, const std::vector<Span>& excluded) {
    int counts[4] = {0, 0, 0, 0}, fibrillationOutside = 0;
    for (const RhythmWindow& w : rhythm) {
        ++counts[static_cast<int>(w.label)];
        bool overlaps = false;
        for (const Span& s : excluded) overlaps |= s.end > w.start && s.start < w.end;
        if (w.label == RhythmLabel::Fibrillation && !overlaps) ++fibrillationOutside;
    }
    std::printf("%-44s windows %4zu: organised %4d fibrillation %3d (outside bursts %3d) asystole %3d compressions %3d\n",
                what, rhythm.size(), counts[0], counts[1], fibrillationOutside, counts[2], counts[3]);
}

CaseAnalysis review(const std::vector<uint8_t>& ecg) {
    CaseInput input;
    input.name = "real";
    input.ecg = &ecg;
    return analyseCase(input);
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = VELYRA_TEST_DATA_DIR "/ecg";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--verbose") verbose = true;
        else dir = argv[i];
    }
    dir += "/";
    {
        const std::vector<uint8_t> ecg = bytes(dir + "100_MLII_whole.u8");
        const std::vector<double> reference = times(dir + "100_whole.atr.txt");
        const CaseAnalysis c = review(ecg);
        score("100 whole, detector vs 100.atr", reference, detectQrs(ecg, kSampleRate));
        score("100 whole, review's beats vs 100.atr", reference, c.beats);
        windows("100 whole", c.rhythm, {});
    }
    for (const char* name : {"208x", "a103l"}) {
        const std::string record = name;
        const std::vector<uint8_t> ecg = bytes(dir + (record == "208x" ? "208x_MLII.u8" : "a103l_II.u8"));
        const std::vector<Span> bursts = record == "a103l" ? spans(dir + "a103l.artefact.txt") : std::vector<Span>{};
        const std::vector<double> reference = outside(times(dir + record + ".gqrs.txt"), bursts);
        const CaseAnalysis c = review(ecg);
        score((record + ", detector vs gqrs (outside bursts)").c_str(), reference,
              outside(detectQrs(ecg, kSampleRate), bursts));
        score((record + ", review's beats vs gqrs (outside bursts)").c_str(), reference, outside(c.beats, bursts));
        windows(name, c.rhythm, bursts);
    }
    {
        const CaseAnalysis c = review(bytes(dir + "cu01_ECG.u8"));
        const double onset = 64.2;
        int found = 0, fibrillation = 0, organised = 0, kept = 0;
        for (const RhythmWindow& w : c.rhythm) {
            const bool vf = w.label == RhythmLabel::Fibrillation;
            if (w.start >= onset) { ++fibrillation; found += vf; }
            else if (w.end <= onset) { ++organised; kept += !vf; }
        }
        std::printf("%-44s fibrillation found %d/%d (Se %.1f %%), organised kept %d/%d (Sp %.1f %%)\n", "cu01", found,
                    fibrillation, 100.0 * found / fibrillation, kept, organised, 100.0 * kept / organised);
    }
    return 0;
}
