// The module's dialogs as the plug-in and its tools address them: the names
// and resources they are run with, and the ids of the parameter dialog's
// items.
#pragma once

#include <cstdint>

#include "api/adm_dialog_suite.h"

// The About box.
#define kAboutDialogName "About Dialog"
constexpr int32_t kAboutDialogId = 16050;

// How the get-parameters handling runs the parameter dialog.
#define kParamsDialogName "Zorv_Quillane"
constexpr int32_t kParamsDialogResource = 16100;
constexpr int32_t kParamsDialogStyle = 0;

// Ids of the items the procedures address after creation.
constexpr int32_t kItemOk = kADMOkButtonId;
constexpr int32_t kItemCancel = kADMCancelButtonId;
constexpr int32_t kItemPreview = 3;
constexpr int32_t kItemSymbols = 4;
constexpr int32_t kItemStartX = 5;
constexpr int32_t kItemStartY = 6;
constexpr int32_t kItemGapX = 7;
constexpr int32_t kItemGapY = 8;
constexpr int32_t kItemSetupScale = 9;
constexpr int32_t kItemSetupAngle = 10;
constexpr int32_t kItemJitterX = 11;
constexpr int32_t kItemJitterY = 12;
constexpr int32_t kItemJitterScaleX = 13;
constexpr int32_t kItemJitterScaleY = 14;
constexpr int32_t kItemJitterAngle = 15;
constexpr int32_t kItemLayers = 16;
constexpr int32_t kItemSymbolToSymbolScale = 17;
constexpr int32_t kItemSymbolToSymbolAngle = 18;
constexpr int32_t kItemPulse = 19;
constexpr int32_t kItemRandomSymbols = 30;
constexpr int32_t kItemOrderedSymbols = 31;
constexpr int32_t kItemLinkProportional = 32;
constexpr int32_t kItemRandomSymbolCount = 33;
constexpr int32_t kItemBreakLink = 34;
constexpr int32_t kItemShuffle = 40;
constexpr int32_t kItemPagePopup = 50;
constexpr int32_t kItemFillModePopup = 51;
constexpr int32_t kItemPresetPopup = 52;
