#pragma once
// The classic 15-bit generator, so a level is the same from the same seed everywhere.
#include <cstdint>

const int RAND_MAX_VALUE = 32767;

void RAND_Seed(uint32_t seed);
// 0 … 32767.
int RAND_Next();
