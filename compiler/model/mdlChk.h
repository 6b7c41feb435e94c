// The layer between the compiler's registry and its reasoner. It adds no
// member: constructing or destroying it only runs the registry's.
#pragma once

#include "DataManager.h"

class mdlChk : public DataManager {
 public:
  mdlChk() : DataManager() {}
};
