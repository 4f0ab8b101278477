// The main frame's enabling rules for the commands of the main menu, the logged-on keys and the
// toolbar: which market is logged on, its user type and category, and a few user settings decide
// whether a command may run and whether its menu item shows a check.
//
// Rights come from active sessions only: the user type and category of a market that is not
// logged on (never, or no longer after its log-off) grant nothing.
#pragma once

#include "platform/wintypes.h"

// What the rules read, gathered at one moment.
struct COMMAND_STATE {
    bool active[2] = {false, false};  // 0 "CM", 1 "CO"
    int userType[2] = {0, 0};
    int coCategory = 0;
    int activeCount = 0;
    // The user's settings.
    bool disablePrimary = false;
    bool orderConfirmation = false;
    bool orderPriceFocus = false;
    bool impVolatility = false;
    bool optionGreeks = false;
    bool defaultFromMW = false;
    // The frame and its windows.
    bool frameHasMenu = false;
    bool cmTickerExists = false;
    bool cmTickerVisible = false;
    bool coTickerExists = false;
    bool coTickerVisible = false;
    bool fullMessageVisible = false;
    bool assetWindowVisible = false;
    bool messageWindowExists = false;
    int messageWindowHeight = 0;
};

// One rule's answer. A command without a rule is enabled whenever something handles it.
struct COMMAND_RULE {
    bool hasRule = false;
    bool enabled = true;
    int check = -1;  // -1 leave the check as it is, 0 unchecked, 1 checked
};

COMMAND_RULE EvaluateCommandRule(UINT id, const COMMAND_STATE& state);

// The state now: the session's market records and settings, the frame's menu and windows.
COMMAND_STATE CurrentCommandState();
