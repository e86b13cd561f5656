// keydriver.h -- KEYIBM: the keyboard driver behind KEYBOARD. Turns the machine's key coding into
// the program's: F1..F10 501..510, Alt-F1..Alt-F10 511..520, other extended keys 0x80 | scan code.
// It swallows Alt-M (sets altmflag) and stops the program on the abort sequence Alt-K Alt-I Alt-L.
#pragma once
#include <cstdint>
#include "drivers/devices.h"

namespace facet {


void keyibm(KeyReq *req);       // 1 breakinit, 2 breakterm, 3 poll

}
