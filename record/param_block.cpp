/*
 * Holds the entry texts of the three dialog popups, each indexed by its enumeration value.
 * FillPopup gives entry i both the text at index i and id i, so the order here must match the
 * enums' values. The blanks inside the quotes are shown as they stand.
 */
#include "record/param_block.h"

// Page 0 is the page a preset leaves shown.
const char* const kSettingsPageTexts[kSettingsPageCount] = {
    " Headline settings",
    " Layer factor settings ",
    " Basic row settings ",
};

const char* const kFillModeTexts[kFillModeCount] = {
    " Fill all slots",
    " Fill slots random 50-50 ",
    " Fill slots random 70-30 ",
    " Fill slots random 20-80 ",
    " Fill alternate slots ",
    " Fill alternate slots (alternate layers) ",
    " Fill alternate slots (layer sync-ed)",
    " Slot matches layer",
    " Bounce back",
    " Fill third slot",
    " Fill slots random 50-50 (up to max 3 symbols) ",
};

// Index 6 is Total Reset, the one preset that also restores the slots the reset keeps.
const char* const kPresetTexts[kPresetCount] = {
    " Basic Default settings",
    " Shrink symbols (from left to right) ",
    " Shrink Symbols (with pulse reset)",
    " Jitter angle between -90 and 90 ",
    " Jitter shift up and down (50pts)",
    " Increasing horizontal gap (Layers=10/initial)",
    " Total Reset",
    " Shrink symbols from layer to layer (Layers=10/initial)",
    " Raising Up (Layers=10/initial)",
    " Random symbols (Layers=10/initial)",
    " Shrink symbols Pulsed across layers (Layers=10/initial)",
    " Rotated symbols Pulsed across layers (Layers=10/initial)",
    " Equal row column grid",
    " Equal row column grid / Slanted",
    " Equal row column grid / Shrinking scale per row",
    " Two rows",
    " Two rows/reflected",
    " Break link with symbols",
};
