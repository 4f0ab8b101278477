// Test equipment for scripts/screenshot: when $ZORTCO_SCREENSHOT names a PNG file, the terminal
// drives itself to the state $ZORTCO_SCREENSHOT_STATE names ("frame", "panes", "grid", "about"), writes a
// picture of its main window there and ends instead of running a session.
#pragma once

class VEVARORADEre;

bool ScreenshotRequested();
// 0 when the picture was written.
int RunScreenshot(VEVARORADEre& app);
