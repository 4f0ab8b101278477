// The main frame's toolbar: made at the first logon from toolbar resource 128, docked at the top,
// with each button's data saying whether the user may customise it and whether it shows after
// logon.
#include "resources/toolbar.h"
#include "shell/maintoolbar.h"
#include "shell/zortmain.h"

namespace {

struct BUTTON_DATA {
    int command;
    DWORD data;
};

// Commands without a button on the bar are passed over.
constexpr BUTTON_DATA kButtonData[] = {
    {7001, 0x40000000},  {7004, 0x40000000},  {7005, 0x40000000},  {7006, 0x40000000},  {7007, 0x40000000},
    {7008, 0x40000000},  {7009, 0x40000000},  {7010, 0x40000000},  {7011, 0x40000000},  {7015, 0x40000000},
    {7024, 0x40000000},  {32879, 0x40000000}, {7016, 0xC0000000},  {7017, 0xC0000000},  {7019, 0xC0000000},
    {7020, 0xC0000000},  {7022, 0xC0000000},  {7023, 0xC0000000},  {7025, 0xC0000000},  {7026, 0xC0000000},
    {32807, 0xC0000000}, {32881, 0xC0000000}, {32882, 0xC0000000}, {7002, 0x40008015},  {7003, 0xC000802E},
    {7012, 0x40008032},  {7013, 0x40008037},  {7014, 0x40008035},  {7021, 0xC0008019},  {7018, 0x80000000},
};

}  // namespace

int CZORTMain::CreateMainToolbar() {
    if (!m_pToolbar || !m_pToolbar->Create(resources::IDR_MAIN_TOOLBAR)) return -1;
    m_pToolbar->SetEnablingTest([this](UINT id) { return IsCommandEnabled(id); });
    SetToolbarButtonData();
    return 1;
}

void CZORTMain::SetToolbarButtonData() {
    if (!m_pToolbar) return;
    for (const BUTTON_DATA& b : kButtonData) m_pToolbar->SetButtonData(b.command, b.data);
}

void CZORTMain::RefreshCommandStates() {
    if (m_pToolbar) m_pToolbar->UpdateButtonStates();
}
