// Mapping functions: a copy of the caller's assignment pointers and the
// optional condition; the records themselves belong to the continuous model.
#include "MapFunc.h"

MapFunc::MapFunc(std::vector<s_mapfVar*>* v) : MapFunc(nullptr, v) {}

MapFunc::MapFunc(s_cond* c, std::vector<s_mapfVar*>* v)
    : cond(c), vars(v != nullptr ? new std::vector<s_mapfVar*>(*v) : new std::vector<s_mapfVar*>()) {}

MapFunc::~MapFunc() { delete vars; }
