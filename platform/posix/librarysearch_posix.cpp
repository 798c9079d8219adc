/*
 * Defines the call as empty, so callers need no platform check.
 */
#include "platform/librarysearch.h"

void platform::restrictLibrarySearch() {}
