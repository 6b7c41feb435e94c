/* Generated from therm.def */


#pragma once

#include "Comprt.h"
#include "vesk-runt.h"

/* The forward declaration is enough because therm uses room only through pointers; code that
   dereferences rm needs room.h. */
class room;


class therm: public Comp {

public:
	therm(string na, vector<CommandVar*>* in, vector<CommandVar*>* out, room* rmi);
	~therm();
	void init();
	room* rm;

	/* h, c_1 to c_6, i_i1 and therm_n_1 are held by value: they are built in declaration order,
	   and their addresses are valid only while the therm exists. */
	variable h;
	ModeVar* therm_mode;
	Atom* therm_mode_off;
	Atom* therm_mode_on;
	Atom* therm_mode_stuck_on;
	Atom* therm_mode_stuck_off;
	Atom* therm_mode_unknown;
condition c_1;
	condition c_2;
	condition c_3;
	condition c_4;
	condition c_5;
	condition c_6;
	influence i_i1;
	influence* k_1;
	
	cGraph therm_n_1;
		/* Formulas and transitions are numbered in step: therm_tN follows therm_stf(2N) and
		   therm_stf(2N+1), so therm_t4 comes after therm_stf8 and therm_stf9. */
		StateFormula* therm_stf0;
	StateFormula* therm_stf1;

	Transition* therm_t0;
	StateFormula* therm_stf2;
	StateFormula* therm_stf3;

	Transition* therm_t1;
	StateFormula* therm_stf4;
	StateFormula* therm_stf5;

	Transition* therm_t2;
	StateFormula* therm_stf6;
	StateFormula* therm_stf7;

	Transition* therm_t3;
	StateFormula* therm_stf8;
	StateFormula* therm_stf9;

	Transition* therm_t4;
	StateFormula* therm_stf10;
	StateFormula* therm_stf11;

	Transition* therm_t5;
	StateFormula* therm_stf12;
	StateFormula* therm_stf13;

	Transition* therm_t6;
	StateFormula* therm_stf14;
	StateFormula* therm_stf15;

	Transition* therm_t7;
	StateFormula* therm_stf16;
	StateFormula* therm_stf17;

	Transition* therm_t8;
	StateFormula* therm_stf18;
	StateFormula* therm_stf19;

	Transition* therm_t9;
	StateFormula* therm_stf20;
	StateFormula* therm_stf21;

	Transition* therm_t10;

};
