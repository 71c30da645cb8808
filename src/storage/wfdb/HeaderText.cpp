#include "storage/wfdb/HeaderText.h"

#include <charconv>
#include <cstddef>

namespace velyra::wfdb {
namespace {

struct Token {
    std::size_t begin;
    std::size_t end;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        const std::size_t begin = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        tokens.push_back({begin, i});
    }
    return tokens;
}

// Whole-text number parsing, independent of the C locale.
template <typename T>
bool parseWhole(const std::string& text, T& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

wxString fromBytes(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // A header from elsewhere may be in a single-byte code page.
    if (text.empty() && !bytes.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

std::string toBytes(const wxString& text) { return std::string(text.utf8_str()); }

// "name[/segments] nsig [freq[/counterfreq[(base)]] [length [time [date]]]]"
bool parseRecordLine(const std::string& line, Header& header, long& signalCount) {
    const std::vector<Token> t = tokenize(line);
    auto field = [&](std::size_t i) { return line.substr(t[i].begin, t[i].end - t[i].begin); };
    if (t.size() < 2) return false;
    const std::string name = field(0);
    if (name.find('/') != std::string::npos) return false; // multi-segment records are not ours
    header.record = fromBytes(name);
    if (!parseWhole(field(1), signalCount) || signalCount < 0) return false;
    if (t.size() > 2) {
        const std::string rate = field(2);
        double frequency = 0.0;
        if (!parseWhole(rate.substr(0, rate.find('/')), frequency)) return false;
        if (frequency > 0.0) header.frequency = frequency;
    }
    if (t.size() > 3 && (!parseWhole(field(3), header.length) || header.length < 0)) return false;
    if (t.size() > 4) header.baseTime = line.substr(t[4].begin, t.back().end - t[4].begin);
    return true;
}

// "8[xspf][:skew][+offset]"; skew and byte offset are not supported and make the line invalid.
bool parseFormat(const std::string& text, SignalInfo& info) {
    const std::size_t suffix = text.find_first_of("x:+");
    if (!parseWhole(text.substr(0, suffix), info.fmt)) return false;
    if (suffix == std::string::npos) return true;
    if (text[suffix] != 'x') return false;
    const std::size_t rest = text.find_first_of(":+", suffix + 1);
    if (rest != std::string::npos) return false;
    return parseWhole(text.substr(suffix + 1), info.spf) && info.spf > 0;
}

// "gain[(baseline)][/units]"
bool parseGain(const std::string& text, SignalInfo& info, bool& hasBaseline) {
    const std::size_t slash = text.find('/');
    const std::string calibration = text.substr(0, slash);
    if (slash != std::string::npos) info.units = fromBytes(text.substr(slash + 1));
    const std::size_t open = calibration.find('(');
    if (!parseWhole(calibration.substr(0, open), info.gain)) return false;
    if (open == std::string::npos) return true;
    const std::size_t close = calibration.find(')', open);
    if (close != calibration.size() - 1) return false;
    hasBaseline = true;
    return parseWhole(calibration.substr(open + 1, close - open - 1), info.baseline);
}

bool parseSignalLine(const std::string& line, Header::Signal& signal) {
    const std::vector<Token> t = tokenize(line);
    auto field = [&](std::size_t i) { return line.substr(t[i].begin, t[i].end - t[i].begin); };
    if (t.size() < 2) return false;
    SignalInfo& info = signal.info;
    info.fname = fromBytes(field(0));
    if (!parseFormat(field(1), info)) return false;
    bool hasBaseline = false;
    bool hasInitval = false;
    if (t.size() > 2 && !parseGain(field(2), info, hasBaseline)) return false;
    if (t.size() > 3 && !parseWhole(field(3), info.adcres)) return false;
    if (t.size() > 4 && !parseWhole(field(4), info.adczero)) return false;
    if (t.size() > 5 && !(hasInitval = parseWhole(field(5), info.initval))) return false;
    if (t.size() > 6 && !(signal.hasChecksum = parseWhole(field(6), info.cksum))) return false;
    if (t.size() > 7 && !parseWhole(field(7), info.bsize)) return false;
    if (t.size() > 8) info.desc = fromBytes(line.substr(t[8].begin, t.back().end - t[8].begin));
    // The header's defaults: both values follow the ADC zero unless stated.
    if (!hasBaseline) info.baseline = info.adczero;
    if (!hasInitval) info.initval = info.adczero;
    return true;
}

} // namespace

std::string formatNumber(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12);
    return std::string(text, result.ptr);
}

std::string formatHeader(const Header& header) {
    std::string text = toBytes(header.record) + ' ' + std::to_string(header.signals.size()) + ' ' +
                       formatNumber(header.frequency) + ' ' + std::to_string(header.length);
    if (!header.baseTime.empty()) text += ' ' + header.baseTime;
    text += "\r\n";
    for (const Header::Signal& signal : header.signals) {
        const SignalInfo& s = signal.info;
        text += toBytes(s.fname) + ' ' + std::to_string(s.fmt);
        if (s.spf > 1) text += 'x' + std::to_string(s.spf);
        text += ' ' + formatNumber(s.gain);
        if (s.baseline != s.adczero) text += '(' + std::to_string(s.baseline) + ')';
        if (!s.units.empty()) text += '/' + toBytes(s.units);
        text += ' ' + std::to_string(s.adcres) + ' ' + std::to_string(s.adczero) + ' ' + std::to_string(s.initval) +
                ' ' + std::to_string(s.cksum) + ' ' + std::to_string(s.bsize);
        if (!s.desc.empty()) text += ' ' + toBytes(s.desc);
        text += "\r\n";
    }
    return text;
}

bool parseHeader(const std::string& text, Header& header) {
    header = Header();
    long signalCount = -1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;

        if (signalCount < 0) {
            if (!parseRecordLine(line, header, signalCount)) return false;
        } else if (static_cast<long>(header.signals.size()) < signalCount) {
            Header::Signal signal;
            if (!parseSignalLine(line, signal)) return false;
            signal.info.nsamp = header.length;
            header.signals.push_back(signal);
        }
    }
    return signalCount >= 0 && static_cast<long>(header.signals.size()) == signalCount;
}

} // namespace velyra::wfdb
