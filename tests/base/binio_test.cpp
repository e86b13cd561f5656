/*
 * Pins the bytes that the binput calls append to a Binbuf, and what the binget calls leave behind
 * when a Bincursor runs short.
 */
#include <gtest/gtest.h>
#include "base/binio.h"

using namespace facet;

TEST(Binio, FieldsAreLittleEndian)
{
    Binbuf b;
    binput16(b, -2);
    binput32(b, 0x01020304);
    // 1.0 is 0x3FF0000000000000, hence six zero bytes, then F0 3F.
    binputd(b, 1.0);
    binputtext(b, "ABCDEFGH", 4);
    binputtext(b, "AB", 4);
    const std::vector<uint8_t> want = {0xFE, 0xFF, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                       'A', 'B', 'C', 'D', 'A', 'B', 0, 0};
    EXPECT_EQ(b.bytes, want);
}

TEST(Binio, CursorRefusesToRunPastTheEnd)
{
    const uint8_t bytes[] = {0x34, 0x12, 0x99};
    Bincursor c = binstart(bytes, sizeof bytes);
    int16_t v;
    EXPECT_EQ(binget16(c, &v), 1);
    EXPECT_EQ(v, 0x1234);
    // One byte is left where two are needed, so v becomes 0.
    EXPECT_EQ(binget16(c, &v), 0);
    EXPECT_EQ(v, 0);
    uint8_t last;
    EXPECT_EQ(binget8(c, &last), 0);   // once short, the cursor stays failed
    EXPECT_EQ(c.ok, 0);
}
