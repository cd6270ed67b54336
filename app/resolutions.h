#pragma once
// The resolution list's items, "<width>x<height>" (the device layer fills the
// list with the display's modes): reading one, and finding the mode nearest
// to a size the display may not have.

class DropDownList;

// The size an item names; false (and w, h untouched) when it is no
// "<width>x<height>".
bool readResolution(const char* text, int* width, int* height);

// The item nearest to width x height (the smallest sum of squared
// differences of the sides; the earlier on a tie), or -1 when the list holds
// no resolution.
int nearestResolution(const DropDownList* list, int width, int height);
