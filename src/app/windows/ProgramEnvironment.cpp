#include "app/ProgramEnvironment.h"

namespace velyra {

// The Windows toolkit loads no OpenGL driver on its own, and its heap gives
// large blocks back by itself.
void PrepareProgramEnvironment() {}

} // namespace velyra
