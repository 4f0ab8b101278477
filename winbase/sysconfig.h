// The System Configuration sheet opened from a window's menu. GUI thread only.
#pragma once

class CWnd;

// The modal sheet at its colour page, with the window recorded as the caller (its type and its
// place in the type's list); nothing without a session.
void ShowSystemConfigurationFor(int type, CWnd* window);
