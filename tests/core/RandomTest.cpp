/*
 * Holds the generator to a fixed sequence for seed 1 and to its value range for other seeds.
 */
#include <gtest/gtest.h>

#include "core/Random.h"

namespace {

TEST(Random, GivesTheClassicSequenceForASeed) {
    RAND_Seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(RAND_Next(), value);
}

TEST(Random, StaysWithinFifteenBitsForAnySeed) {
    for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu}) {
        RAND_Seed(seed);
        int highest = 0;
        for (int i = 0; i < 100000; ++i) {
            int v = RAND_Next();
            ASSERT_GE(v, 0);
            highest = v > highest ? v : highest;
        }
        EXPECT_LE(highest, RAND_MAX_VALUE);
        // Among 100000 draws one has to come close to the top, which catches a range that is too
        // narrow.
        EXPECT_GT(highest, RAND_MAX_VALUE - 100);
    }
}

}  // namespace
