// keyboard.h -- KEYBOARD: the thin layer over the keyboard driver's request block.
// The event wait polls through keyprobe; long work lets the user stop it through usrbrk/userbreak
// (the rendering pass through passbrk, so that a blank stops it as it stops a script).
//
// keyprobe may idle up to about 15 ms when nothing is waiting (the event wait calls it in a loop);
// usrbrk and userbreak never wait, so long work calls those.
#pragma once
#include <cstdint>
#include "drivers/devices.h"

namespace facet {


int16_t keyinit(KeyDriver driver);    // function 1; returns 1
void keyterm();                       // function 2 when keyon is set
int16_t keyprobe(int16_t *key);       // 1 and the key, or 0; never waits for the user
extern bool keystopquiet;              // keystopcheck says nothing (another process reports)
void keystopcheck();                 // a SIGTERM or SIGHUP that came ends the program now (exit 255)
int16_t usrbrk();                     // poll once for Ctrl-C; returns breakflag
int16_t passbrk();                    // the same, a blank stopping too (the rendering pass)
int16_t userbreak();                  // blank, Ctrl-C or a button stops; returns breakflag

}
