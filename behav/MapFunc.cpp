// Runtime mapping functions: construction gives an empty list of
// assignments; destruction frees that list only, so conditions and
// assignment records shared with other holders stay valid.
#include "MapFunc.h"

MapFunc::MapFunc() : MapFunc(nullptr) {}

MapFunc::MapFunc(s_Condition* c) : condition(c), mvs(new std::vector<s_mapfVar*>()) {}

MapFunc::~MapFunc() { delete mvs; }
