/* Generated from room.def */


#pragma once

#include "Comprt.h"
#include "vesk-runt.h"

/* A forward declaration is enough here, because the class only holds and receives a therm pointer. */
class therm;


/* Holds the continuous and discrete parts of a room side by side: variables, expressions and
   influences, then command, condition and mode variables with their atoms, then transitions. In
   therm.cpp the matching member types are filled in by init. */
class room: public Comp {

public:
	room(string na, vector<CommandVar*>* in, vector<CommandVar*>* out, therm* thi);
	~room();
	void init();
	therm* th;

	variable xd;
	variable x;
	variable xdq;
	variable xext;
	variable Qc;
	variable Qo;
	variable m;
	variable M;
	variable un;
gVar f_0;
	gVar f_1;
	
	expr s_2;
	gVar f_2;
	
	expr s_3;
	
	expr s_1;
	gVar f_3;
	
	expr s_5;
	gVar f_4;
	
	expr s_6;
	
	expr s_4;
	gVar f_5;
	
	expr s_8;
	gVar f_6;
	
	expr s_9;
	
	expr s_7;
	gVar f_7;
	
	expr s_11;
	gVar f_8;
	
	expr s_12;
	
	expr s_10;
		/* Each discrete variable is followed by the atoms that stand for its values. */
		CommandVar* room_cmdin;
	Atom* room_cmdin_none;
	Atom* room_cmdin_open;
	Atom* room_cmdin_close;
	CondVar* room_c1;
	Atom* room_c1_c12;
	Atom* room_c1_c11;
	Atom* room_c1_c10;
condition c_5;
	condition c_2;
	condition c_3;
	condition c_4;
	condition c_1;
		ModeVar* room_mode;
	Atom* room_mode_closed;
	Atom* room_mode_open;
	Atom* room_mode_unknown;
condition c_6;
	condition c_7;
	condition c_8;
	condition c_9;
	influence i_i1;
	condition c_10;
	influence i_i2;
	influence i_i3;
	influence i_i4;
	influence i_i5;
	influence i_i6;
	influence* j_1;
	influence* k_1;
	
	cGraph room_n_1;
	influence* j_2;
	influence* k_2;
	
	cGraph room_n_2;
	influence* j_3;
	influence* k_3;
	
	cGraph room_n_3;
	influence* k_4;
	
	cGraph room_n_4;
	influence* k_5;
	
	cGraph room_n_9;
		/* Formulas come in pairs before their transition. The numbers go on from therm, which ends
		   at t10 and stf21: transition n goes with formulas 2n and 2n+1, so t11 has 22 and 23. */
		StateFormula* room_stf22;
	StateFormula* room_stf23;

	Transition* room_t11;
	StateFormula* room_stf24;
	StateFormula* room_stf25;

	Transition* room_t12;
	StateFormula* room_stf26;
	StateFormula* room_stf27;

	Transition* room_t13;
	StateFormula* room_stf28;
	StateFormula* room_stf29;

	Transition* room_t14;
	StateFormula* room_stf30;
	StateFormula* room_stf31;

	Transition* room_t15;

	initVar h_1;
};
