// Empty layer of the scheduler's class chain between the model registry and
// the reasoner: Scheduler : Diagnoser : itms : mdlChk : DataManager. It adds
// nothing; its constructor and destructor only run the registry's.
#pragma once

#include "DataManager.h"

class mdlChk : public DataManager {
 public:
  mdlChk();
  ~mdlChk();
  mdlChk(const mdlChk&) = delete;
  mdlChk& operator=(const mdlChk&) = delete;
};
