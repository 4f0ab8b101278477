#include "controls/vlistwnd.h"

CVListWnd::CVListWnd(int windowType, int controlCount, int secondCount)
    : CMDIChildView(windowType, controlCount, secondCount) {}

CVListWnd::~CVListWnd() = default;
