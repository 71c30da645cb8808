#pragma once

#include "events/EventItem.h"
#include "events/RawEvent.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace velyra {

class EventCatalogue;
class ProgressReporter;

using SampleBuffer = std::vector<uint8_t>;

// One incident's data, read from a device or loaded from the repository.
// Buffers exist only for the signals that were recorded.
class Incident {
public:
    static constexpr std::size_t kEcgCapacity = 51200;
    static constexpr std::size_t kIcgCapacity = 51200;
    static constexpr std::size_t kVoiceCapacity = 1228800;
    static constexpr double kIcgGain = 194.0276; // ADC units per ohm

    Incident(const EventCatalogue& catalogue, const wxString& name);
    ~Incident();
    Incident(const Incident&) = delete;
    Incident& operator=(const Incident&) = delete;

    const wxString& name() const { return name_; }
    // When the incident started (local time), as its source found it; invalid
    // when not known. The saved record's base time.
    const wxDateTime& startTime() const { return startTime_; }
    void setStartTime(const wxDateTime& start) { startTime_ = start; }
    const EventCatalogue& catalogue() const { return catalogue_; }

    // Created empty on first call.
    SampleBuffer& ecg();
    SampleBuffer& icg();
    SampleBuffer& voice();
    RawEventList& rawEvents();
    bool hasEcg() const { return ecg_ != nullptr; }
    bool hasIcg() const { return icg_ != nullptr; }
    bool hasVoice() const { return voice_ != nullptr; }
    bool hasRawEvents() const { return rawEvents_ != nullptr; }

    const std::vector<EventItem>& events() const { return events_; }

    // The voice file's path when that file exists, else empty.
    wxString voiceFilePath() const;
    const wxString& voiceFile() const { return voiceFile_; }
    void setVoiceFile(const wxString& path, bool stored);
    bool voiceFileStored() const { return voiceFileStored_; }

    // Drops every buffer and the events, forgets the voice file and deletes
    // the display cache.
    void clear();

    // -1 without raw events, else 1; a list already built is left alone.
    int buildEventList();
    // 1 without voice, 2 when written, -3 when writing failed.
    int writeTemporaryVoiceFile();
    // -1 without ECG, else 0. Writes "<name>_ecg.sig" in the working directory.
    int formatEcgForDisplay(ProgressReporter* progress = nullptr);
    wxString displayCachePath() const;

    // Writes "<name>.header", ".dat", ".evt" and, with a voice file, ".au"
    // into the folder (a record's staging folder; "Repository" by default), the header's base time
    // being the start time (the moment of saving when that is not known): 4 saved with voice, 0 without; -1 when the folder,
    // the signal files or the event file cannot be written (or there is no
    // ECG or no event list); -3 when the WFDB record cannot be created; -4
    // when a stored voice file cannot be copied, -5 when a temporary one
    // cannot be moved. A failed save leaves none of the record's files behind,
    // so it can be tried again; a temporary voice file stays where it was.
    int saveToRepository(const wxString& folder = "Repository");
    // Reads the record named name() found on the WFDB path: 1 with voice,
    // 3 without; the library's negative result when the record cannot be
    // opened (-2 for a record without one or two signals); -2 (one signal) or
    // -3 (two) when its signal file is damaged; -3 when the event file is missing.
    int loadFromRepository();

private:
    void deleteDisplayCache() const;

    const EventCatalogue& catalogue_;
    wxString name_;
    wxDateTime startTime_;
    std::unique_ptr<SampleBuffer> ecg_;
    std::unique_ptr<SampleBuffer> icg_;
    std::unique_ptr<SampleBuffer> voice_;
    std::unique_ptr<RawEventList> rawEvents_;
    std::vector<EventItem> events_;
    wxString voiceFile_;
    bool voiceFileStored_ = false;
};

} // namespace velyra
