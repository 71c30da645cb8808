#pragma once

#include "storage/wfdb/Format8.h"
#include "storage/wfdb/HeaderText.h"
#include "storage/wfdb/SignalInfo.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace velyra::wfdb {

// The WFDB library calls the repository uses, with the library's names,
// arguments and results, for format 8 signal files. Everything the library
// keeps in globals lives here, so each save or load has its own.
// Headers are named "<record>.header"; output files go to the working directory.
class Session {
public:
    static constexpr int kMaxSignals = 32;
    static constexpr const char* kHeaderType = "header";

    Session() = default;
    ~Session() { wfdbquit(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Folders searched for input files, separated as the platform separates
    // PATH entries (':' here; ';' on Windows, where ':' after a drive letter
    // belongs to the folder). An empty entry is the working directory.
    void setwfdb(const wxString& path) { path_ = path; }
    // Where output files are written; the working directory when empty.
    void setOutputFolder(const wxString& folder) { outputFolder_ = folder; }
    const wxString& getwfdb() const { return path_; }

    // Writes "<record>.header" in the working directory for the output
    // signals opened so far (none is allowed). 0, or -1 when the name is not
    // letters, digits and underscores, or when the file cannot be written.
    int newheader(const wxString& record);
    // 0, or -1 for a frequency that is not positive.
    int setsampfreq(double frequency);
    // "" stamps the local time now; otherwise "H:M:S" optionally followed by
    // " D/M/Y". 0, or -1 when the text is not such a time.
    int setbasetime(const wxString& text);
    // Opens the files named in the signal descriptions for writing, closing
    // any open before. The number of signals; -2 for a description that
    // cannot be written (not format 8, more than one sample per frame, a file
    // name with blanks, a line break in a text, a file shared across groups);
    // -3 when a file cannot be created.
    int osigfopen(const SignalInfo* signals, unsigned nsig);
    // One sample per output signal. The number of signals, or -1 when nothing
    // is open or a write fails.
    int putvec(const int* vector);
    // Closes every file. 0, or -1 when an output file could not be completed.
    int wfdbquit();

    // Reads "<record>.header" found on the path and opens its signal files,
    // looking first beside the header, then on the path. Fills up to nsig
    // signal descriptions and returns their number; -1 when there is no readable
    // header, -2 when it is not a header this layer reads (see parseHeader;
    // also a format other than 8, more than kMaxSignals signals, a signal file
    // other than the record's own bare "<record>.dat"), -3 when a
    // signal file cannot be opened. A header without a length takes it from
    // the signal file's size and then cannot verify checksums.
    int isigopen(const wxString& record, SignalInfo* signals, int nsig);
    // The signal file name the last isigopen refused, or empty.
    const wxString& refusedSignalFile() const { return refusedSignalFile_; }
    // "e": the length of the open input record in samples; anything else -1.
    long strtim(const wxString& text) const;
    // The next frame of the input record: the number of signals; -1 after
    // the last frame; -3 when a signal file ends before the length the header
    // states or a value leaves the range of int; -4 on the last frame when a checksum does not match (the frame
    // is still filled, as the library does).
    int getvec(int* vector);
    // The full path of "<record>.<type>" in the first folder of the path that
    // holds it as a regular file, else empty.
    wxString wfdbfile(const wxString& type, const wxString& record) const;

private:
    // Plain stdio: the toolkit's file classes would log their own lines.
    struct SignalFile {
        ~SignalFile() { close(); }
        bool close();
        wxString name;
        std::FILE* file = nullptr;
        std::vector<int> signals; // in frame order
        std::vector<uint8_t> frame;
        // Input only: frames are taken from a block read ahead, one read per block.
        std::vector<uint8_t> block;
        std::size_t blockAt = 0;
        bool readFrame();
    };
    struct Output {
        SignalInfo info;
        Format8Encoder encoder;
        uint16_t checksum = 0;
    };
    struct Input {
        Format8Decoder decoder;
        uint16_t sum = 0;
        uint16_t expected = 0;
        bool verify = false;
    };

    std::vector<wxString> pathEntries() const;
    wxString outputPath(const wxString& name) const;
    void closeInputs();
    int closeOutputs();
    // Signals naming the same file share it, multiplexed in signal order.
    static void groupByFile(const std::vector<wxString>& names, std::vector<std::unique_ptr<SignalFile>>& files);
    wxString locate(const wxString& name, const wxString& besideHeader) const;

    wxString path_;
    wxString outputFolder_;
    wxString refusedSignalFile_;
    double frequency_ = 250.0;
    std::string baseTime_;

    std::vector<Output> outputs_;
    std::vector<std::unique_ptr<SignalFile>> outputFiles_;
    long framesWritten_ = 0;
    bool writeFailed_ = false;

    std::vector<Input> inputs_;
    std::vector<int> frame_;
    std::vector<std::unique_ptr<SignalFile>> inputFiles_;
    int inputsReturned_ = 0;
    long inputLength_ = 0;
    long framesRead_ = 0;
};

} // namespace velyra::wfdb
