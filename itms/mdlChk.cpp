// The empty layer between the registry and the reasoner: construction and
// destruction only run the registry's.
#include "mdlChk.h"

mdlChk::mdlChk() : DataManager() {}

mdlChk::~mdlChk() {}
