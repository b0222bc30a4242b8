/*
 * Answers each OpenArchive call with susie::kUnsupportedFormat, reading none of its arguments.
 */
#include "prop_list.h"

#include <shellapi.h>

#include "susie_plugin.h"

int CPropList::OpenArchive(const char*, uint32_t, const void*) { return susie::kUnsupportedFormat; }
