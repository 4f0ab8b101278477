// The single-instance guard: a named lock that only one running terminal can hold. It is an
// advisory lock on <RunFolder>/<name>.lock, so the kernel drops it when the holder dies, however
// it dies.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kInstanceLockName = "OCTROZLWK";

class InstanceLock {
public:
    // Tries to take the lock at once (never waits).
    explicit InstanceLock(std::string_view name = kInstanceLockName);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another holder (another process, or another InstanceLock here) has the lock.
    bool IsAlreadyRunning() const { return m_alreadyRunning; }
    // True while this object holds the lock.
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    bool m_alreadyRunning = false;
};

// Whether some process holds the named lock now (the installer asks before it installs); takes
// the lock for an instant when it is free.
bool IsInstanceRunning(std::string_view name = kInstanceLockName);

}  // namespace platform
