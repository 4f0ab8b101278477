// The list page of the close-out offline order sheet: the orders of one close-out file as rows,
// loaded, saved, deleted and sent one order at a time with the host's pause between two orders.
// The helper does the file work, the checks, the requests and the answers; this page decides what
// is shown, which rows go in which order and when. It is window type 78 while the sheet exists,
// so the host's answers reach it.
#pragma once

#include <memory>
#include <string>

#include "offline/closeoutofflnordhelper.h"
#include "offline/offlnlistpage.h"

class CCloseoutOfflnOrdList : public COfflnListPage {
public:
    CCloseoutOfflnOrdList();
    ~CCloseoutOfflnOrdList() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

    // The record accepted on the edit page; row -1 for a new line.
    void ApplyOrder(ORDER_INFO order, int row);
    // The sheet closing: a running run ends (its closing 9020 sent) and the flag is cleared.
    void EndRunForClose();

    CCloseoutOfflnOrdHelperFO* Helper() const { return m_pHelper.get(); }

private:
    void EnableFileButtons();
    void EnterIdleState();
    void EnterSendingState();
    std::string DefaultFile() const;
    void FillRow(int row, const CLOSEOUT_OFFLN_DISPLAY& d);

    void OnLoad();
    void OnAdd();
    void OnModify() override;
    void OnSave();
    void OnDelete();
    void OnSelectAll();
    void OnListClick() override;

    void OnSend();
    void OnNextOrder();
    void OnHostData(WPARAM wParam, LPARAM lParam) override;
    void EndRun();
    void SetResult(int row, const std::string& text);

    std::unique_ptr<CCloseoutOfflnOrdHelperFO> m_pHelper;
    ORDER_INFO m_StoredOrder{};  // the order taken from the list for modification
};
