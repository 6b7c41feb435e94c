/*
 * Sets up the tank application for the run-time system. startinit creates the component, whose
 * constructor builds the model, and adds clauses that hold each mode and command variable to
 * exactly one value. It then collects pointers to the component's parts in global arrays and
 * stores these with their lengths in one runtime record. The arrays share the tank's objects, so
 * T1 must outlive their use, and they have to be filled before the record copies their addresses.
 */
#include "tank_rt.h"

using namespace std;

void startinit (Scheduler* sMM) {

	// The name "tank" prefixes variables and modes, as in "tank.valve", while var_name is the
	// instance name.
	T1 = new tank("tank", NULL, NULL);
	T1->type = "tank";
	T1->var_name = "T1";
	sMM->addComp(T1);

	// At least one value holds: closed or open.
	Clause* cl1 = new Clause (T1);
	cl1->addAtomRef(T1->tank_valve_closed, true);
	cl1->addAtomRef(T1->tank_valve_open, true);
	cl1->setInternal(1);
	// The variable and the scheduler list the same clause object.
	T1->tank_valve->internal_clauses->push_back(cl1);
sMM->cls->push_back (cl1);
	
	// Not both values at once: not closed or not open. With cl1 this leaves exactly one; a third
	// value would need such a clause for each pair.
	Clause* cl2 = new Clause (T1);
	cl2->addAtomRef(T1->tank_valve_closed, false);
	cl2->addAtomRef(T1->tank_valve_open, false);
	cl2->setInternal(1);
	T1->tank_valve->internal_clauses->push_back(cl2);
sMM->cls->push_back (cl2);
	
	Clause* cl3 = new Clause (T1);
	cl3->addAtomRef(T1->tank_cmd_close, true);
	cl3->addAtomRef(T1->tank_cmd_none, true);
	cl3->setInternal(1);
	T1->tank_cmd->internal_clauses->push_back(cl3);
sMM->cls->push_back (cl3);
	
	Clause* cl4 = new Clause (T1);
	cl4->addAtomRef(T1->tank_cmd_close, false);
	cl4->addAtomRef(T1->tank_cmd_none, false);
	cl4->setInternal(1);
	T1->tank_cmd->internal_clauses->push_back(cl4);
sMM->cls->push_back (cl4);
	
	Clause* cl5 = new Clause (T1);
	cl5->addAtomRef(T1->tank_outlet_free, true);
	cl5->addAtomRef(T1->tank_outlet_clogged, true);
	cl5->setInternal(1);
	T1->tank_outlet->internal_clauses->push_back(cl5);
sMM->cls->push_back (cl5);
	
	Clause* cl6 = new Clause (T1);
	cl6->addAtomRef(T1->tank_outlet_free, false);
	cl6->addAtomRef(T1->tank_outlet_clogged, false);
	cl6->setInternal(1);
	T1->tank_outlet->internal_clauses->push_back(cl6);
sMM->cls->push_back (cl6);
	
	
	// The length must equal nvar, and cG below keeps the same order, so index 1 is h in both.
	dico = (variable*) new_malloc (3*sizeof (variable));
	dico[0] = T1->Qin;
	dico[1] = T1->h;
	dico[2] = T1->q;
	
	// The order sets the columns of the display file: h low, h high, q low, q high.
	display = (variable*) new_malloc (2*sizeof (variable));
	display[0] = T1->h;
	display[1] = T1->q;
	dinfval = (double*) new_malloc (2*sizeof(double));
	dsupval = (double*) new_malloc (2*sizeof(double));
	dinfval[0] = 0;
	dinfval[1] = 0;
	dsupval[0] = 0;
	dsupval[1] = 0;
	
	// Only the outflow is measured. The alarm and misbehaviour arrays below have one entry per
	// measure, so they grow with nmes.
	measure = (variable*) new_malloc (1*sizeof (variable));
	measure[0] = T1->q;
	mesval = NULL;
	lowalarm = (long*) new_malloc(1*sizeof (long));
	highalarm = (long*) new_malloc(1*sizeof (long));
	meslowmisb = (long*) new_malloc(1*sizeof (long));
	meshighmisb = (long*) new_malloc(1*sizeof (long));
	mesmisb = (long*) new_malloc(1*sizeof (long));
	lowalarm[0] = 0;
	highalarm[0] = 0;
	meslowmisb[0] = 0;
	meshighmisb[0] = 0;
	mesmisb[0] = 0;
	// h carries its value from step to step; q is computed from the current h and goes in
	// untemporal.
	temporal = (variable*) new_malloc (1*sizeof (variable));
	temporal[0] = T1->h;
	untemporal = (variable*) new_malloc (1*sizeof (variable));
	untemporal[0] = T1->q;
	
	influ = (influence*) new_malloc (2*sizeof (influence));
	influ[0] = T1->i_i1;
	influ[1] = T1->i_i2;
	condin = (long*) new_malloc (2*sizeof (long));
	condout = (long*) new_malloc (2*sizeof (long));
	condin[0] = 0;
	condin[1] = 0;
	condout[0] = 0;
	condout[1] = 0;
	// The order must match the numbers 0 to 3 that tank::init stores in the conditions maps.
	condi = (condition*) new_malloc (4*sizeof (condition));
	condi[0] = T1->c_1;
	condi[1] = T1->c_2;
	condi[2] = T1->c_3;
	condi[3] = T1->c_4;
	cG = (cGraph*) new_malloc (3*sizeof (cGraph));
	cG[0] = T1->tank_n_1;
	cG[1] = T1->tank_n_2;
	cG[2] = T1->tank_n_3;
	init = (initVar*) new_malloc (1*sizeof (initVar));
	init[0] = T1->h_1;
	aMF = (expr*) new_malloc (1*sizeof (expr));
	aMF[0] = T1->s_1;
	// Raw memory without a constructor, so the fields are assigned one by one.
	tank_rt = (runtime) new_malloc (sizeof (s_runtime));
	tank_rt->appli = "tank";
	tank_rt->num = 0;
	tank_rt->ts = 1;
	tank_rt->dts = 0;
	// The same length as the variables' histories, histoLn.
	tank_rt->twc = 300;
	tank_rt->nvar = 3;
	tank_rt->dico = dico;
	tank_rt->nin = 0;
	tank_rt->in = NULL;
	tank_rt->inval = NULL;
	tank_rt->ndisp = 2;
	tank_rt->disp = display;
	tank_rt->dispinfval = dinfval;
	tank_rt->dispsupval = dsupval;
	tank_rt->ndispall = 0;
	tank_rt->dispall = NULL;
	tank_rt->nmes = 1;
	tank_rt->mes = measure;
	tank_rt->mesval = mesval;
	tank_rt->lowalarm = lowalarm;
	tank_rt->highalarm = highalarm;
	tank_rt->lowmisb = meslowmisb;
	tank_rt->highmisb = meshighmisb;
	tank_rt->misb = mesmisb;
	tank_rt->ntemp = 1;
	tank_rt->temp = temporal;
	tank_rt->nuntemp = 1;
	tank_rt->untemp = untemporal;
	tank_rt->nifl = 2;
	tank_rt->infl = influ;
	tank_rt->condin = condin;
	tank_rt->condout = condout;
	tank_rt->ncg = 3;
	tank_rt->cg = cG;
	tank_rt->maxDepth = 1;
	tank_rt->nit = 1;
	tank_rt->iv = init;
	tank_rt->ngv = 0;
	tank_rt->vgv = NULL;
	tank_rt->ngc = 0;
	tank_rt->glc = NULL;
	tank_rt->inag = NULL;
	tank_rt->ncdc = 0;
	tank_rt->cdc = NULL;
	tank_rt->valSpc = NULL;
	tank_rt->inac = NULL;
	tank_rt->nmfc = 1;
	tank_rt->mfc = aMF;
	tank_rt->inited = 0;
	tank_rt->runGC = 0;
	tank_rt->cumTime = 0;
	tank_rt->prec = 0;
	tank_rt->onlyFaultIso = 0;
	tank_rt->numMisb = 0;
	tank_rt->numOk = 0;
	tank_rt->mbVA = NULL;
	tank_rt->okVA = NULL;
	tank_rt->sfVA = NULL;
	tank_rt->oldNumMisb = 0;
	tank_rt->oldMisbVarArray = NULL;
	tank_rt->numNodesHST = 0;tank_rt->ncondi = 4;
	tank_rt->condi = condi;
	tank_rt->bridgeEvents = NULL;
	tank_rt->bridgeConds = NULL;
	tank_rt->bridgeTransitions = NULL;tank_rt->bridgeConflicts = NULL;
	// Passed by address, so the list head inside the record itself is set up.
	createLeafListvesk (&tank_rt->HSTree);
	createConflictSet (&tank_rt->softConflictListvesk);
	tank_rt->diagOut = NULL;
	
/* remove next line if linking several applications 		       together */
tirva_rt=tank_rt;
	}
bool env_opti = 0;
long guards_int = 0;
	int Trajectory::twd = 5;
	long h_pi = 0;
	string model_name = "tank";
	
