// mslide.h -- MSLIDE: writes the wire-frame picture of the current window as a slide file.
// The Render menu and the slide script command call mslide(); the pass reaches wrslide
// through the window's vector sink while mkslide runs.
//
// Slide file (.fsl), little-endian, window pixels with the origin bottom-left, y upward:
//   header (31 bytes): 17-byte identification text, two fixed bytes, largest x, largest y,
//   32-bit aspect (viewaspect x slideaspscale), the word 2, a fixed word;
//   records: colour (c, 0xFF), end (0x00, 0xFC), continuation (dx, 0xFE, dy),
//   offset vector (dx1, 0xFB, dy1, dx2, dy2), full vector (x1, y1, x2, y2 words).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace facet {

constexpr char slideid[18] = "FACET SLIDE FILE\x1a";   // 17 bytes written, no NUL
constexpr uint8_t slidefix1 = 0x0D;                      // fixed byte at offset 17
constexpr uint8_t slidefix2 = 0x01;                      // fixed byte at offset 18
constexpr double slideaspscale = 10000000.0;             // scale of the aspect field
constexpr uint16_t slidefixword = 0x1234;                // fixed word at offset 29
constexpr int slidehdrlen = 31;
constexpr char slideext[] = ".fsl";


// The command: asks for the name (unless scriptarg), writes the slide, reports failure.
// 1 when the file was written.
int16_t mslide();
// Header, pass in wire-frame mode with the sink installed, end record; on the open stream.
void mkslide();
// The window's line sink while a slide is made: 16-bit screen pixels.
void wrslide(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// One 16-bit word (little-endian) and one byte (the low byte) to the slide stream.
void slo(uint16_t w);
void slob(int16_t b);
// The stream slo and slob write to (mslide opens and sets it; tests set their own).
void slideuse(FILE *fp);
// Clears the slide error and puts the last colour and point back to their start values.
void slidereset();

// Shared with the DXB writer: writes `outname` through a temporary file, handing its stream to
// the writer (`use`) while `make` runs; put in place only when no write `failed` and the file
// closed well, else the older file of that name is kept. `kind` names the file in the messages
// ("slide", "DXB"). 1 when written.
int16_t vecwrite(const char *kind, void (*use)(FILE *), void (*make)(), int16_t (*failed)());

}
