/*
 * Linear congruential generator returning state bits 16 to 30; seed 1 first gives 41.
 */
#include "core/Random.h"

namespace {
uint32_t m_state = 1;
}

void RAND_Seed(uint32_t seed) { m_state = seed; }

int RAND_Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
}
