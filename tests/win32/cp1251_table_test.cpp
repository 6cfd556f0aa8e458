// The core's table from UTF-16 to Windows-1251 against the system's own conversion with its default
// flags, for every unit of the first plane: the display text of a UTF-8 or UTF-16 document is then
// byte for byte what the system would make of it.
#include <gtest/gtest.h>

#include <windows.h>

#include "import/cp1251.h"

TEST(Cp1251Table, MatchesTheSystemsConversionForEveryUnit) {
    int mismatches = 0;
    for (uint32_t u = 0; u < 0x10000; ++u) {
        WCHAR unit = WCHAR(u);
        char bytes[4] = {};
        int n = WideCharToMultiByte(1251, 0, &unit, 1, bytes, sizeof bytes, nullptr, nullptr);
        ASSERT_EQ(n, 1) << std::hex << "U+" << u;
        uint8_t system = uint8_t(bytes[0]);
        if (unicodeTo1251(uint16_t(u)) != system && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << "U+" << u << ": the table gives " << int(unicodeTo1251(uint16_t(u)))
                          << ", the system " << int(system);
    }
    EXPECT_EQ(mismatches, 0);
}
