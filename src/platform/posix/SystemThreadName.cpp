// JUCE names its threads through pthread_setname_np on Linux and macOS already.
#include "outputs/SystemThreadName.h"

void SystemThreadName::applyToThisThread (const char*) noexcept {}
