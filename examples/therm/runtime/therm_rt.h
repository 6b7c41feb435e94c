/*
 * Defines the global pointers, the counter and the two runtime objects of an application built
 * from a room and a therm; being definitions, they can be included by only one source file of a
 * program.
 */
#include "../C/room.h"
#include "../C/therm.h"
#include "Scheduler.h"
#include "vesk-runt.h"
#include "purge.h"
#include <string>
#include <vector>


	room* R1;
	therm* T1;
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
	gVar* gV;
	expr* aC;
	long inAc;
	runtime therm_rt;
runtime tirva_rt;
