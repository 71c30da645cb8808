#include "storage/wfdb/Session.h"

#include "storage/FilesystemPath.h"
#include "storage/NewFile.h"

#include <wx/crt.h>
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace velyra::wfdb {
namespace {

// A header is a few hundred bytes; anything far larger is not one, and is
// not read into memory.
constexpr std::uintmax_t kMaxHeaderBytes = 1 << 20;

bool isRegularFile(const wxString& path) {
    std::error_code ignored;
    // Not a folder, device or pipe: opening a pipe would wait for a writer.
    return std::filesystem::is_regular_file(toFilesystemPath(path), ignored);
}

std::uintmax_t fileSize(const wxString& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(toFilesystemPath(path), error);
    return error ? 0 : size;
}

bool isRecordName(const wxString& name) {
    if (name.empty()) return false;
    for (wxUniChar c : name)
        if (!(c.IsAscii() && (wxIsalnum(c) || c == '_'))) return false;
    return true;
}

std::FILE* createOutput(const wxString& path) {
    wxString problem;
    std::FILE* file = ReplaceWithNewStream(path, &problem);
    // Other failures are the caller's to word; a link is named here.
    if (!file && IsLink(path)) wxLogError("%s", problem);
    return file;
}

bool isSingleLine(const wxString& text) { return text.find_first_of("\r\n") == wxString::npos; }

// "H:M:S" or "H:M:S D/M/Y" into the header's "HH:MM:SS DD/MM/YYYY".
bool parseBaseTime(const std::string& text, std::string& out) {
    int v[6] = {};
    int count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    const char separators[] = {':', ':', ' ', '/', '/'};
    while (count < 6) {
        const auto [next, error] = std::from_chars(p, end, v[count]);
        if (error != std::errc()) return false;
        p = next;
        ++count;
        if (p == end) break;
        if (count == 6 || *p != separators[count - 1]) return false;
        ++p;
    }
    if (count != 3 && count != 6) return false;
    if (v[0] < 0 || v[0] > 23 || v[1] < 0 || v[1] > 59 || v[2] < 0 || v[2] > 59) return false;
    if (count == 6 && (v[3] < 1 || v[3] > 31 || v[4] < 1 || v[4] > 12 || v[5] < 1)) return false;
    char buffer[64];
    if (count == 3) std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", v[0], v[1], v[2]);
    else std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %02d/%02d/%04d", v[0], v[1], v[2], v[3], v[4], v[5]);
    out = buffer;
    return true;
}

} // namespace

bool Session::SignalFile::close() {
    if (!file) return true;
    const bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    return ok && closed;
}

void Session::groupByFile(const std::vector<wxString>& names, std::vector<std::unique_ptr<SignalFile>>& files) {
    files.clear();
    for (std::size_t s = 0; s < names.size(); ++s) {
        auto same = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f->name == names[s]; });
        if (same == files.end()) {
            files.push_back(std::make_unique<SignalFile>());
            files.back()->name = names[s];
            same = files.end() - 1;
        }
        (*same)->signals.push_back(static_cast<int>(s));
    }
    for (auto& f : files) f->frame.resize(f->signals.size());
}

std::vector<wxString> Session::pathEntries() const {
    const wxUniChar separator = wxString(wxPATH_SEP)[0];
    const bool driveLetters = separator == ';';
    std::vector<wxString> entries;
    wxString current;
    for (wxUniChar c : path_) {
        const bool isDrive = driveLetters && c == ':' && current.length() == 1 && wxIsalpha(current[0]);
        if (c == separator || (driveLetters && c == ':' && !isDrive)) {
            entries.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    entries.push_back(current);
    return entries;
}

wxString Session::wfdbfile(const wxString& type, const wxString& record) const {
    const wxString name = record + "." + type;
    for (const wxString& entry : pathEntries()) {
        wxFileName candidate(entry.empty() ? name : entry + wxFILE_SEP_PATH + name);
        if (!isRegularFile(candidate.GetFullPath())) continue;
        candidate.MakeAbsolute();
        return candidate.GetFullPath();
    }
    return wxString();
}

wxString Session::outputPath(const wxString& name) const {
    return outputFolder_.empty() ? name : outputFolder_ + wxFILE_SEP_PATH + name;
}

int Session::setsampfreq(double frequency) {
    if (!(frequency > 0.0)) return -1;
    frequency_ = frequency;
    return 0;
}

int Session::setbasetime(const wxString& text) {
    if (text.empty()) {
        const wxDateTime now = wxDateTime::Now();
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %02d/%02d/%04d", now.GetHour(), now.GetMinute(),
                      now.GetSecond(), now.GetDay(), static_cast<int>(now.GetMonth()) + 1, now.GetYear());
        baseTime_ = buffer;
        return 0;
    }
    std::string parsed;
    if (!parseBaseTime(std::string(text.utf8_str()), parsed)) return -1;
    baseTime_ = parsed;
    return 0;
}

int Session::osigfopen(const SignalInfo* signals, unsigned nsig) {
    closeOutputs();
    if (nsig > static_cast<unsigned>(kMaxSignals)) return -2;
    std::vector<wxString> names;
    for (unsigned s = 0; s < nsig; ++s) {
        const SignalInfo& info = signals[s];
        if (info.fmt != 8 || info.spf > 1 || info.fname.empty() || info.fname.find_first_of(" \t\r\n") != wxString::npos ||
            !isSingleLine(info.desc) || !isSingleLine(info.units) || info.units.find_first_of(" \t") != wxString::npos)
            return -2;
        for (unsigned o = 0; o < s; ++o)
            if ((signals[o].fname == info.fname) != (signals[o].group == info.group)) return -2;
        names.push_back(info.fname);
    }
    groupByFile(names, outputFiles_);
    for (auto& f : outputFiles_) {
        f->file = createOutput(outputPath(f->name));
        if (!f->file) {
            outputFiles_.clear();
            return -3;
        }
    }
    for (unsigned s = 0; s < nsig; ++s) outputs_.push_back({signals[s], Format8Encoder(signals[s].initval), 0});
    return static_cast<int>(nsig);
}

int Session::putvec(const int* vector) {
    if (outputs_.empty() || writeFailed_) return -1;
    if (framesWritten_ == 0) {
        // The header's initial value is the first sample, so the first stored difference is 0.
        for (std::size_t s = 0; s < outputs_.size(); ++s) {
            outputs_[s].info.initval = vector[s];
            outputs_[s].encoder = Format8Encoder(vector[s]);
        }
    }
    for (auto& f : outputFiles_) {
        for (std::size_t i = 0; i < f->signals.size(); ++i) {
            Output& out = outputs_[f->signals[i]];
            f->frame[i] = out.encoder.encode(vector[f->signals[i]]);
            out.checksum = static_cast<uint16_t>(out.checksum + out.encoder.stored());
        }
        if (std::fwrite(f->frame.data(), 1, f->frame.size(), f->file) != f->frame.size()) {
            writeFailed_ = true;
            return -1;
        }
    }
    ++framesWritten_;
    return static_cast<int>(outputs_.size());
}

int Session::newheader(const wxString& record) {
    if (!isRecordName(record) || writeFailed_) return -1;
    // The header must not promise samples that are still in a buffer.
    for (auto& f : outputFiles_)
        if (std::fflush(f->file) != 0) return -1;

    Header header;
    header.record = record;
    header.frequency = frequency_;
    header.length = framesWritten_;
    header.baseTime = baseTime_;
    for (const Output& out : outputs_) {
        Header::Signal signal{out.info, true};
        signal.info.cksum = static_cast<int16_t>(out.checksum);
        header.signals.push_back(signal);
    }
    const std::string text = formatHeader(header);
    std::FILE* file = createOutput(outputPath(record + "." + kHeaderType));
    if (!file) return -1;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written ? 0 : -1;
}

int Session::closeOutputs() {
    bool ok = !writeFailed_;
    for (auto& f : outputFiles_) ok = f->close() && ok;
    outputFiles_.clear();
    outputs_.clear();
    framesWritten_ = 0;
    writeFailed_ = false;
    return ok ? 0 : -1;
}

void Session::closeInputs() {
    inputFiles_.clear();
    inputs_.clear();
    frame_.clear();
    inputsReturned_ = 0;
    inputLength_ = 0;
    framesRead_ = 0;
}

int Session::wfdbquit() {
    closeInputs();
    return closeOutputs();
}

wxString Session::locate(const wxString& name, const wxString& besideHeader) const {
    const wxFileName beside(name);
    if (beside.IsAbsolute()) return isRegularFile(name) ? name : wxString();
    const wxString first = besideHeader + wxFILE_SEP_PATH + name;
    if (isRegularFile(first)) return first;
    for (const wxString& entry : pathEntries()) {
        const wxString candidate = entry.empty() ? name : entry + wxFILE_SEP_PATH + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return wxString();
}

int Session::isigopen(const wxString& record, SignalInfo* signals, int nsig) {
    closeInputs();
    refusedSignalFile_.clear();
    const wxString headerPath = wfdbfile(kHeaderType, record);
    if (headerPath.empty()) return -1;
    const std::uintmax_t size = fileSize(headerPath);
    if (size > kMaxHeaderBytes) return -2;

    std::string text(static_cast<std::size_t>(size), '\0');
    std::FILE* file = wxFopen(headerPath, "rb");
    if (!file) return -1;
    const bool read = std::fread(text.data(), 1, text.size(), file) == text.size();
    std::fclose(file);
    if (!read) return -1;

    Header header;
    if (!parseHeader(text, header) || header.signals.size() > static_cast<std::size_t>(kMaxSignals)) return -2;
    for (const Header::Signal& s : header.signals)
        if (s.info.fmt != 8 || s.info.spf != 1) return -2;
    const int count = static_cast<int>(header.signals.size());
    if (count == 0 || nsig <= 0 || !signals) return count;

    // A record's samples are its own: a header naming any other file (a path,
    // another record's signals) would show that file under this record's patient.
    for (const Header::Signal& s : header.signals) {
        if (s.info.fname != record + ".dat") {
            refusedSignalFile_ = s.info.fname;
            return -2;
        }
    }
    std::vector<wxString> names;
    for (const Header::Signal& s : header.signals) names.push_back(s.info.fname);
    groupByFile(names, inputFiles_);
    const wxString folder = wxFileName(headerPath).GetPath();
    std::uintmax_t framesInFiles = UINTMAX_MAX;
    for (auto& f : inputFiles_) {
        const wxString path = locate(f->name, folder);
        if (!path.empty()) f->file = wxFopen(path, "rb");
        if (!f->file) {
            closeInputs();
            return -3;
        }
        framesInFiles = std::min(framesInFiles, fileSize(path) / f->signals.size());
    }

    const bool lengthStated = header.length > 0;
    inputLength_ = lengthStated ? header.length : static_cast<long>(std::min<std::uintmax_t>(framesInFiles, LONG_MAX));
    for (const Header::Signal& s : header.signals) {
        Input in{Format8Decoder(s.info.initval)};
        in.expected = static_cast<uint16_t>(s.info.cksum);
        in.verify = lengthStated && s.hasChecksum;
        inputs_.push_back(in);
    }
    frame_.assign(inputs_.size(), 0);
    inputsReturned_ = std::min(nsig, count);
    for (int s = 0; s < inputsReturned_; ++s) {
        signals[s] = header.signals[s].info;
        signals[s].nsamp = inputLength_;
    }
    return inputsReturned_;
}

long Session::strtim(const wxString& text) const {
    if (text != "e") return -1;
    return inputLength_;
}

bool Session::SignalFile::readFrame() {
    constexpr std::size_t kBlock = 64 * 1024;
    const std::size_t size = frame.size();
    if (block.size() - blockAt < size) {
        block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(blockAt));
        blockAt = 0;
        const std::size_t kept = block.size();
        block.resize(std::max(kBlock, size));
        block.resize(kept + std::fread(block.data() + kept, 1, block.size() - kept, file));
        if (block.size() < size) return false;
    }
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(blockAt), size, frame.begin());
    blockAt += size;
    return true;
}

int Session::getvec(int* vector) {
    if (inputFiles_.empty() || framesRead_ >= inputLength_) return -1;
    for (auto& f : inputFiles_) {
        if (!f->readFrame()) return -3;
        for (std::size_t i = 0; i < f->signals.size(); ++i) {
            Input& in = inputs_[f->signals[i]];
            const int value = in.decoder.decode(f->frame[i]);
            if (in.decoder.outOfRange()) return -3; // no sample of this format lies there
            // The checksum is the sum modulo 2^16: summed unsigned, a sample near the ends of int cannot overflow it.
            in.sum = static_cast<uint16_t>(in.sum + static_cast<unsigned>(value));
            frame_[f->signals[i]] = value;
        }
    }
    std::copy(frame_.begin(), frame_.begin() + inputsReturned_, vector);
    if (++framesRead_ == inputLength_)
        for (const Input& in : inputs_)
            if (in.verify && in.sum != in.expected) return -4;
    return inputsReturned_;
}

} // namespace velyra::wfdb
