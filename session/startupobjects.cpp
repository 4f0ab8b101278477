/*
 * Ties the session and the instance lock to one object's lifetime; the session is created even
 * when another terminal already runs.
 */
#include "session/startupobjects.h"

#include "platform/instance.h"
#include "session/appsession.h"

CStartupObjects::CStartupObjects() {
    CreateSession();
    m_instanceMutex = std::make_unique<platform::InstanceLock>();
}

CStartupObjects::~CStartupObjects() {
    m_instanceMutex.reset();
    DestroySession();
}

bool CStartupObjects::IsAlreadyRunning() const {
    return m_instanceMutex && m_instanceMutex->IsAlreadyRunning();
}
