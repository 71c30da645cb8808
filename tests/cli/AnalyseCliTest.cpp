// The analyse verbs of velyra-cli, and the JSON they and `synth --truth` print.
#include "cli/DeviceCliCases.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace velyra {
namespace {

using nlohmann::json;

// Putting the top-level keys into a set makes the comparisons ignore order and report an extra or
// missing key as a mismatch.
std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.insert(it.key());
    return keys;
}

// Null stands for a figure that could not be measured. Every other value must be a number.
bool timeOrNull(const json& v) { return v.is_null() || v.is_number(); }

// Exactly the review's keys, with times, rates and fractions as numbers or null.
void expectReviewShape(const json& j) {
    // Set equality fails on any added or dropped key as well as on a renamed one.
    EXPECT_EQ(keysOf(j), (std::set<std::string>{"incident", "impedance", "compressions", "summary", "pauses", "shocks",
                                                 "analyses", "times", "rhythm", "beats"}));
    EXPECT_TRUE(j["incident"].is_string());
    EXPECT_TRUE(j["impedance"].is_boolean());
    EXPECT_EQ(keysOf(j["summary"]), (std::set<std::string>{"count", "analysed_seconds", "ccf", "median_rate",
                                                            "in_target", "compressions_per_minute"}));
    // The count must be an integer, while the other summary figures may be null.
    EXPECT_TRUE(j["summary"]["count"].is_number_integer());
    for (const char* k : {"analysed_seconds", "ccf", "median_rate", "in_target", "compressions_per_minute"})
        EXPECT_TRUE(timeOrNull(j["summary"][k])) << k;
    for (const json& p : j["pauses"]) EXPECT_EQ(keysOf(p), (std::set<std::string>{"start", "end"}));
    for (const json& s : j["shocks"]) {
        EXPECT_EQ(keysOf(s), (std::set<std::string>{"number", "time", "energy", "pre_shock_pause", "post_shock_pause"}));
        EXPECT_TRUE(s["energy"].is_string());
        EXPECT_TRUE(timeOrNull(s["pre_shock_pause"]) && timeOrNull(s["post_shock_pause"]));
    }
    for (const json& a : j["analyses"]) {
        EXPECT_EQ(keysOf(a), (std::set<std::string>{"time", "seconds", "verdict"}));
        EXPECT_TRUE(a["verdict"].is_string());
    }
    // Only the key set of `times` is checked here, because each of its entries may be null.
    EXPECT_EQ(keysOf(j["times"]), (std::set<std::string>{"pads_on", "first_analysis", "first_shock", "first_compression"}));
    for (const json& w : j["rhythm"]) {
        EXPECT_EQ(keysOf(w), (std::set<std::string>{"start", "end", "label"}));
        const std::string label = w["label"];
        EXPECT_TRUE(label == "organised" || label == "fibrillation" || label == "asystole" || label == "compressions")
            << label;
    }
    for (const char* list : {"compressions", "beats"}) {
        ASSERT_TRUE(j[list].is_array());
        for (const json& t : j[list]) {
            ASSERT_TRUE(t.is_number());
            // 0.01 s resolution.
            EXPECT_NEAR(t.get<double>() * 100, std::round(t.get<double>() * 100), 1e-6);
        }
    }
}

json jsonOf(const test::CommandResult& r) {
    EXPECT_EQ(0, r.status) << r.out;
    // Only the first line of standard output is parsed, so the JSON document must be printed on a
    // single line.
    return json::parse(r.out.substr(0, r.out.find('\n')));
}

// The macro and the literal concatenate at compile time. The trailing space lets callers append
// the work directory directly.
const std::string kCli = VELYRA_RUN_DIR "/velyra-cli --workdir ";
const std::string kCatalogue = " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";

// All the groups share one work directory and run in order: the card made first is the one `card
// analyse` reads, and the record saved second is the one `records analyse` finds.
TEST(AnalyseCli, EachSourceAnalysesWhatItsReadReads) {
    test::TempWorkDir dir;
    test::expectCliCases(dir, "card", {{"make card --incidents 2", 0, "incidents\t2"}});
    test::expectCliCases(dir, "records", {{"save --synth --device zuz --surname Doe", 0, "saved\tSubject0001"}});
    // Statuses follow the CLI's conventions: 0 success, 1 not found, 2 usage error, 3 input
    // missing or unreadable.
    test::expectCliCases(dir, "zuz", {
        {"analyse 2 --emulate", 0, "impedance\tyes\ncompressions\t"},
        {"analyse 2 --emulate", 0, "\nshock\t2\t"},
        {"analyse 2 --emulate --json", 0, "{\"incident\":\"ZUZ12345678270226143005\",\"impedance\":true,"},
        {"analyse 7 --emulate", 1, "no incident at 7"},
        {"analyse 0 --emulate", 2, "POSITION counts from 1"},
        {"analyse x --emulate", 2, "POSITION"},
        {"analyse --emulate", 2, "takes one argument"},
        {"read 2 --emulate --json", 2, "--json goes with zuz analyse"},
    });
    test::expectCliCases(dir, "datacell", {
        {"analyse 1 --emulate usb", 0, "impedance\tno (compressions not measurable)\n"},
        {"analyse 1 --emulate usb", 0, "\nshock\t1\t42.00 s\t150J\tpre -\tpost -\t"},
        {"analyse 1 --emulate parallel --json", 0, "\"impedance\":false,\"compressions\":[],"},
        {"analyse 9 --emulate usb", 1, "no incident at 9"},
    });
    test::expectCliCases(dir, "card", {
        {"analyse card 2", 0, "impedance\tyes\n"},
        {"analyse card 2 --json", 0, "\"impedance\":true"},
        {"analyse card", 2, "takes DIR and POSITION"},
        {"analyse nowhere 1", 3, "no HXU card"},
    });
    test::expectCliCases(dir, "records", {
        {"analyse ZUZ12345678010326143005", 0, "compressions\t"},
        {"analyse ZUZ12345678010326143005 --json", 0, "\"incident\":\"ZUZ12345678010326143005\""},
        {"analyse NOSUCHKEY", 1, "no record NOSUCHKEY"},
        {"analyse", 2, "takes KEY only"},
        {"analyse ZUZ12345678010326143005 --jsn", 2, "unknown option --jsn"},
    });
}

TEST(AnalyseCli, JsonHasExactlyTheReviewKeys) {
    test::TempWorkDir dir;
    const json zuz = jsonOf(test::runCommand(kCli + dir.path() + " zuz analyse 2 --emulate --json" + kCatalogue));
    expectReviewShape(zuz);
    // A count above 100 shows the emulated incident really yields compressions rather than an
    // empty list.
    EXPECT_GT(zuz["summary"]["count"].get<int>(), 100);
    EXPECT_EQ(zuz["shocks"].size(), 2u);
    EXPECT_EQ(zuz["shocks"][0]["energy"], "150J");

    // Without impedance the CPR figures are not measurable: null, not zero.
    const json cell = jsonOf(test::runCommand(kCli + dir.path() + " datacell analyse 1 --emulate usb --json" + kCatalogue));
    expectReviewShape(cell);
    EXPECT_TRUE(cell["summary"]["ccf"].is_null());
    EXPECT_TRUE(cell["times"]["first_compression"].is_null());
    ASSERT_EQ(cell["shocks"].size(), 2u);
    EXPECT_TRUE(cell["shocks"][0]["pre_shock_pause"].is_null());
    // Without impedance the windows of the prompted CPR periods, 44.5-164.5 s and
    // 187.5-217.5 s, are labelled compressions (their ECG shows the compressions),
    // never a rhythm; no other window is.
    int compressionWindows = 0;
    for (const json& w : cell["rhythm"]) {
        bool inCpr = false;
        // A window overlaps a period when it ends after the period starts and starts before it
        // ends. For example, a window from 40 to 45 overlaps 44.5-164.5 because 45 > 44.5 and 40 <
        // 164.5.
        for (const auto& [from, to] : {std::pair{44.5, 164.5}, std::pair{187.5, 217.5}})
            inCpr |= w["end"].get<double>() > from && w["start"].get<double>() < to;
        // Each window is labelled compressions exactly when it overlaps a CPR period, so a stray
        // compressions label and a missing one both fail.
        EXPECT_EQ(w["label"] == "compressions", inCpr) << w;
        compressionWindows += w["label"] == "compressions";
    }
    // More than 30 such windows keeps the check above from passing on an almost empty rhythm list.
    EXPECT_GT(compressionWindows, 30);
    EXPECT_FALSE(cell["times"]["first_shock"].is_null());
}

TEST(AnalyseCli, SynthTruthHasTheSameShapeAndTheCompressionsPlaced) {
    test::TempWorkDir dir;
    // The truth file is named relative to the work directory, which is where `dir.read` finds it.
    const test::CommandResult r = test::runCommand(kCli + dir.path() + " synth rescue --device zuz --truth truth.json" + kCatalogue);
    ASSERT_EQ(0, r.status) << r.out;
    const json truth = json::parse(dir.read("truth.json"));
    expectReviewShape(truth);
    EXPECT_EQ(truth["incident"], "ZUZ12345678010326143005");
    // The rescue's two CPR periods, 120 s and 30 s at 110/min with breaths.
    EXPECT_GT(truth["summary"]["count"].get<int>(), 200);
    EXPECT_NEAR(truth["summary"]["median_rate"].get<double>(), 110.0, 3.0);

    // At the recorded scale most compressions clip the 8-bit channel; the truth still places them all.
    const test::CommandResult clipped = test::runCommand(kCli + dir.path() +
        " synth clipped --device zuz --compression-ohms 2.5 --icg-noise-ohms 0.08 --truth clipped.json" + kCatalogue);
    ASSERT_EQ(0, clipped.status) << clipped.out;
    const std::string icg = dir.read("clipped.icg");
    // Zero bytes in the generated ICG file are counted as samples clipped at the bottom of the
    // channel. More than 1000 shows clipping really happened.
    EXPECT_GT(std::count(icg.begin(), icg.end(), '\0'), 1000);
    // The clipped run's truth count equals the first run's, so the truth places compressions
    // whatever the channel could record.
    EXPECT_EQ(json::parse(dir.read("clipped.json"))["summary"]["count"], truth["summary"]["count"]);

    // --truth without its FILE.
    EXPECT_EQ(2, test::runCommand(kCli + dir.path() + " synth rescue" + kCatalogue + " --truth").status);
}

} // namespace
} // namespace velyra
