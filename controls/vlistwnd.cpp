#include "controls/vlistwnd.h"

CVListWnd::CVListWnd(int windowType) : CMDIChildView(windowType) {}

CVListWnd::~CVListWnd() = default;
