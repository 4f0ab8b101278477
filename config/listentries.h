// Move Up / Move Down in the customise dialogs' lists.
#pragma once

class CListCtrl;

// Entries a and b change text, image, state and check; each keeps the item data of its place.
// Entry b is selected afterwards.
void SwapListEntries(CListCtrl& list, int a, int b);
