#pragma once

/** Gives the calling thread its name in the system's own list of threads, which debuggers,
    profilers and task views show. JUCE names its threads there on Linux and macOS, but on
    Windows only in one compiler's debug builds: the Windows implementation names the
    thread itself, the others leave it to JUCE. One implementation per platform
    (src/platform/NAME/SystemThreadName.cpp).
*/
namespace SystemThreadName
{
/** [the thread itself] */
void applyToThisThread (const char* name) noexcept;
} // namespace SystemThreadName
