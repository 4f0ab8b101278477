#include "reports/reportfolder.h"

#include "core/utility.h"

std::string ReportFolderText(int market) {
    std::string drive = CUtility::GetReportDrive(market);
    if (drive.empty()) drive = CUtility::GetLogDrive(market);
    if (drive.empty()) return {};
    return drive + (market == 0 ? ":\\RazeVuroData-KWL\\CMReports\\" : ":\\ZortCOData-KWL\\COReports\\");
}

std::string ReportFolderPath(int market, const std::string& name) {
    const std::string folder = ReportFolderText(market);
    if (folder.empty()) return {};
    // A name is one file of the folder: a separator or ".." never takes it elsewhere.
    if (name.find_first_of("\\/:") != std::string::npos || name == "..") return {};
    return CUtility::ToLocalPath(folder + name);
}
