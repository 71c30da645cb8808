// EDF+ exports read back by two independent readers: EDFlib's own reading
// side and BioSig's save2gdf (biosig-tools).
#include "export/EdfExport.h"
#include "export/ExportFixture.h"
#include "export/EventText.h"

#include <edflib.h>

#include <cmath>
#include <vector>

namespace velyra {
namespace {

using namespace test;

// The device to simulate, the record key it is built under, and whether that device also records
// impedance as a second signal.
struct EdfCase {
    sim::DeviceKind kind;
    const char* key;
    bool impedance;
};

// Removes trailing blanks from an EDF header field; a field of only blanks becomes empty, because
// npos + 1 wraps to 0.
std::string trimmed(const char* text) {
    std::string s = text;
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

class EdfExportTest : public ::testing::TestWithParam<EdfCase> {};

TEST_P(EdfExportTest, EdflibReadsSamplesAnnotationsAndStart) {
    TempWorkDir dir;
    const EdfCase c = GetParam();
    const ExportRecord record = syntheticRecord(c.kind, c.key);
    wxString error;
    // false leaves out patient details, as the deidentification test shows.
    ASSERT_TRUE(writeEdf(record, "out.edf", false, error)) << error;

    edf_hdr_struct hdr{};
    // A negative handle means EDFlib rejected the file; hdr.filetype then holds its error code.
    const int h = edfopen_file_readonly("out.edf", &hdr, EDFLIB_READ_ALL_ANNOTATIONS);
    ASSERT_GE(h, 0) << "EDFlib refused the file: " << hdr.filetype;
    EXPECT_EQ(EDFLIB_FILETYPE_EDFPLUS, hdr.filetype);
    ASSERT_EQ(c.impedance ? 2 : 1, hdr.edfsignals);
    EXPECT_EQ(std::string("Subject0007"), hdr.admincode);
    EXPECT_EQ(2026, hdr.startdate_year);
    EXPECT_EQ(3, hdr.startdate_month);
    EXPECT_EQ(1, hdr.startdate_day);
    EXPECT_EQ(14, hdr.starttime_hour);
    EXPECT_EQ(30, hdr.starttime_minute);
    EXPECT_EQ(5, hdr.starttime_second);
    EXPECT_EQ("ECG", trimmed(hdr.signalparam[0].label));
    EXPECT_EQ("mV", trimmed(hdr.signalparam[0].physdimension));
    // datarecord_duration counts units of 1/EDFLIB_TIME_DIMENSION s, so samples per record × that
    // dimension ÷ duration is samples per second.
    const double rate = static_cast<double>(hdr.signalparam[0].smp_in_datarecord) * EDFLIB_TIME_DIMENSION /
                        static_cast<double>(hdr.datarecord_duration);
    EXPECT_NEAR(170.66, rate, 1e-9);

    const Incident& incident = *record.incident;
    // ecg() is reached through const_cast on the const incident.
    const SampleBuffer& ecg = const_cast<Incident&>(incident).ecg();
    std::vector<double> read(ecg.size());
    ASSERT_EQ(static_cast<int>(ecg.size()), edfread_physical_samples(h, 0, static_cast<int>(ecg.size()), read.data()));
    int wrong = 0;
    for (std::size_t i = 0; i < ecg.size(); ++i)
        if (std::fabs(read[i] - (ecg[i] - 128) / 43.0) > 1e-9) ++wrong;
    EXPECT_EQ(0, wrong) << "ECG samples not (raw - 128) / 43 mV";

    if (c.impedance) {
        const SampleBuffer& icg = const_cast<Incident&>(incident).icg();
        EXPECT_EQ("Impedance", trimmed(hdr.signalparam[1].label));
        EXPECT_EQ("Ohm", trimmed(hdr.signalparam[1].physdimension));
        std::vector<double> z(icg.size());
        ASSERT_EQ(static_cast<int>(icg.size()), edfread_physical_samples(h, 1, static_cast<int>(icg.size()), z.data()));
        wrong = 0;
        for (std::size_t i = 0; i < icg.size(); ++i)
            if (std::fabs(z[i] - (icg[i] - 127) / Incident::kIcgGain) > 1e-5) ++wrong;
        EXPECT_EQ(0, wrong);
    }

    const auto& events = incident.events();
    // At least one annotation per event; the file may also hold the end-of-recording mark.
    ASSERT_GE(hdr.annotations_in_file, static_cast<long long>(events.size()));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        edf_annotation_struct a{};
        ASSERT_EQ(0, edf_get_annotation(h, static_cast<int>(i), &a));
        EXPECT_EQ(eventLabelUtf8(events[i]), a.annotation);
        // Event times are in samples; onsets are in EDFLIB_TIME_DIMENSION units.
        EXPECT_NEAR(events[i].time() / 170.66, static_cast<double>(a.onset) / EDFLIB_TIME_DIMENSION, 1e-4);
    }
    edfclose_file(h);
}

TEST_P(EdfExportTest, BiosigReadsTheSameFile) {
    TempWorkDir dir;
    const EdfCase c = GetParam();
    const ExportRecord record = syntheticRecord(c.kind, c.key);
    wxString error;
    ASSERT_TRUE(writeEdf(record, "out.edf", false, error)) << error;

    // save2gdf prints the header it read as JSON; stderr is captured too, so a missing tool shows
    // up in the failure message.
    const std::string json = runTool("save2gdf -JSON '" + dir.path() + "/out.edf'");
    std::size_t at = 0;
    ASSERT_EQ("EDF", jsonValue(json, "TYPE", at)) << "save2gdf (biosig-tools) missing? " << json;
    at = 0;
    EXPECT_EQ("2026-03-01 14:30:05.000000", jsonValue(json, "StartOfRecording", at));
    at = 0;
    // 8533 = 50 × 170.66, the samples of one 50-second data record; a shorter last record adds one
    // mark.
    const bool padded = record.incident->ecg().size() % 8533 != 0; // then the end of the recording is marked
    EXPECT_EQ(std::to_string(record.incident->events().size() + (padded ? 1 : 0)),
              jsonValue(json, "NumberOfGroupsOrUserSpecifiedEvents", at));
    at = json.find("\"EVENT\"");
    ASSERT_NE(std::string::npos, at);
    // The first shock event, or the first event if there is none.
    const EventItem& firstShock = [&]() -> const EventItem& {
        for (const EventItem& e : record.incident->events())
            if (e.mnemonic() == "EV_SYS_SHOCK") return e;
        return record.incident->events().front();
    }();
    EXPECT_NE(std::string::npos, json.find("\"Description\"\t: \"" + eventLabelUtf8(firstShock) + "\""));

    at = 0;
    // One digital step is 1/43 mV.
    EXPECT_NEAR(1.0 / 43, std::stod(jsonValue(json, "scaling", at)), 1e-6);
    EXPECT_EQ("mV", jsonValue(json, "PhysicalUnit", at));
    // BioSig's binary output holds the digital values: raw - 128 for the ECG.
    dir.write("bin/.keep", "");
    runTool("cd '" + dir.path() + "' && save2gdf -f=BIN out.edf bin/out.bin");
    const std::string raw = dir.read("bin/out.s01");
    const SampleBuffer& ecg = record.incident->ecg();
    ASSERT_GE(raw.size(), 2 * ecg.size());
    int wrong = 0;
    for (std::size_t i = 0; i < ecg.size(); ++i) {
        // Each value is a 16-bit little-endian signed word.
        const int v = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
        if (v != ecg[i] - 128) ++wrong;
    }
    EXPECT_EQ(0, wrong);
}

// The Aed case covers ECG alone and the Zuz case ECG with impedance; the parameter name says
// which.
INSTANTIATE_TEST_SUITE_P(Devices, EdfExportTest,
                         ::testing::Values(EdfCase{sim::DeviceKind::Aed, "AED12345678010326143005", false},
                                           EdfCase{sim::DeviceKind::Zuz, "ZUZ12345678010326143005", true}),
                         [](const auto& info) { return std::string(info.param.impedance ? "WithImpedance" : "EcgOnly"); });

// No patient text in the file unless asked; asked, EDFlib finds it.
TEST(EdfPatient, DeidentifiedUnlessAsked) {
    TempWorkDir dir;
    const ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    wxString error;
    ASSERT_TRUE(writeEdf(record, "plain.edf", false, error)) << error;
    ASSERT_TRUE(writeEdf(record, "named.edf", true, error)) << error;
    const std::string plain = dir.read("plain.edf");
    for (const char* text : {"Zimmermann", "Henrietta", "PID-98765", "1961", "14-JUL"})
        EXPECT_EQ(std::string::npos, plain.find(text)) << text;
    // Bytes 8 to 15 begin the patient field, which holds placeholders when the file is
    // deidentified.
    EXPECT_EQ("X X X X ", plain.substr(8, 8));

    edf_hdr_struct hdr{};
    // Only the header is needed here.
    const int h = edfopen_file_readonly("named.edf", &hdr, EDFLIB_DO_NOT_READ_ANNOTATIONS);
    ASSERT_GE(h, 0);
    EXPECT_STREQ("Zimmermann, Henrietta", hdr.patient_name);
    EXPECT_STREQ("PID-98765", hdr.patientcode);
    EXPECT_STREQ("14 jul 1961", hdr.birthdate);
    edfclose_file(h);
}

TEST(EdfWrite, FailedWriteLeavesNothing) {
    TempWorkDir dir;
    const ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    wxString error;
    // The finished file cannot take the place of a folder of that name.
    dir.write("taken.edf/keep", "x");
    EXPECT_FALSE(writeEdf(record, "taken.edf", false, error));
    // Only the folder remains: no finished file and no temporary file beside it.
    EXPECT_EQ(std::set<std::string>{"taken.edf"}, dir.entries(".", "taken.edf"));
    EXPECT_FALSE(writeEdf(record, "missing/out.edf", false, error));
    // Writing into a folder that does not exist fails without creating that folder.
    EXPECT_FALSE(dir.exists("missing"));
}

// A recording that does not fill its last 50-second data record: the samples
// come back exactly, the padding is marked where the recording ends.
TEST(EdfWrite, PartialLastDataRecordIsMarked) {
    TempWorkDir dir;
    ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    SampleBuffer& ecg = record.incident->ecg();
    // 1000 samples fewer, so the last data record is no longer full.
    ecg.resize(ecg.size() - 1000);
    wxString error;
    ASSERT_TRUE(writeEdf(record, "short.edf", false, error)) << error;
    edf_hdr_struct hdr{};
    const int h = edfopen_file_readonly("short.edf", &hdr, EDFLIB_READ_ALL_ANNOTATIONS);
    ASSERT_GE(h, 0);
    std::vector<double> read(ecg.size());
    ASSERT_EQ(static_cast<int>(ecg.size()), edfread_physical_samples(h, 0, static_cast<int>(ecg.size()), read.data()));
    int wrong = 0;
    for (std::size_t i = 0; i < ecg.size(); ++i)
        if (std::fabs(read[i] - (ecg[i] - 128) / 43.0) > 1e-9) ++wrong;
    EXPECT_EQ(0, wrong);
    bool marked = false;
    for (long long i = 0; i < hdr.annotations_in_file; ++i) {
        edf_annotation_struct a{};
        ASSERT_EQ(0, edf_get_annotation(h, static_cast<int>(i), &a));
        if (std::string(a.annotation) == "End of recording") {
            marked = true;
            // The mark sits at the last sample's time, size ÷ 170.66 s.
            EXPECT_NEAR(static_cast<double>(ecg.size()) / 170.66, static_cast<double>(a.onset) / EDFLIB_TIME_DIMENSION, 1e-4);
        }
    }
    EXPECT_TRUE(marked);
    edfclose_file(h);
}

} // namespace
} // namespace velyra
