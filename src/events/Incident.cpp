#include "events/Incident.h"

#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "storage/AuFile.h"
#include "storage/NewFile.h"
#include "storage/ProgramTempFolder.h"
#include "storage/RecordLimits.h"
#include "storage/SafeReplaceFile.h"
#include "storage/WfdbWrapper.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace velyra {

namespace {



wxString absolute(const wxString& path) {
    wxFileName name(path);
    name.MakeAbsolute();
    return name.GetFullPath();
}

// Through a temporary file beside the target: a copy cut short by a full
// disk never leaves part of a file under the record's name.
bool copyReplacing(const wxString& from, const wxString& to) {
    wxLogNull quiet;
    wxFFile in(from, "rb");
    if (!in.IsOpened()) return false;
    SafeReplaceFile out(to);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const std::size_t n = in.Read(buffer.data(), buffer.size());
        if (n == 0) break;
        if (!out.write(buffer.data(), n)) return false;
    }
    return !in.Error() && out.commit();
}

// A copy, not a rename: the temporary folder may lie on another file system,
// and the record's file is created as every record file is.
bool moveOutOfTemporaryFolder(const wxString& from, const wxString& to) {
    if (!copyReplacing(from, to)) return false;
    wxLogNull quiet;
    wxRemoveFile(from); // the target is whole: a source left behind is only a spare copy
    return true;
}

// The files one save creates. Unless the save completes, the ones in the
// repository are removed again: the viewer refuses to save over a header
// that exists, so a half-written record would make the incident unsaveable.
class RecordFiles {
public:
    ~RecordFiles() {
        wxLogNull quiet;
        for (const wxString& f : scratch_)
            if (wxFileExists(f)) wxRemoveFile(f);
        if (!kept_)
            for (const wxString& f : written_) wxRemoveFile(f);
    }
    void scratch(const wxString& file) { scratch_.push_back(file); }
    void written(const wxString& file) { written_.push_back(file); }
    void keep() { kept_ = true; }

private:
    std::vector<wxString> scratch_;
    std::vector<wxString> written_;
    bool kept_ = false;
};

} // namespace

Incident::Incident(const EventCatalogue& catalogue, const wxString& name) : catalogue_(catalogue), name_(name) {}

Incident::~Incident() { deleteDisplayCache(); }

template <typename T>
static T& createOnFirstUse(std::unique_ptr<T>& holder, std::size_t capacity) {
    if (!holder) {
        holder = std::make_unique<T>();
        holder->reserve(capacity);
    }
    return *holder;
}

SampleBuffer& Incident::ecg() { return createOnFirstUse(ecg_, kEcgCapacity); }
SampleBuffer& Incident::icg() { return createOnFirstUse(icg_, kIcgCapacity); }
SampleBuffer& Incident::voice() { return createOnFirstUse(voice_, kVoiceCapacity); }
RawEventList& Incident::rawEvents() { return createOnFirstUse(rawEvents_, 0); }

wxString Incident::voiceFilePath() const {
    if (voiceFile_.empty() || !wxFileExists(voiceFile_)) return wxString();
    return wxFileName(voiceFile_).GetFullPath();
}

void Incident::setVoiceFile(const wxString& path, bool stored) {
    voiceFile_ = path;
    voiceFileStored_ = stored;
}

wxString Incident::displayCachePath() const { return name_ + "_ecg.sig"; }

void Incident::deleteDisplayCache() const {
    const wxString cache = displayCachePath();
    if (wxFileExists(cache)) wxRemoveFile(cache);
}

void Incident::clear() {
    ecg_.reset();
    icg_.reset();
    voice_.reset();
    rawEvents_.reset();
    events_.clear();
    voiceFile_.clear();
    voiceFileStored_ = false;
    deleteDisplayCache();
}

int Incident::buildEventList() {
    if (!rawEvents_) return -1;
    if (!events_.empty()) return 1;

    std::string energyText;
    bool manualMode = false;
    bool checkPatientSeen = false;
    bool shockAdvised = false;
    int shockNumber = 1;
    std::size_t monitorIndex = 0;
    bool monitorItemListed = false; // only an item a MONITOR added may be taken back
    int64_t lastMarkTime = 0; // differences of two 32-bit times need 33 bits
    std::size_t negativeTimes = 0;

    for (const RawEvent& raw : *rawEvents_) {
        // A time counts samples from the recording's start: a negative one is
        // damage, and would show and place as no real moment.
        if (raw.time < 0) {
            ++negativeTimes;
            continue;
        }
        EventItem item = EventItem::decode(catalogue_, raw);
        const std::string& m = item.mnemonic();

        if (m == "EV_ALGO_CHANGE") {
            const bool advised = item.subMnemonic() == "AL_SHOCK" && !manualMode;
            item.setListed(advised);
            if (advised) shockAdvised = true;
        } else if (m == "EV_SYS_MANUAL") {
            manualMode = true;
        } else if (m == "EV_SYS_CHKPAT") {
            checkPatientSeen = true;
            if (shockAdvised && int64_t{item.time()} - lastMarkTime > 200) {
                // The advised shock was never given: mark it.
                events_.push_back(EventItem::decode(catalogue_, RawEvent{8, 0, item.time()}));
                shockAdvised = false;
                lastMarkTime = item.time();
            }
            if (monitorItemListed && monitorIndex < events_.size() &&
                int64_t{item.time()} - events_[monitorIndex].time() <= 199) {
                events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(monitorIndex));
                monitorItemListed = false;
            }
        } else if (m == "EV_SYS_MONITOR") {
            manualMode = false;
            if (checkPatientSeen) checkPatientSeen = false;
            else item.setListed(false);
            events_.push_back(EventItem::decode(catalogue_, RawEvent{11, 2, item.time()}));
            monitorIndex = events_.size() - 1;
            monitorItemListed = true;
        } else if (m == "EV_SET_ENERGY_LEVEL") {
            const std::string prefix = "ELEVEL_";
            energyText = item.subMnemonic().compare(0, prefix.size(), prefix) == 0
                             ? item.subMnemonic().substr(prefix.size())
                             : std::string("XXXJ");
        } else if (m == "EV_SYS_SHOCK") {
            const wxString label = wxString::Format(_("SHOCK #%d"), shockNumber) + " (" + energyText + ")";
            item.setLabel(std::string(label.utf8_str()));
            ++shockNumber;
            shockAdvised = false;
        } else if (m == "EV_SYS_DUMP") {
            if (shockAdvised || manualMode) {
                item.setListed(true);
                shockAdvised = false;
            } else {
                item.setListed(false);
            }
            lastMarkTime = item.time();
        }

        if (item.listed()) events_.push_back(item);
    }
    if (negativeTimes > 0) wxLogWarning("Ignored %zu events with a negative time in %s", negativeTimes, name_);
    return 1;
}

int Incident::writeTemporaryVoiceFile() {
    if (!voice_) return 1;
    voiceFile_.clear();
    wxFile file;
    wxString path;
    if (!CreateProgramTempFile("SavVlrAU", wxString(), file, path)) return -3;
    if (!writeAuFile(file, *voice_) || !file.Close()) {
        file.Close();
        wxRemoveFile(path);
        return -3;
    }
    voiceFile_ = path;
    voiceFileStored_ = false;
    return 2;
}

int Incident::formatEcgForDisplay(ProgressReporter* progress) {
    if (!ecg_) return -1;
    SilentProgress silent;
    // A cache that cannot be written is reported by the viewer that misses it.
    writeEcgDisplayCache(*ecg_, displayCachePath(), progress ? *progress : silent);
    return 0;
}

int Incident::saveToRepository(const wxString& folder) {
    wxLogMessage("Saving to repository");
    const auto inRepository = [&](const wxString& file) { return folder + wxFILE_SEP_PATH + file; };
    if (!wxDirExists(folder)) {
        bool made;
        {
            wxLogNull quiet;
            made = MakePrivateFolder(folder);
        }
        if (!made) {
            wxLogError("Failed to create Repository Directory");
            return -1;
        }
    }
    // Without events the record would be refused at the end anyway: write nothing.
    if (!ecg_ || !rawEvents_) return -1;

    const wxString header = name_ + ".header";
    const wxString signals = name_ + ".dat";
    RecordFiles files;
    // Written in place: a failed save removes them, and the folder is a
    // record's staging folder whenever the index is to follow.
    files.written(inRepository(header));
    files.written(inRepository(signals));
    {
        WfdbWrapper wfdb;
        wfdb.setOutputFolder(folder);
        const int created = icg_ ? wfdb.createEcgIcgRecord(name_, kIcgGain, WfdbWrapper::kAdcZero, startTime_)
                                 : wfdb.createEcgRecord(name_, WfdbWrapper::kAdcZero, startTime_);
        if (created != 0) {
            wxLogError("Couldn't create WFDB : %d", created);
            return -3;
        }
        const SampleBuffer& ecg = *ecg_;
        for (std::size_t i = 0; i < ecg.size(); ++i) {
            wfdb.setSample(0, ecg[i]);
            // The ICG runs beside the ECG; should it end early, its zero level keeps the frames whole.
            if (icg_) wfdb.setSample(1, i < icg_->size() ? (*icg_)[i] : WfdbWrapper::kAdcZero);
            const int written = wfdb.writeFrame();
            if (written < 0) {
                wxLogError("Couldn't write WFDB : %d", written);
                return -1;
            }
        }
        const int finished = wfdb.finishRecord(name_);
        if (finished != 0) {
            wxLogError("Couldn't write WFDB : %d", finished);
            return -1;
        }
    }

    std::vector<uint8_t> bytes(rawEvents_->size() * RawEvent::kSize);
    for (std::size_t i = 0; i < rawEvents_->size(); ++i) (*rawEvents_)[i].toBytes(&bytes[i * RawEvent::kSize]);
    const wxString eventsTarget = inRepository(name_ + ".evt");
    SafeReplaceFile events(eventsTarget);
    if (!events.write(bytes.data(), bytes.size()) || !events.commit()) {
        wxLogError("Failed to write event file");
        return -1;
    }
    files.written(eventsTarget);

    int result = 0;
    if (!voiceFile_.empty() && wxFileExists(voiceFile_)) {
        const wxString target = inRepository(name_ + ".au");
        if (voiceFileStored_) {
            if (!copyReplacing(voiceFile_, target)) return -4;
        } else if (!moveOutOfTemporaryFolder(voiceFile_, target)) {
            return -5;
        }
        voiceFile_ = absolute(target);
        voiceFileStored_ = true; // the repository's own copy now
        result = 4;
    }
    files.keep();
    return result;
}

int Incident::loadFromRepository() {
    wxLogMessage("Loading from repository");
    clear();
    wxString folder;
    {
        WfdbWrapper wfdb;
        const int signals = wfdb.openRecord(name_);
        if (signals < 0) {
            wxLogError("openFile fail");
            return signals;
        }
        if (signals != 1 && signals != 2) {
            // Not an ECG record of ours: nothing to show.
            wxLogError("openFile fail");
            return -2;
        }
        SampleBuffer& ecg = this->ecg();
        SampleBuffer* icg = signals == 2 ? &this->icg() : nullptr;
        const long length = wfdb.recordLength();
        // Nothing a header merely claims is allocated: a record is a day at most.
        if (length > limits::kEcgSamples) {
            wxLogError("%s", wxString::Format("Refused record %s: %ld samples are more than a day's", name_, length));
            return -2;
        }
        for (long i = 0; i < length; ++i) {
            if (wfdb.readFrame() <= 0) return icg ? -3 : -2;
            ecg.push_back(static_cast<uint8_t>(wfdb.sample(0)));
            if (icg) icg->push_back(static_cast<uint8_t>(wfdb.sample(1)));
        }
        folder = wxFileName(wfdb.findFile("header", name_)).GetPath();
    }

    const wxString eventsPath = folder + wxFILE_SEP_PATH + name_ + ".evt";
    wxFFile in;
    if (wxFileExists(eventsPath)) {
        wxLogNull quiet;
        in.Open(eventsPath, "rb");
    }
    if (!in.IsOpened()) return -3;
    if (in.Length() > limits::kEventBytes) {
        wxLogError("%s", "Refused record " + name_ + ": its event file is larger than any real one");
        return -3;
    }
    RawEventList& events = rawEvents();
    uint8_t record[RawEvent::kSize];
    for (;;) {
        const std::size_t got = in.Read(record, 2);
        if (got == 0) break;
        if (got < 2) {
            wxLogWarning("No read code");
            break;
        }
        if (in.Read(record + 2, 4) < 4) {
            wxLogWarning("No read param");
            break;
        }
        if (in.Read(record + 6, 4) < 4) {
            wxLogWarning("No read samps");
            break;
        }
        events.push_back(RawEvent::fromBytes(record));
    }
    if (static_cast<wxFileOffset>(events.size() * RawEvent::kSize) != in.Length())
        wxLogWarning("Didn't retrieve all incidents from file");

    const wxString voice = folder + wxFILE_SEP_PATH + name_ + ".au";
    if (!wxFileExists(voice)) return 3;
    if (!voiceFile_.empty()) {
        wxLogMessage("Had to clear auFilename unexpectedly");
        voiceFile_.clear();
    }
    voiceFile_ = voice;
    voiceFileStored_ = true;
    return 1;
}

} // namespace velyra
