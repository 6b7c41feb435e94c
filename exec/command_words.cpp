// The words of the run commands. A number is a number only when the whole
// word is one finite number: "5abc", "0,5" and a value beyond the reals'
// range are not, so no command goes on with the part of a word that
// happened to parse. A keyword is found in the word that contains it. A
// count of steps (total time, accumulation window, alarm threshold) stays
// within what a run can hold, and a double is compared with that bound
// before it is cast.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tirva_cycle.h"
#include "vk_command_words.h"
#include "vk_exec.h"
#include "vk_shell.h"

bool vkNumberWord(const std::string& word, double* value) {
  // Decimal digits only: strtod would also read hexadecimal ("0x10").
  if (word.empty() || word.find_first_of("xX") != std::string::npos) return false;
  const char* text = word.c_str();
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // An overflow comes back infinite; an underflow is a number near 0.
  if (end != text + word.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

namespace {

const char* const FAULT_MODES =
    "\t nofault\n"
    "\t fault1 ---> NO One-Fault-Exoneration AND    Multiple-Fault-Compensation\n"
    "\t fault2 --->    One-fault-Exoneration AND    Multiple-Fault-Compensation\n"
    "\t fault3 --->    One-fault-Exoneration AND NO Multiple-Fault-Compensation\n\n";

bool startsWithDigit(const std::string& w) {
  return !w.empty() && std::isdigit(static_cast<unsigned char>(w[0]));
}

bool contains(const std::string& w, const char* key) { return w.find(key) != std::string::npos; }

// A word that begins with a digit and is a whole number, into value.
bool digitNumber(const std::string& w, double* value) { return startsWithDigit(w) && vkNumberWord(w, value); }

// A count of steps given as a number (its integer part), at most
// VK_MAX_RUN_STEPS; the messages name the parameter. False after the
// message when the word is no such count.
bool stepCount(const std::string& w, const char* name, long* count) {
  double v = 0.0;
  if (!digitNumber(w, &v)) {
    std::fprintf(stderr, "%s should be a number !\n", name);
    return false;
  }
  if (v >= static_cast<double>(VK_MAX_RUN_STEPS) + 1.0) {
    std::fprintf(stderr, "%s should be at most %ld !\n", name, VK_MAX_RUN_STEPS);
    return false;
  }
  *count = static_cast<long>(v);
  return true;
}

// The total time w (a number, negative or not, into total) and its number of steps
// with time step ts.
vkWordsRead totalSteps(const std::string& w, double ts, double* total, long* steps) {
  bool signedDigit = startsWithDigit(w[0] == '-' ? w.substr(1) : w);
  if (!signedDigit || !vkNumberWord(w, total)) {
    std::fprintf(stderr, "Total time should be a number !\n");
    return vkWordsRead::Refused;
  }
  if (!(*total > 0)) return vkWordsRead::Nothing;
  *steps = vkStepCount(*total, ts);
  if (*steps == 0) {
    std::fprintf(stderr, "Total time %g is shorter than the time step %g: nothing to run !\n", *total, ts);
    return vkWordsRead::Refused;
  }
  if (*steps > VK_MAX_RUN_STEPS) {
    std::fprintf(stderr, "Total time %g is too long: a run holds at most %ld steps of %g !\n", *total,
                 VK_MAX_RUN_STEPS, ts);
    return vkWordsRead::Refused;
  }
  return vkWordsRead::Run;
}

}  // namespace

vkWordsRead vkReadInitWords(const std::vector<std::string>& w, vkInitWords* out) {
  vkInitWords r;
  size_t i = 0;
  if (i < w.size() && !startsWithDigit(w[i])) {
    if (!contains(w[i], "noglob")) {
      std::fprintf(stderr, "Unknown parameter %s (expecting noglob) !\n", w[i].c_str());
      return vkWordsRead::Refused;
    }
    r.glob = 0;
    ++i;
  }
  if (i < w.size() && !stepCount(w[i++], "Accumulation time", &r.accuTime)) return vkWordsRead::Refused;
  if (i < w.size()) {
    if (!digitNumber(w[i], &r.precision)) {
      std::fprintf(stderr, "Precision should be a number !\n");
      return vkWordsRead::Refused;
    }
    ++i;
  }
  r.unexpected = vkReportLeftOver(w, i);
  *out = r;
  return vkWordsRead::Run;
}

vkWordsRead vkReadSimulWords(const std::vector<std::string>& w, double ts, bool measures, vkSimulWords* out) {
  vkSimulWords r;
  if (w.empty()) {
    std::fprintf(stderr, "Missing parameter ! (expecting total time)\n");
    return vkWordsRead::Refused;
  }
  vkWordsRead total = totalSteps(w[0], ts, &r.total, &r.steps);
  if (total != vkWordsRead::Run) return total;
  size_t i = 1;
  if (i < w.size() && startsWithDigit(w[i])) {
    if (!measures) {
      std::fprintf(stderr, "Resetting impossible (no measure file) !\n");
      return vkWordsRead::Refused;
    }
    if (!vkNumberWord(w[i], &r.resetTime)) {
      std::fprintf(stderr, "Reset time should be a number !\n");
      return vkWordsRead::Refused;
    }
    ++i;
    r.resetMode = 1;
  }
  if (i < w.size() && w[i] == "multi") {
    r.multi = true;
    ++i;
  }
  r.unexpected = vkReportLeftOver(w, i);
  *out = r;
  return vkWordsRead::Run;
}

vkWordsRead vkReadDetectWords(const std::vector<std::string>& w, double ts, vkDetectWords* out) {
  vkDetectWords r;
  if (w.empty()) {
    std::fprintf(stderr, "\nMissing parameter (expecting total time) !\n");
    return vkWordsRead::Refused;
  }
  vkWordsRead total = totalSteps(w[0], ts, &r.total, &r.steps);
  if (total != vkWordsRead::Run) return total;
  if (w.size() < 2) {
    std::fprintf(stderr, "\nExpecting fault isolation parameter:\n\n%s", FAULT_MODES);
    return vkWordsRead::Refused;
  }
  static const struct {
    const char* word;
    long mode;
  } isolationModes[] = {{"nofault", 2}, {"fault1", 3}, {"fault2", 4}, {"fault3", 5}};
  // The first mode that the word contains: "nofault2" is nofault.
  for (const auto& m : isolationModes)
    if (r.isolation == 0 && contains(w[1], m.word)) r.isolation = m.mode;
  if (r.isolation == 0) {
    std::fprintf(stderr, "Unknown parameter %s. Expecting one of\n%s", w[1].c_str(), FAULT_MODES);
    return vkWordsRead::Refused;
  }
  if (w.size() < 3) {
    std::fprintf(stderr, "\nExpecting alarm threshold parameter:\n");
    return vkWordsRead::Refused;
  }
  if (!stepCount(w[2], "Alarm threshold", &r.threshold)) return vkWordsRead::Refused;
  // A fourth word that contains "nomerge" keeps the trajectories apart;
  // any other (merge, say) tracks them merged, as without it.
  r.tracking = w.size() > 3 && contains(w[3], "nomerge") ? TRACK_DETECT_NOMERGE : TRACK_DETECT;
  r.unexpected = vkReportLeftOver(w, 4);
  *out = r;
  return vkWordsRead::Run;
}
