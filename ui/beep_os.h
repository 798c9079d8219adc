// The system's half of beep.h, one source per system; beep.cpp decides
// whether the test seam takes the beep instead.
#pragma once

void systemBeep();
