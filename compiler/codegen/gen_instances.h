// What a type's class holds with its first instance's numbers, recorded
// while the class is written, and the cross references that give each
// later instance of the type its own values.
#pragma once

#include <string>
#include <vector>

class Comp;
struct s_gVar;
struct s_listveskLong;

// Forgets every class (a new compile).
void genResetInstances();

// c's first entry in the table of conditions as constraints.
void genSetCondCBase(const Comp* c, long base);
// The table positions of an expression condition of c, from its positions
// among c's own conditions as constraints.
std::vector<long> genCondPositions(const Comp* c, s_listveskLong* le);
// The positions the class wrote for its condition c_n, and the statements
// that give a later instance its own.
void genClassCondPositions(const Comp* c, long n, const std::vector<long>& positions);
void genLaterCondPositions(const Comp* c, long n, const std::vector<long>& positions);

// The same for the positions arrays (ex, cex) of a constraint variable f_g.
void genClassGVarPositions(const Comp* c, const s_gVar* gv);
void genLaterGVarPositions(const Comp* c, const s_gVar* gv);

// The members h_<k> of the class's initialisations, in order.
void genClassInit(const Comp* c, long member);
const std::vector<long>& genClassInits(const Comp* c);

// A later instance's influence member gets its own rule name.
void genLaterInfluenceName(const Comp* c, const std::string& member, const char* rule);

// The condition the class gave its influence member, and the statement that
// gives a later instance its own when its condition is another member (a
// condition on a value named after the instance).
void genClassInfluenceCond(const Comp* c, const std::string& member, const std::string& cd);
void genLaterInfluenceCond(const Comp* c, const std::string& member, const std::string& cd);
