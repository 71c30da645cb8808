#include "events/Incident.h"

#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "storage/AuFile.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace velyra {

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
    int32_t lastMarkTime = 0;

    for (const RawEvent& raw : *rawEvents_) {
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
            if (shockAdvised && item.time() - lastMarkTime > 200) {
                // The advised shock was never given: mark it.
                events_.push_back(EventItem::decode(catalogue_, RawEvent{8, 0, item.time()}));
                shockAdvised = false;
                lastMarkTime = item.time();
            }
            if (monitorItemListed && monitorIndex < events_.size() &&
                item.time() - events_[monitorIndex].time() <= 199) {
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
    return 1;
}

int Incident::writeTemporaryVoiceFile() {
    if (!voice_) return 1;
    voiceFile_.clear();
    const wxString path = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + wxFILE_SEP_PATH + "SavVlrAU");
    if (path.empty() || !writeAuFile(path, *voice_)) {
        if (!path.empty()) wxRemoveFile(path);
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

} // namespace velyra
