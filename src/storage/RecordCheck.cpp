#include "storage/RecordCheck.h"

#include "events/RawEvent.h"
#include "storage/FilesystemPath.h"
#include "storage/RecordLimits.h"
#include "storage/wfdb/HeaderText.h"
#include "storage/wfdb/Session.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <array>
#include <cstring>
#include <filesystem>

namespace velyra {
namespace {

// The size of a regular file that is no link, or -1.
wxLongLong regularFileSize(const wxString& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path p = toFilesystemPath(path);
    if (!fs::is_regular_file(fs::symlink_status(p, error))) return -1;
    const std::uintmax_t size = fs::file_size(p, error);
    return error ? wxLongLong(-1) : wxLongLong(static_cast<wxLongLong_t>(size));
}

wxString number(wxLongLong value) { return value.ToString(); }

const char* const kUnopenable = "its signal file cannot be opened";
const char* const kUnreadable = "its signal file does not read as its header describes";
const char* const kNoDeviceValues = "its signal file holds values no device records";

// The devices' converters give 8 bits: any other value is damage.
bool isDeviceValue(int value) { return value >= 0 && value <= 255; }

// What the header must say: one or two signals, each in the record's own
// signal file, and a length from one sample to a day's.
bool checkHeader(const std::string& text, const wxString& key, wfdb::Header& header, wxString& why) {
    if (!wfdb::parseHeader(text, header)) return why = "its header is not a signal header", false;
    const std::size_t signals = header.signals.size();
    if (signals < 1 || signals > static_cast<std::size_t>(limits::kSignals))
        return why = wxString::Format("its header describes %zu signals, not 1 or 2", signals), false;
    for (const auto& s : header.signals)
        if (s.info.fname != key + ".dat")
            return why = "its header names the signal file \"" + s.info.fname + "\" instead of its own " + key + ".dat",
                   false;
    if (header.length <= 0 || header.length > limits::kEcgSamples)
        return why = wxString::Format("its header states %ld samples, not 1 to a day's", header.length), false;
    return true;
}

// The signal file holds exactly the frames the header states.
bool checkSignalSize(wxLongLong size, const wfdb::Header& header, wxString& why) {
    const wxLongLong expected = wxLongLong(header.length) * static_cast<long>(header.signals.size());
    if (size == expected) return true;
    why = "its signal file holds " + number(size) + " bytes, not the " + number(expected) + " its header states";
    return false;
}

} // namespace

bool IsRecordKey(const wxString& key) {
    if (key.empty() || key.length() > limits::kKeyLength) return false;
    for (wxUniChar c : key)
        if (!(c.IsAscii() && (wxIsalnum(c) || c == '_'))) return false;
    return true;
}

bool CheckRecordLoads(const wxString& folder, const wxString& key, wxString& why) {
    wxLogNull quiet;
    const wxString base = folder + wxFILE_SEP_PATH + key;
    const wxLongLong headerSize = regularFileSize(base + ".header");
    if (headerSize < 0) return why = "it has no header file", false;
    if (headerSize > limits::kHeaderBytes) return why = "its header file is larger than any header", false;
    std::string text(static_cast<std::size_t>(headerSize.GetValue()), '\0');
    {
        wxFFile in(base + ".header", "rb");
        if (!in.IsOpened() || in.Read(text.data(), text.size()) != text.size())
            return why = "its header file cannot be read", false;
    }
    wfdb::Header header;
    if (!checkHeader(text, key, header, why) || !checkSignalSize(regularFileSize(base + ".dat"), header, why))
        return false;

    const std::size_t signals = header.signals.size();
    wfdb::Session session;
    session.setwfdb(folder);
    std::array<wfdb::SignalInfo, wfdb::Session::kMaxSignals> info{};
    if (session.isigopen(key, info.data(), wfdb::Session::kMaxSignals) != static_cast<int>(signals))
        return why = kUnopenable, false;
    std::array<int, wfdb::Session::kMaxSignals> frame{};
    for (long i = 0; i < header.length; ++i) {
        if (session.getvec(frame.data()) != static_cast<int>(signals)) return why = kUnreadable, false;
        for (std::size_t s = 0; s < signals; ++s)
            if (!isDeviceValue(frame[s])) return why = kNoDeviceValues, false;
    }
    return CheckRecordEventsAndVoice(folder, key, why);
}

bool CheckRecordSignals(const wxString& key, const std::string& headerText, const std::uint8_t* signalBytes,
                        std::size_t size, wxString& why) {
    wfdb::Header header;
    if (!checkHeader(headerText, key, header, why) ||
        !checkSignalSize(wxLongLong(static_cast<wxLongLong_t>(size)), header, why))
        return false;
    // What opening the signal file refuses: a header the loader does not read.
    for (const auto& s : header.signals)
        if (s.info.fmt != 8 || s.info.spf != 1) return why = kUnopenable, false;

    // Read as the loader reads them: one byte per signal a frame, each the
    // difference from the signal's previous value, the sums checked at the end.
    const std::size_t signals = header.signals.size();
    std::array<wfdb::Format8Decoder, limits::kSignals> decoders;
    std::array<std::uint16_t, limits::kSignals> sums{};
    for (std::size_t s = 0; s < signals; ++s) decoders[s] = wfdb::Format8Decoder(header.signals[s].info.initval);
    const std::uint8_t* frame = signalBytes;
    for (long i = 0; i < header.length; ++i, frame += signals) {
        std::array<int, limits::kSignals> values{};
        for (std::size_t s = 0; s < signals; ++s) {
            values[s] = decoders[s].decode(frame[s]);
            if (decoders[s].outOfRange()) return why = kUnreadable, false;
            sums[s] = static_cast<std::uint16_t>(sums[s] + static_cast<unsigned>(values[s]));
        }
        if (i + 1 == header.length) {
            for (std::size_t s = 0; s < signals; ++s) {
                const auto& stated = header.signals[s];
                if (stated.hasChecksum && sums[s] != static_cast<std::uint16_t>(stated.info.cksum))
                    return why = kUnreadable, false;
            }
        }
        for (std::size_t s = 0; s < signals; ++s)
            if (!isDeviceValue(values[s])) return why = kNoDeviceValues, false;
    }
    return true;
}

bool CheckRecordEventsAndVoice(const wxString& folder, const wxString& key, wxString& why) {
    wxLogNull quiet;
    const wxString base = folder + wxFILE_SEP_PATH + key;
    const wxLongLong eventSize = regularFileSize(base + ".evt");
    if (eventSize < 0) return why = "it has no event file", false;
    if (eventSize > limits::kEventBytes || eventSize % RawEvent::kSize != 0)
        return why = "its event file is not a whole number of event records", false;

    const wxString voice = base + ".au";
    if (wxFileName::Exists(voice, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) {
        const wxLongLong voiceSize = regularFileSize(voice);
        if (voiceSize < 0 || voiceSize > limits::kVoiceSamples + limits::kAuHeaderBytes)
            return why = "its voice file is no voice recording of a day or less", false;
        char magic[4] = {};
        wxFFile in(voice, "rb");
        if (!in.IsOpened() || in.Read(magic, 4) != 4 || std::memcmp(magic, ".snd", 4) != 0)
            return why = "its voice file is not Sun audio", false;
    }
    return true;
}

} // namespace velyra
