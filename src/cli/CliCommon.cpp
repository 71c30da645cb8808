#include "cli/CliCommon.h"

#include <iostream>

namespace velyra::cli {

int fail(int status, const std::string& message) {
    std::cerr << "velyra-cli: " << message << '\n';
    return status;
}

} // namespace velyra::cli
