#include "storage/AuFile.h"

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

bool writeAu(const wxString& path, const uint8_t* data, std::size_t size) {
    wxFFile out(path, "wb");
    if (!out.IsOpened()) return false;
    uint8_t header[kDataOffset];
    const uint32_t fields[] = {kMagic, kDataOffset, static_cast<uint32_t>(size), kLinear8, kRate, kChannels, 0};
    for (int i = 0; i < 7; ++i) writeBe32(header + 4 * i, fields[i]);
    std::vector<uint8_t> samples(data, data + size);
    for (uint8_t& s : samples) s = static_cast<uint8_t>(s - 128);
    const bool ok = out.Write(header, sizeof header) == sizeof header &&
                    out.Write(samples.data(), samples.size()) == samples.size();
    return out.Close() && ok;
}

} // namespace

bool writeAuFile(const wxString& path, const std::vector<uint8_t>& bytes) {
    return writeAu(path, bytes.data(), bytes.size());
}

bool convertSpkToAu(const wxString& spkPath) {
    wxFFile in(spkPath, "rb");
    if (!in.IsOpened()) return false;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(in.Length()));
    if (!bytes.empty() && in.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
    in.Close();

    wxFileName au(spkPath);
    au.SetExt("au");
    if (!writeAu(au.GetFullPath(), bytes.data(), bytes.size())) return false;
    return wxRemoveFile(spkPath);
}

} // namespace velyra
