// The tables behind the lookups of resources.h, one per resource kind.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/resource.h"

namespace resources {

const std::vector<DialogTemplate>& DialogTable();
// The portfolio monitor's templates, added to the table.
void AddPortfolioDialogs(std::vector<DialogTemplate>& table);
void AddConfigurationDialogs(std::vector<DialogTemplate>& table);
// The security list page's template, added to the table.
void AddSecurityListDialogs(std::vector<DialogTemplate>& table);
// The offline order sheet's three pages, added to the table.
void AddOfflineDialogs(std::vector<DialogTemplate>& table);
// The ticker selection's template, added to the table.
void AddTickerDialogs(std::vector<DialogTemplate>& table);
void AddCalculatorDialogs(std::vector<DialogTemplate>& table);
void AddPriceYieldDialogs(std::vector<DialogTemplate>& table);
void AddChartDialogs(std::vector<DialogTemplate>& table);
const std::vector<MenuTemplate>& MenuTable();
const std::vector<AcceleratorTable>& AcceleratorTables();
const std::map<UINT, std::string>& StringTable();

}  // namespace resources
