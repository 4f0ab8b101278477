// The list page of the offline order sheet: the orders of one offline file as rows, loaded, edited
// through the sheet's edit pages, saved, converted from the old format, and sent one order at a
// time with the host's pause between two orders. The helper does the file work, the checks, the
// requests and the answers; this page decides what is shown, which rows go in which order and
// when. It is window type 26 while the sheet exists, so the host's answers reach it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "offline/offlnlistpage.h"
#include "offline/offlnordhelper.h"

class CListCtrl;

class COfflnOrdList : public COfflnListPage {
public:
    COfflnOrdList();
    ~COfflnOrdList() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The page's own cancel: the run's flag cleared and the sheet destroyed.
    void OnCancel() override;

    // The record accepted on an edit page; row -1 for a new line.
    void ApplyOrder(ORDER_INFO order, int row);
    void ApplySpreadOrder(SPD_ORDER_INFO order, int row);
    // The sheet closing: a running run ends, and a line still awaiting its answer is logged.
    void EndRunForClose();

    COfflnOrdHelperFO* Helper() const { return m_pHelper.get(); }
    int Market() const { return m_nMarket; }
    bool IsSpread() const { return m_nMarket == 1 && m_nSpread != 0; }

private:
    void SetDetail(const std::string& text);
    void InsertColumns();
    void EnableRowCommands();
    void EnterIdleState();
    void EnterSendingState();
    std::string DefaultFile(bool spread) const;

    void OnSwitchMode(int mode);
    void OnLoad();
    void FillRow(int row, const OFFLN_DISPLAY& d, bool withRemarks);
    void FillSpreadRow(int row, const SPD_OFFLN_DISPLAY& d, const std::string& remark);
    void OnSave();
    void OnBrowse();
    void OnGenerate();
    void OnAdd();
    void OnModify() override;
    void OnDelete();
    void OnSelectAll();
    void OnListClick() override;
    bool MayModifyOnDoubleClick() const override;

    void OnSendOrStop();
    void StartRun();
    void OnSendNext();
    void OnHostData(WPARAM wParam, LPARAM lParam) override;
    void EndRun();
    void SetLastColumn(int row, const std::string& text);
    void Deselect(int row);

    ORDER_INFO m_StoredOrder{};
    std::unique_ptr<COfflnOrdHelperFO> m_pHelper;
    int m_nMarket = -1;
    int16_t m_nSpread = 0;
    SPD_ORDER_INFO m_StoredSpread{};
    uint8_t m_nListMode = 0;
};
