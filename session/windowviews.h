// A count of the views windows published (CAppSession::PublishWindowView), in any session object.
// A thread that keeps the views of windows between broadcasts (the depth helper) takes them again
// when it or CAppSession::GetWindowTableChanges() moved.
#pragma once

#include <cstdint>

uint32_t GetWindowViewChanges();
