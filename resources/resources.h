// The terminal's resources by id: dialog templates, menus, accelerator tables and strings, one
// table per kind (dialogs.cpp, menus.cpp, accelerators.cpp, strings.cpp). The window layer finds
// them once Install has made these tables its source.
#pragma once

#include "platform/resource.h"

namespace resources {

// The calendar dialog of the date edits: a month calendar and nothing else.
inline constexpr UINT IDD_CALENDAR = 204;
inline constexpr int IDC_CALENDAR = 1127;
// "JAN" is IDS_MONTH_BASE + 1, "DEC" IDS_MONTH_BASE + 12.
inline constexpr UINT IDS_MONTH_BASE = 61243;

const DialogTemplate* FindDialog(UINT id);
const MenuTemplate* FindMenu(UINT id);
const AcceleratorTable* FindAccelerators(UINT id);
const char* FindString(UINT id);

// Makes these tables the window layer's resources (start-up, and tests that use them).
void Install();

}  // namespace resources
