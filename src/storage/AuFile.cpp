#include "storage/AuFile.h"

#include "storage/RecordLimits.h"
#include "storage/SafeReplaceFile.h"
#include "wxUtility/BigEndian.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace velyra {
namespace {

constexpr uint32_t kMagic = 0x2E736E64; // ".snd"
constexpr uint32_t kDataOffset = 28;
constexpr uint32_t kLinear8 = 2;
constexpr uint32_t kRate = 4096;
constexpr uint32_t kChannels = 1;

bool writeAu(wxFile& out, const uint8_t* data, std::size_t size) {
    if (!out.IsOpened()) return false;
    uint8_t header[kDataOffset];
    const uint32_t fields[] = {kMagic, kDataOffset, static_cast<uint32_t>(size), kLinear8, kRate, kChannels, 0};
    for (int i = 0; i < 7; ++i) writeBe32(header + 4 * i, fields[i]);
    std::vector<uint8_t> samples(data, data + size);
    for (uint8_t& s : samples) s = static_cast<uint8_t>(s - 128);
    return out.Write(header, sizeof header) == sizeof header &&
           out.Write(samples.data(), samples.size()) == samples.size();
}

} // namespace

bool writeAuFile(wxFile& out, const std::vector<uint8_t>& bytes) { return writeAu(out, bytes.data(), bytes.size()); }

bool writeAuFile(const wxString& path, const std::vector<uint8_t>& bytes) {
    SafeReplaceFile out(path);
    return writeAu(out.file(), bytes.data(), bytes.size()) && out.commit();
}

bool writeWavFromAu(const wxString& auPath, const wxString& wavPath) {
    SafeReplaceFile out(wavPath);
    return writeWavFromAu(auPath, out.file()) && out.commit();
}

bool writeWavFromAu(const wxString& auPath, wxFile& out) {
    wxFFile in(auPath, "rb");
    if (!in.IsOpened()) return false;
    uint8_t header[kDataOffset];
    if (in.Read(header, sizeof header) != sizeof header || readBe32(header) != kMagic) return false;
    const uint32_t offset = readBe32(header + 4);
    const uint32_t rate = readBe32(header + 16);
    if (readBe32(header + 12) != kLinear8 || readBe32(header + 20) != kChannels || offset < kDataOffset) return false;
    if (!in.Seek(offset)) return false;
    const wxFileOffset length = in.Length() - static_cast<wxFileOffset>(offset);
    if (length < 0) return false;
    std::vector<uint8_t> samples(static_cast<std::size_t>(length));
    if (!samples.empty() && in.Read(samples.data(), samples.size()) != samples.size()) return false;
    for (uint8_t& s : samples) s = static_cast<uint8_t>(s + 128); // back to unsigned

    // RIFF is little-endian.
    auto le32 = [](uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i)); };
    auto le16 = [](uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); };
    uint8_t wav[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
    le32(wav + 4, static_cast<uint32_t>(36 + samples.size()));
    le16(wav + 20, 1); // PCM
    le16(wav + 22, 1); // mono
    le32(wav + 24, rate);
    le32(wav + 28, rate); // bytes per second
    le16(wav + 32, 1);
    le16(wav + 34, 8);
    wav[36] = 'd'; wav[37] = 'a'; wav[38] = 't'; wav[39] = 'a';
    le32(wav + 40, static_cast<uint32_t>(samples.size()));
    if (!out.IsOpened()) return false;
    return out.Write(wav, sizeof wav) == sizeof wav && out.Write(samples.data(), samples.size()) == samples.size();
}

bool convertSpkToAu(const wxString& spkPath) {
    wxFFile in(spkPath, "rb");
    if (!in.IsOpened()) return false;
    const wxFileOffset length = in.Length();
    // Streamed in pieces: an old voice file is never held whole, and one
    // longer than a day's recording is no voice file.
    if (length < 0 || length > limits::kVoiceSamples) return false;
    wxFileName au(spkPath);
    au.SetExt("au");
    SafeReplaceFile out(au.GetFullPath());
    if (!out.isOpened()) return false;
    uint8_t header[kDataOffset];
    const uint32_t fields[] = {kMagic, kDataOffset, static_cast<uint32_t>(length), kLinear8, kRate, kChannels, 0};
    for (int i = 0; i < 7; ++i) writeBe32(header + 4 * i, fields[i]);
    bool ok = out.write(header, sizeof header);
    std::vector<uint8_t> buffer(64 * 1024);
    wxFileOffset copied = 0;
    while (ok) {
        const std::size_t got = in.Read(buffer.data(), buffer.size());
        for (std::size_t i = 0; i < got; ++i) buffer[i] = static_cast<uint8_t>(buffer[i] - 128);
        ok = out.write(buffer.data(), got);
        copied += static_cast<wxFileOffset>(got);
        if (got < buffer.size()) break;
    }
    ok = ok && !in.Error() && copied == length && out.commit();
    in.Close();
    return ok && wxRemoveFile(spkPath);
}

} // namespace velyra
