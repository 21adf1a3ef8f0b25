// A small synthesiser for the game's sound effects. A recipe file holds
// sounds made of parts, each part a line indented under its sound:
//   sound Move.wav
//     tone sine 420 340 at 0 dur 60 vol 0.8 attack 2 decay 40
//     noise at 0 dur 20 vol 0.2 lp 1500
// tone WAVE F0 F1: sine, triangle, square or saw gliding from F0 to F1 Hz;
// noise: white noise, optionally low-passed (lp HZ) and high-passed (hp HZ).
// Times in milliseconds. Keys: at, dur, vol, attack, decay (exponential
// time constant; 0 holds), vibrato HZ DEPTH, lp, hp, partials (extra
// harmonic ratios for bells). A sound line may set 'peak' (0..1, default 0.7).
// Every sound is normalised to its peak, so none clips, and fades to silence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SynthSound {
  std::string name;
  std::vector<int16_t> samples;  // mono, 44100 Hz
};

const int SYN_RATE = 44100;

bool SYN_Render(const std::string& recipes, const std::string& sourceName,
                std::vector<SynthSound>& out, std::string& error);
