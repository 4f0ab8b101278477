// The objects that exist before the application object, built at the start of main right after
// Qt's application object and destroyed in the reverse order at its end.
#pragma once

#include <memory>

namespace platform {
class InstanceLock;
}

class CStartupObjects {
public:
    // Builds the session object gApp, then takes the single-instance guard "OCTROZLWK".
    CStartupObjects();
    ~CStartupObjects();
    CStartupObjects(const CStartupObjects&) = delete;
    CStartupObjects& operator=(const CStartupObjects&) = delete;

    // True when another terminal already held the guard; the application then refuses to start.
    bool IsAlreadyRunning() const;

private:
    std::unique_ptr<platform::InstanceLock> m_instanceMutex;
};
