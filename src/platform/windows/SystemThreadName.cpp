// SetThreadDescription came with Windows 10 1607: it is looked up at run time, so that the
// plug-in still loads on a system without it, where the thread stays unnamed.
#include "outputs/SystemThreadName.h"

#include <windows.h>

void SystemThreadName::applyToThisThread (const char* name) noexcept
{
    using SetThreadDescription = HRESULT (WINAPI*) (HANDLE, PCWSTR);

    const auto kernel = GetModuleHandleW (L"kernel32.dll");
    const auto found = kernel != nullptr ? GetProcAddress (kernel, "SetThreadDescription") : nullptr;

    if (found == nullptr)
        return;

    wchar_t wideName[64] {};

    if (MultiByteToWideChar (CP_UTF8, 0, name, -1, wideName, 63) > 0)
        reinterpret_cast<SetThreadDescription> (reinterpret_cast<void (*)()> (found)) (GetCurrentThread(), wideName);
}
