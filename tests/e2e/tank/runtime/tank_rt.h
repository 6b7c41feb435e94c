/*
 * Defines the globals that startinit fills, rather than just declaring them, so only one source
 * file of a program may include it.
 */
#include "../C/tank.h"
#include "Scheduler.h"
#include "vesk-runt.h"
#include "purge.h"
#include <string>
#include <vector>


	tank* T1;
	variable* dico;
variable* display;
double* dinfval;
double* dsupval;
variable* measure;
	double* mesval;
long* lowalarm;long* highalarm;
long* meslowmisb;
long* meshighmisb;
long* mesmisb;
variable* temporal;
	variable* untemporal;
	influence* influ;
	long* condin;
	long* condout;
	condition* condi;
	cGraph* cG;
	initVar* init;
	expr* aMF;
	runtime tank_rt;
runtime tirva_rt;
