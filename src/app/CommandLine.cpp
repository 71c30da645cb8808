#include "app/CommandLine.h"

namespace velyra {

CommandLineOptions parseCommandLine(const wxArrayString& argv) {
    const int argc = static_cast<int>(argv.size());
    CommandLineOptions options;
    for (int i = 1; i < argc; ++i) {
        const wxString& arg = argv[i];
        wxString value;
        if (arg == "--workdir") {
            if (i + 1 >= argc) {
                options.valid = false;
                options.error = "--workdir needs a folder";
                return options;
            }
            options.workDir = argv[++i];
        } else if (arg == "--card") {
            if (i + 1 >= argc) {
                options.valid = false;
                options.error = "--card needs a folder";
                return options;
            }
            options.cardFolders.push_back(argv[++i]);
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg.StartsWith("--workdir=", &value)) {
            options.workDir = value;
        } else {
            options.valid = false;
            options.error = "unknown option: " + arg;
            return options;
        }
    }
    return options;
}

} // namespace velyra
