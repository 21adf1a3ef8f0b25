/*
 * Renders recipe text into 16-bit samples in two passes. The first reads all lines into a list of
 * sounds with their parts, so a syntax error is reported before anything is rendered. The second
 * mixes the parts of each sound as doubles, scales the mix to the wanted peak and converts it. One
 * noise seed runs through all parts and sounds, so the same text gives the same noise, but it
 * depends on their order.
 */
#include "tools/mkdata/Synth.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Frequencies are in Hz and times in milliseconds. Zero switches off decay, vibrato and either
// filter.
struct Part {
  bool noise = false;
  std::string wave = "sine";
  double f0 = 440, f1 = 440;
  double at = 0, dur = 100, vol = 1, attack = 2, decay = 0;
  double vibRate = 0, vibDepth = 0;
  double lp = 0, hp = 0;
  std::vector<double> partials;
};

struct Recipe {
  std::string name;
  double peak = 0.7;
  std::vector<Part> parts;
};

// phase counts cycles, not radians; only its fraction matters. The triangle starts at its top: p =
// 0 gives 4 * 0.5 - 1 = 1.
double m_wave(const std::string& w, double phase) {
  double p = phase - std::floor(phase);
  if (w == "triangle") return 4 * std::fabs(p - 0.5) - 1;
  // soft edges keep square and saw from aliasing into harsh hiss
  if (w == "square") return std::tanh(4 * std::sin(2 * M_PI * p)) / std::tanh(4.0);
  // Twelve harmonics stay below half the sample rate up to about 1837 Hz; 0.55 brings their sum
  // back to roughly -1 … 1.
  if (w == "saw") {
    double s = 0;
    for (int k = 1; k <= 12; ++k) s += std::sin(2 * M_PI * p * k) / k;
    return s * 0.55;
  }
  return std::sin(2 * M_PI * p);
}

// Adds one part to the mix, lengthening it when needed, so parts may overlap or leave gaps. At
// 44100 Hz a dur of 60 makes 2646 samples.
void m_render(const Part& part, std::vector<double>& mix, unsigned& seed) {
  size_t start = size_t(part.at * SYN_RATE / 1000);
  size_t len = size_t(part.dur * SYN_RATE / 1000);
  if (mix.size() < start + len) mix.resize(start + len, 0.0);
  double phase = 0, lpState = 0, hpState = 0, hpPrev = 0;
  std::vector<double> partialPhase(part.partials.size(), 0.0);
  // Coefficients of one-pole filters. Without lp the factor is 1 and the signal passes unchanged;
  // 1500 Hz gives about 0.19, so each sample moves the state a fifth of the way to the input.
  double lpA = part.lp > 0 ? 1 - std::exp(-2 * M_PI * part.lp / SYN_RATE) : 1;
  double hpA = part.hp > 0 ? std::exp(-2 * M_PI * part.hp / SYN_RATE) : 0;
  for (size_t i = 0; i < len; ++i) {
    double t = double(i) / SYN_RATE;  // seconds into the part
    // Runs from 0 at the first sample to 1 at the last; a single sample would divide by zero.
    // Halfway from 200 to 800 Hz the pitch is 400, not 500.
    double u = len > 1 ? double(i) / (len - 1) : 0;
    double f = part.f0 * std::pow(part.f1 / part.f0, u);  // glide in pitch, not in Hz
    if (part.vibRate > 0) f *= 1 + part.vibDepth * std::sin(2 * M_PI * part.vibRate * t);
    double v;
    if (part.noise) {
      seed = seed * 1664525u + 1013904223u;
      // The low bits of such a generator are the least random, so only the upper 24 are used,
      // giving -1 to just under 1.
      v = (double(seed >> 8) / double(1u << 24)) * 2 - 1;
    } else {
      v = m_wave(part.wave, phase);
      // Partials are sines whatever the wave, weighted 0.6, 0.3, 0.2 and so on. Each keeps its own
      // phase, so it follows glide and vibrato.
      for (size_t k = 0; k < part.partials.size(); ++k) {
        v += std::sin(2 * M_PI * partialPhase[k]) * 0.6 / (k + 1);
        partialPhase[k] += f * part.partials[k] / SYN_RATE;
      }
      // Summing steps, rather than multiplying f by the time, keeps the wave continuous while f
      // changes.
      phase += f / SYN_RATE;
    }
    lpState += lpA * (v - lpState);
    v = lpState;
    if (part.hp > 0) {
      hpState = hpA * (hpState + v - hpPrev);
      hpPrev = v;
      v = hpState;
    }
    double ms = t * 1000;
    // A linear rise, then a decay counted from the end of the attack: after decay milliseconds
    // about 37 % is left.
    double env = part.attack > 0 && ms < part.attack ? ms / part.attack : 1.0;
    if (part.decay > 0) env *= std::exp(-std::max(0.0, ms - part.attack) / part.decay);
    // every part ends in a short fade down to exactly zero: no clicks
    double tail = double(len - 1 - i) * 1000 / SYN_RATE;
    if (tail < 4) env *= tail / 4;
    mix[start + i] += v * env * part.vol;
  }
}

bool m_number(std::istringstream& in, double& out) { return bool(in >> out); }

bool m_part(std::istringstream& in, const std::string& kind, Part& p, std::string& error) {
  p.noise = kind == "noise";
  if (!p.noise) {
    if (!(in >> p.wave >> p.f0 >> p.f1) || p.f0 <= 0 || p.f1 <= 0) {
      error = "tone needs a wave and two frequencies above 0";
      return false;
    }
    if (p.wave != "sine" && p.wave != "triangle" && p.wave != "square" && p.wave != "saw") {
      error = "unknown wave \"" + p.wave + "\"";
      return false;
    }
  }
  std::string key;
  while (in >> key) {
    bool ok = true;
    if (key == "at") ok = m_number(in, p.at);
    else if (key == "dur") ok = m_number(in, p.dur);
    else if (key == "vol") ok = m_number(in, p.vol);
    else if (key == "attack") ok = m_number(in, p.attack);
    else if (key == "decay") ok = m_number(in, p.decay);
    else if (key == "lp") ok = m_number(in, p.lp);
    else if (key == "hp") ok = m_number(in, p.hp);
    else if (key == "vibrato") ok = m_number(in, p.vibRate) && m_number(in, p.vibDepth);
    else if (key == "partials") {
      double r;
      while (in >> r) p.partials.push_back(r);
      // The failed read that ended the numbers is cleared and the line marked as used up, which
      // stops the key loop. So partials must come last.
      in.clear();
      in.setstate(std::ios::eofbit);
    } else {
      error = "unknown key \"" + key + "\"";
      return false;
    }
    if (!ok) {
      error = "\"" + key + "\" needs a number";
      return false;
    }
  }
  if (p.dur <= 0 || p.dur > 5000 || p.at < 0) {
    error = "part length must lie in 0 … 5000 ms";
    return false;
  }
  return true;
}

}  // namespace

bool SYN_Render(const std::string& recipes, const std::string& sourceName,
                std::vector<SynthSound>& out, std::string& error) {
  std::vector<Recipe> list;
  std::stringstream ss(recipes);
  std::string line;
  int lineNo = 0;
  while (std::getline(ss, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    std::string where = sourceName + ":" + std::to_string(lineNo) + ": ";
    if (word == "sound") {
      Recipe r;
      if (!(in >> r.name)) {
        error = where + "a sound needs a name";
        return false;
      }
      std::string key;
      while (in >> key) {
        // A peak of 1 maps to 32767, the largest sample value.
        if (key != "peak" || !(in >> r.peak) || r.peak <= 0 || r.peak > 1) {
          error = where + "only \"peak\" (0 … 1) may follow the name";
          return false;
        }
      }
      list.push_back(r);
    } else if (word == "tone" || word == "noise") {
      if (list.empty()) {
        error = where + "a part outside any sound";
        return false;
      }
      Part p;
      if (!m_part(in, word, p, error)) {
        error = where + error;
        return false;
      }
      list.back().parts.push_back(p);
    } else {
      error = where + "expected \"sound\", \"tone\" or \"noise\"";
      return false;
    }
  }
  unsigned seed = 12345;
  for (const Recipe& r : list) {
    // Tested while rendering, so on failure out may already hold the sounds before this one.
    if (r.parts.empty()) {
      error = sourceName + ": sound " + r.name + " has no parts";
      return false;
    }
    std::vector<double> mix;
    for (const Part& p : r.parts) m_render(p, mix, seed);
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    // Part volumes thus matter only relative to each other: a mix reaching 1.4 with peak 0.7 is
    // halved. Pure silence keeps gain 0 instead of dividing by zero.
    double gain = peak > 0 ? r.peak / peak : 0;
    SynthSound s;
    s.name = r.name;
    s.samples.reserve(mix.size());
    for (double v : mix) s.samples.push_back(int16_t(std::lround(v * gain * 32767)));
    out.push_back(std::move(s));
  }
  return true;
}
