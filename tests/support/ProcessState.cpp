#include "support/ProcessState.h"

#include <cstdlib>

namespace velyra::test {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    setEnvironment(name, value);
}

ScopedEnv::~ScopedEnv() { setEnvironment(name_.c_str(), hadOld_ ? old_.c_str() : nullptr); }

} // namespace velyra::test
