// CUploadUI: the "Upload Process" dialog (template 207) that shows which master files were found,
// which were loaded and how far the upload has come.
#pragma once

#include "ldb/uploadldb.h"
#include "platform/dialog.h"

class CUploadUI : public CDialog, public IUploadProgress {
public:
    explicit CUploadUI(CWidgetWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    void SetProgressRange(int lower, int upper) override;
    void SetProgressStep(int step) override;
    void StepProgress() override;
    void SetStatusText(const std::string& text) override;
    void ShowParticipantFileFound(int code) override;
    void ShowContractFileFound(int code) override;
    void ShowSpreadContractFileFound(int code) override;
    void ShowCrossCurrencyFileFound(int code) override;
    void ShowParticipantUploaded() override;
    void ShowContractUploaded() override;
    void ShowSpreadContractUploaded() override;
    void ShowCrossCurrencyUploaded() override;
    void EnableOk() override;

    static constexpr int kFound = 100;
    static constexpr int kNotFound = 101;

private:
    void ShowFound(int textId, int code, const char* found, const char* notFound);
    void ShowUploaded(int checkId, int textId, const char* text);
};
