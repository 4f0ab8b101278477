/*
 * Answers the layout rectangle through a replaceable callback guarded by a mutex.
 */
#include "winbase/shellmetrics.h"

#include <mutex>

#include "platform/sysmetrics.h"

namespace {
std::mutex gLock;
std::function<RECT()> gClientSource;
}  // namespace

RECT GetMainClientRect() {
    std::function<RECT()> source;
    {
        // Copied under the lock but called after its release, so a source may re-enter these
        // functions without deadlocking.
        std::lock_guard guard(gLock);
        source = gClientSource;
    }
    if (source) return source();
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void SetMainClientRectSource(std::function<RECT()> source) {
    std::lock_guard guard(gLock);
    gClientSource = std::move(source);
}
