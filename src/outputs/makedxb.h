// makedxb.h -- MAKEDXB: writes the wire-frame picture as a DXB file of lines in the unit square.
// The Render menu and the DXB script command call makedxb(); its line sink calls dxbvec for
// every edge of the wire-frame pass.
//
// DXB file (.dxb), little-endian, doubles IEEE 754: 19-byte identification text, 3 fixed
// bytes, then records: colour (dxbkcolour, int16), line (dxbkline, 4 doubles),
// continuation (dxbkcont, 2 doubles), end (one byte 0).
#pragma once
#include <cstdint>
#include <cstdio>

namespace facet {

constexpr char dxbid[20] = "FACET VECTOR DATA\r\n";    // 19 bytes written, no NUL
constexpr uint8_t dxbfix[3] = {0x1A, 0x00, 0x01};       // fixed bytes after it
constexpr int dxbhdrlen = 22;
constexpr uint8_t dxbkcolour = 136;                     // kind byte of a colour record
constexpr uint8_t dxbkline = 1;                         // kind byte of a line record
constexpr uint8_t dxbkcont = 2;                         // kind byte of a continuation
constexpr double dxbstart = -1.0e30;                    // start value of the last point
constexpr char dxbext[] = ".dxb";


// The command: asks for the name (unless scriptarg), writes the file, reports failure.
// 1 when the file was written.
int16_t makedxb();
// Header, the wire-frame pass into the DXB file and the window, end byte; on the open DXB stream.
void mkdxb();
// One edge of colour number `colour`, coordinates in the unit square.
void dxbvec(int16_t colour, double x1, double y1, double x2, double y2);
// The stream the records go to (makedxb opens and sets it; tests set their own).
void dxbuse(FILE *fp);
// Clears the DXB error and puts the last colour and point back to their start values.
void dxbreset();

}
