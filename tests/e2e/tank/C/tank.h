/* Generated from tank.def */


#ifndef TANK_H
#define TANK_H

#include "Comprt.h"
#include "vesk-runt.h"


/* One tank instance. The members are public because startinit reads them directly to fill the
   global arrays, and they are valid only once init() has run. */
class tank: public Comp {

public:
	tank(string na, vector<CommandVar*>* in, vector<CommandVar*>* out);
	~tank();
	void init();

	variable Qin;
	variable h;
	variable q;
	gVar f_1;
	
	expr s_1;
		ModeVar* tank_valve;
	Atom* tank_valve_open;
	Atom* tank_valve_closed;
condition c_1;
	condition c_2;
		CommandVar* tank_cmd;
	Atom* tank_cmd_none;
	Atom* tank_cmd_close;
	ModeVar* tank_outlet;
	Atom* tank_outlet_free;
	Atom* tank_outlet_clogged;
condition c_3;
	condition c_4;
	/* The influences are shared: the k and j arrays and the influ array of startinit all point to
	   these two objects. */
	influence i_i1;
	influence i_i2;
	influence* k_1;
	
	cGraph tank_n_1;
	influence* j_2;
	influence* k_2;
	
	cGraph tank_n_2;
	influence* j_3;
	
	cGraph tank_n_3;
		StateFormula* tank_stf0;
	StateFormula* tank_stf1;

	Transition* tank_t0;
	StateFormula* tank_stf2;
	StateFormula* tank_stf3;

	Transition* tank_t1;
	StateFormula* tank_stf4;
	StateFormula* tank_stf5;

	Transition* tank_t2;
	StateFormula* tank_stf6;
	StateFormula* tank_stf7;

	Transition* tank_t3;

	/* Pairs h with its initial level. */
	initVar h_1;
};
#endif
