// The text of a number as a cell shows it with a fixed count of decimals, read back.
#pragma once

// What atof reads of "%.*f" of value with decimals (0 to 60): a cell's number after it was written.
double ShownFixed(double value, int decimals);
