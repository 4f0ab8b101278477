// The picture a list's rows make while they are dragged: one line a row (its first seven columns,
// each followed by a blank), at most six rows, green on white (white transparent), 7-point
// "Times New Roman", held by its left edge half-way down.
#pragma once

#include <string>
#include <vector>

#include "platform/imagelist.h"

class CListCtrl;

// Builds the picture of the rows into image and begins its drag; nothing for no rows.
void BeginRowsDragImage(CImageList& image, const CListCtrl& list, const std::vector<int>& rows);
