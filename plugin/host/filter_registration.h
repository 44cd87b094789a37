// Registration of the plug-in's filter in the host's filter menu.
#pragma once

#include "api/message.h"

// The name under which the filter and its parameter dialog are known to the host.
#define kFilterName "Zorv_Quillane"

// String list of the filter's menu category (index 1) and title (index 2).
constexpr int32_t kFilterStringList = 16000;

// Registers the filter named by string list 16000 and stores its handle in
// the globals. Returns 0 or the first failing host
// status. An empty category registers nothing and is no failure.
Status AddFilters(MessageData* message);
