#include "storage/NewFile.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <mutex>
#include <random>

namespace velyra {

wxString UnpredictableLetters(int count) {
    static std::mutex guard;
    static std::mt19937_64 random{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    const std::lock_guard<std::mutex> lock(guard);
    wxString letters;
    for (int i = 0; i < count; ++i) letters += kLetters[pick(random)];
    return letters;
}

wxString LinkRefusal(const wxString& path) {
    return wxString::Format(_("%s is a link; Velyra does not write through links. Remove it, or choose another folder."),
                            path);
}

std::FILE* ReplaceWithNewStream(const wxString& path, wxString* problem) {
    if (!IsLink(path) && wxFileExists(path)) {
        wxLogNull quiet;
        wxRemoveFile(path);
    }
    return CreateNewStream(path, problem);
}

bool CreateUniqueFile(const wxString& stem, const wxString& suffix, wxFile& file, wxString& path, wxString* problem) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem + UnpredictableLetters(6) + suffix;
        wxString why;
        if (CreateNewFile(path, file, &why)) return true;
        // Only a name that is taken is worth another try.
        if (!wxFile::Exists(path) && !IsLink(path)) {
            if (problem) *problem = why;
            break;
        }
    }
    path.clear();
    return false;
}

} // namespace velyra
