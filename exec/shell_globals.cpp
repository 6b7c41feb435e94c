// The executive shell's globals: the scheduler, the data-file names and the
// globals that the continuous runtime and the hybrid cycle read or write
// (runtime numbers, split records, diagnosis buffer). Every file name is a
// std::string: no argument is ever cut or copied into a fixed array.
#include <map>
#include <string>
#include <vector>

#include "vk_exec.h"

Scheduler* sMM = nullptr;
bool discrete = false;
std::string auxFile;
std::string inputFile;
std::string measureFile;
std::string displayFile;
std::string modesFile;
std::string scenarFile;
std::vector<std::string> vkModelFiles;

long rt_num = 0;
std::multimap<long, s_runtime*>* nrt = nullptr;
char diagOut[DIAG_OUT_SIZE];

bool commandFailed = false;
bool runUndiagnosed = false;

int vkCommandFailed(int result) {
  commandFailed = true;
  return result;
}
