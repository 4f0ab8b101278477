// The picture a list's rows make while they are dragged: one line a row, green on white (white
// transparent), 7-point "Times New Roman", held by its left edge half-way down.
#pragma once

#include <string>
#include <vector>

#include "platform/imagelist.h"

// Builds the picture of the lines into image and begins its drag; nothing for no lines.
void BeginRowsDragImage(CImageList& image, const std::vector<std::string>& lines);
