// Callbacks through which the continuous runtime talks to the shell: alarm
// reports, the diagnosis text, and the misbehaving measures and condition
// values that the user typed after the diagnosis operation. Those typed
// words are read from tDiag, which always points at the current word (or is
// null when none is left); each callback moves it past what it consumed.
#include <cctype>
#include <cstring>
#include <string>

#include "vesk-runt.h"
#include "vk_exec.h"

const char* tDiag = nullptr;

namespace {

// tDiag moved onto its next word, or null.
void skipToWord() {
  if (tDiag == nullptr) return;
  while (std::isspace(static_cast<unsigned char>(*tDiag))) ++tDiag;
  if (*tDiag == '\0') tDiag = nullptr;
}

// The current word (tDiag must be on one).
std::string currentWord() {
  const char* e = tDiag;
  while (*e != '\0' && !std::isspace(static_cast<unsigned char>(*e))) ++e;
  return std::string(tDiag, e);
}

void nextWord() {
  while (*tDiag != '\0' && !std::isspace(static_cast<unsigned char>(*tDiag))) ++tDiag;
  skipToWord();
}

}  // namespace

extern "C" {

int vesk_setAlarms(const char*, long, long*, long*, long*, long*) { return 1; }

int vesk_sendDiagnosis(const char*, const char* text) {
  if (text != nullptr && *text != '\0') std::fprintf(stderr, "Diagnostic Results:\n%s\n", text);
  return 1;
}

int vesk_getMisbs(const char*, long nmes, long* flags) {
  for (long i = 0; i < nmes; ++i) flags[i] = 0;
  skipToWord();
  while (tDiag != nullptr && !std::isdigit(static_cast<unsigned char>(*tDiag))) {
    std::string word = currentWord();
    long found = -1;
    if (tirva_rt != nullptr)
      for (long j = 0; j < tirva_rt->nmes && j < nmes && found < 0; ++j)
        if (std::strcmp(tirva_rt->mes[j]->nom, word.c_str()) == 0) found = j;
    if (found < 0) {
      std::fprintf(stderr, "Variable %s either is not measured or does not exist !\n", word.c_str());
      for (long i = 0; i < nmes; ++i) flags[i] = 0;
      tDiag = nullptr;
      return 0;
    }
    flags[found] = 1;
    nextWord();
  }
  return 1;
}

int vesk_getConds(const char*, long nifl, long* values) {
  skipToWord();
  for (long i = 0; i < nifl; ++i) {
    bool conditioned = tirva_rt != nullptr && i < tirva_rt->nifl && tirva_rt->infl[i]->cd != nullptr;
    if (!conditioned) {
      values[i] = 1;
      continue;
    }
    if (tDiag == nullptr) {
      std::fprintf(stderr, "Not enough condition values !\n");
      return 0;
    }
    if (*tDiag != '0' && *tDiag != '1') {
      std::fprintf(stderr, "Wrong condition value !\n");
      return 0;
    }
    values[i] = *tDiag == '1' ? 1 : 0;
    nextWord();
  }
  return 1;
}

}  // extern "C"
