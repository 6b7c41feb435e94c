/* Generated from tank.def */
/* Written by hand in the form of the compiler's output, except that the
   history cells, which the compiler writes out one by one, are made in
   loops. */
#include "tank.h"

// Comp(na) runs first because init() builds the names of variables, modes and atoms from name.
// init() is called last, so the whole model exists when the constructor returns.
tank::tank(string na, vector<CommandVar*>* in, vector<CommandVar*>* out) : Comp(na) {
		cmd_in = in;
		cmd_out = out;
	init();
}
tank::~tank() {

}
// Builds the model bottom up, since later parts store plain pointers to earlier ones. Variables
// come first, then modes with their atoms and conditions, then the influences between variables,
// then the graph nodes' arrays, and last the transitions and the initial level. Moving a block
// above something it points to would store an unset pointer.
void tank::init() {

	// The constant inflow of 1. In this function type 1 goes with a single number in the first
	// field (1, 0.5, 4), type 2 with a lower and an upper bound (2 and 3), and type 0 with cells
	// that start without a meaningful value.
	objet x_1=  (objet) new_malloc(sizeof(s_Objet));
		setObjType(x_1,(objType)1);
	range r_10 = {1,0, 1, 1};
	setObjRangeVal(x_1,r_10);
// One separate object per history cell. The size 300 recurs in the loops, in o_1, u_1 and w_1 and
// in histoLn, and startinit sets twc to 300 as well, so change them together.
objet* m_1 = (objet*) new_malloc (300*sizeof (objet));
	for (int n = 0; n < 300; n++) {
	m_1[n] = (objet) new_malloc (sizeof (s_Objet));
	setObjType (m_1[n], (objType)0);
	range r_1h = {0, 0, 1, 1};
	setObjRangeVal (m_1[n], r_1h);
	}
	// Unlike the cells of m_1, these get only their type here; no range is written.
	objet* o_1 = (objet*) new_malloc (300*sizeof (objet));
	for (int n = 0; n < 300; n++) {
	o_1[n] = (objet) new_malloc (sizeof (s_Objet));
	setObjType (o_1[n], (objType)0);
	}
	// calloc makes the entries start at 0, one per history cell.
	long* u_1 = (long*) calloc (300, sizeof (long));
	long* w_1 = (long*) calloc (300, sizeof (long));
		Qin= (variable) new_malloc (sizeof(s_Variable));
	Qin->nom=mkString((name + ".Qin").c_str());
	// Qin is the only one of the three variables with cst 1. It has no influence acting on it,
	// hence no domain and no newVal: the 1 in oldVal is all it needs.
	Qin->cst = 1;
	Qin->dom = NULL;
	Qin->deter = 0;
	Qin->oldVal = x_1;
	Qin->newVal = NULL;
	Qin->mesVal = NULL;
	resetVarAlarms (Qin);
	Qin->histoMisb = NULL;
	// Only allocated here, because the influences it will list don't exist yet. Its counts and
	// arrays are filled near the end of init().
	tank_n_1 = (cGraph) new_malloc (sizeof (s_CGraph));
	Qin->node = tank_n_1;
	Qin->histoLn = 300;
	Qin->histo = m_1;
	Qin->histoMes = o_1;
	Qin->histoLowAlrm = u_1;
	Qin->histoHighAlrm = w_1;
	Qin->ncd = 0;
	Qin->relCd = NULL;
	
	// The widest finite bounds a double has, so the domain puts no practical limit on the level.
	objet d_2=  (objet) new_malloc(sizeof(s_Objet));
		setObjType(d_2,(objType)2);
		range r_20 = {-DBL_MAX,DBL_MAX,1,1};
	setObjRangeVal(d_2,r_20);
	// oldVal and newVal get an object each, so that writing one leaves the other alone. The
	// starting level is not stored here but in h_1 at the end of init().
	objet x_2=(objet) new_malloc(sizeof(s_Objet));
	setObjType(x_2,(objType)0);
	range r_21 = {0,0, 1, 1};
	setObjRangeVal(x_2,r_21);
		objet y_2=(objet) new_malloc(sizeof(s_Objet));
	setObjType(y_2,(objType)0);
	range r_22 = {0,0, 1, 1};
	setObjRangeVal(y_2,r_22);
	objet* m_2 = (objet*) new_malloc (300*sizeof (objet));
	for (int n = 0; n < 300; n++) {
	m_2[n] = (objet) new_malloc (sizeof (s_Objet));
	setObjType (m_2[n], (objType)0);
	range r_2h = {0, 0, 1, 1};
	setObjRangeVal (m_2[n], r_2h);
	}
	objet* o_2 = (objet*) new_malloc (300*sizeof (objet));
	for (int n = 0; n < 300; n++) {
	o_2[n] = (objet) new_malloc (sizeof (s_Objet));
	setObjType (o_2[n], (objType)0);
	}
	long* u_2 = (long*) calloc (300, sizeof (long));
	long* w_2 = (long*) calloc (300, sizeof (long));
		h= (variable) new_malloc (sizeof(s_Variable));
	h->nom=mkString((name + ".h").c_str());
	h->cst = 0;
	h->dom = d_2;
	h->deter = 0;
	h->oldVal = x_2;
	h->newVal = y_2;
	// No measured value, as startinit lists only q in measure.
	h->mesVal = NULL;
	resetVarAlarms (h);
	h->histoMisb = NULL;
	tank_n_2 = (cGraph) new_malloc (sizeof (s_CGraph));
	h->node = tank_n_2;
	h->histoLn = 300;
	h->histo = m_2;
	h->histoMes = o_2;
	h->histoLowAlrm = u_2;
	h->histoHighAlrm = w_2;
	h->ncd = 0;
	h->relCd = NULL;
	
	objet d_3=  (objet) new_malloc(sizeof(s_Objet));
		setObjType(d_3,(objType)2);
		range r_30 = {-DBL_MAX,DBL_MAX,1,1};
	setObjRangeVal(d_3,r_30);
	objet x_3=(objet) new_malloc(sizeof(s_Objet));
	setObjType(x_3,(objType)0);
	range r_31 = {0,0, 1, 1};
	setObjRangeVal(x_3,r_31);
		objet y_3=(objet) new_malloc(sizeof(s_Objet));
	setObjType(y_3,(objType)0);
	range r_32 = {0,0, 1, 1};
	setObjRangeVal(y_3,r_32);
	// A third value cell that h doesn't have: q is the measured variable, and mesVal points here.
	objet z_3 = (objet) new_malloc(sizeof(s_Objet));
	setObjType(z_3,(objType)0);
	range r_33 = {0,0, 1, 1};
setObjRangeVal(z_3,r_33);
	objet* m_3 = (objet*) new_malloc (300*sizeof (objet));
	for (int n = 0; n < 300; n++) {
	m_3[n] = (objet) new_malloc (sizeof (s_Objet));
	setObjType (m_3[n], (objType)0);
	range r_3h = {0, 0, 1, 1};
	setObjRangeVal (m_3[n], r_3h);
	}
	objet* o_3 = (objet*) new_malloc (300*sizeof (objet));
	for (int n = 0; n < 300; n++) {
	o_3[n] = (objet) new_malloc (sizeof (s_Objet));
	setObjType (o_3[n], (objType)0);
	}
	long* u_3 = (long*) calloc (300, sizeof (long));
	long* w_3 = (long*) calloc (300, sizeof (long));
		q= (variable) new_malloc (sizeof(s_Variable));
	q->nom=mkString((name + ".q").c_str());
	q->cst = 0;
	q->dom = d_3;
	q->deter = 0;
	q->oldVal = x_3;
	q->newVal = y_3;
	q->mesVal = z_3;
	resetVarAlarms (q);
	q->histoMisb = NULL;
	tank_n_3 = (cGraph) new_malloc (sizeof (s_CGraph));
	q->node = tank_n_3;
	q->histoLn = 300;
	q->histo = m_3;
	q->histoMes = o_3;
	q->histoLowAlrm = u_3;
	q->histoHighAlrm = w_3;
	q->ncd = 0;
	q->relCd = NULL;
		// The range [2, 3] onto which closing the valve maps the level.
		objet b_1 = (objet) new_malloc (sizeof (s_Objet));
	setObjType(b_1, (objType)2);
	range r_b_1 = {2,3, 1, 1};
	setObjRangeVal(b_1, r_b_1);
	// A constant operand: var is NULL and the value sits in ob.
	f_1 = (gVar) new_malloc (sizeof (s_GVar));
	f_1->tgv = (gVarType)0;
	f_1->uv.var = NULL;
	f_1->ob = b_1;
	f_1->nex = 0;
	f_1->ex = NULL;
	f_1->ncex = 0;
	f_1->cex = NULL;
	// A leaf expression, with gv set and no operands. startinit stores it as aMF[0], matching the
	// 0 given to mkMapfVar for tank_t0.
	s_1 = (expr) new_malloc (sizeof (s_Expr));
	s_1->tex = (exprType)0;
	s_1->gv = f_1;
	s_1->op1 = NULL;
	s_1->op2 = NULL;
	
	// The spellings must agree with the initial value and with the atoms below, which refer to the
	// values by text.
	set<string> tank_valve_values;
	tank_valve_values.insert("closed");
	tank_valve_values.insert("open");
	string valvename = name + ".valve";
	tank_valve = new ModeVar(valvename, tank_valve_values, "open", this);
		addStateVar(tank_valve);

	// One atom per value. The key in atoms is fixed text, while the atom's own name follows the
	// component's, for example "tank.valve=open".
	tank_valve_open = new Atom(tank_valve, "open", name + ".valve=open");
		(*atoms)["tank_valve_open"]=tank_valve_open;
		tank_valve_closed = new Atom(tank_valve, "closed", name + ".valve=closed");
		(*atoms)["tank_valve_closed"]=tank_valve_closed;
	// c_1 to c_4 each wrap a single atom, which lets the numerical side depend on a mode.
	c_1 = mkCond ();
	setCondType (c_1, 6);
	setCondCTE (c_1, 0);
	setCondAtom (c_1, tank_valve_open);
	;
	c_2 = mkCond ();
	setCondType (c_2, 6);
	setCondCTE (c_2, 0);
	setCondAtom (c_2, tank_valve_closed);
	;
		// The number is the condition's position in the condi array of startinit: 0 is c_1 (open)
		// and 1 is c_2 (closed). Reordering either place alone would tie an atom to the wrong
		// condition.
		tank_valve->conditions->insert(pair<const char*, int>(tank_valve_open->getId(), 0));
	tank_valve_open->cond = 1;
		tank_valve->conditions->insert(pair<const char*, int>(tank_valve_closed->getId(), 1));
	tank_valve_closed->cond = 1;
	
	set<string> tank_cmd_values;
	tank_cmd_values.insert("close");
	tank_cmd_values.insert("none");
	string cmdname = name + ".cmd";
	// A scenario addresses this variable by its full name, as in "tank.cmd=close", so the
	// component name and this suffix are part of the input format.
	tank_cmd = new CommandVar(cmdname, tank_cmd_values, "none", this);
		addStateVar(tank_cmd);

	tank_cmd_none = new Atom(tank_cmd, "none", name + ".cmd=none");
		(*atoms)["tank_cmd_none"]=tank_cmd_none;
		tank_cmd_close = new Atom(tank_cmd, "close", name + ".cmd=close");
		(*atoms)["tank_cmd_close"]=tank_cmd_close;
		cmd_out = new vector<CommandVar*>();
	cmd_out->push_back (tank_cmd);
	
	set<string> tank_outlet_values;
	tank_outlet_values.insert("clogged");
	tank_outlet_values.insert("free");
	string outletname = name + ".outlet";
	// No transition below leads from free to clogged or back, so the outlet keeps the value it
	// starts with.
	tank_outlet = new ModeVar(outletname, tank_outlet_values, "free", this);
		addStateVar(tank_outlet);

	tank_outlet_free = new Atom(tank_outlet, "free", name + ".outlet=free");
		(*atoms)["tank_outlet_free"]=tank_outlet_free;
		tank_outlet_clogged = new Atom(tank_outlet, "clogged", name + ".outlet=clogged");
		(*atoms)["tank_outlet_clogged"]=tank_outlet_clogged;
	c_3 = mkCond ();
	setCondType (c_3, 6);
	setCondCTE (c_3, 0);
	setCondAtom (c_3, tank_outlet_free);
	;
	c_4 = mkCond ();
	setCondType (c_4, 6);
	setCondCTE (c_4, 0);
	setCondAtom (c_4, tank_outlet_clogged);
	;
		// The numbering goes on from the valve's: 2 is c_3 and 3 is c_4. Starting again at 0 would
		// point at the valve's conditions.
		tank_outlet->conditions->insert(pair<const char*, int>(tank_outlet_free->getId(), 2));
	tank_outlet_free->cond = 1;
		tank_outlet->conditions->insert(pair<const char*, int>(tank_outlet_clogged->getId(), 3));
	tank_outlet_clogged->cond = 1;
		external_clauses = new vector<Clause*>();

	// A single entry, matching length_act_cond_hist = 1 below.
	boolVal* t_1 = (boolVal*) new_malloc (1*sizeof (boolVal));
	t_1[0] = (boolVal)1;
	// Gain 1: with an inflow of 1 the level rises by 1 a step, from 4 to 5 to 6.
	objet g_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(g_1, (objType)1);
	// The two fields not given here become 0 by aggregate initialisation, whereas the variables'
	// ranges set them to 1.
	range r_g_1 = {1,0};
	setObjRangeVal(g_1, r_g_1);
	objet xi_1=NULL;
	objet wn_1=NULL;
	objet n1_1=NULL;
	objet n2_1=NULL;
	objet d0_1=NULL;
	objet d1_1=NULL;
	objet d2_1=NULL;
	// The five zero parameters are separate objects, so changing one doesn't change another.
	objet er_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(er_1, (objType)1);
	range r_er_1 = {0,0};
	setObjRangeVal(er_1, r_er_1);
	objet p_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(p_1, (objType)1);
	range r_p_1 = {0,0};
	setObjRangeVal(p_1, r_p_1);
	objet q_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(q_1, (objType)1);
	range r_q_1 = {0,0};
	setObjRangeVal(q_1, r_q_1);
	objet sa_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(sa_1, (objType)1);
	range r_sa_1 = {0,0};
	setObjRangeVal(sa_1, r_sa_1);
	objet uu_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(uu_1, (objType)1);
	range r_uu_1 = {0,0};
	setObjRangeVal(uu_1, r_uu_1);
	// Qin acts on h with type 2, the accumulating kind: the effect adds to the previous level. The
	// same type is repeated in tank_n_2->ti.
	i_i1=(influence) new_malloc(sizeof(s_Influence));
	// The prefix is the instance name that startinit puts in var_name, not name. It is fixed text
	// and shows up in diagnosis output, so renaming the instance means changing it here too.
	i_i1->name = mkString("T1.i1");
	i_i1->it = (influType)2;
	i_i1->cause = Qin;
	i_i1->effet = h;
	// Without a condition this influence holds in every mode, even with the valve closed.
	i_i1->cd = NULL;
	i_i1->length_act_cond_hist = 1;
	i_i1->act_cond_array = t_1;
	i_i1->gain = g_1;
	i_i1->delinf = 0;
	i_i1->delsup = 0;
	i_i1->tRep = er_1;
	i_i1->a = p_1;
	i_i1->b = q_1;
	i_i1->a2 = sa_1;
	i_i1->b2 = uu_1;
	i_i1->xi = xi_1;
	i_i1->w = wn_1;
	i_i1->n1 = n1_1;
	i_i1->n2 = n2_1;
	i_i1->d0 = d0_1;
	i_i1->d1 = d1_1;
	i_i1->d2 = d2_1;
	addInfluence (i_i1);
	i_i1->inf_fct = true;
	
	boolVal* t_2 = (boolVal*) new_malloc (1*sizeof (boolVal));
	t_2[0] = (boolVal)1;
	objet g_2=(objet) new_malloc(sizeof(s_Objet));
	setObjType(g_2, (objType)1);
	// Gain 0.5: a level of 5 gives an outflow of 2.5.
	range r_g_2 = {0.5,0};
	setObjRangeVal(g_2, r_g_2);
	objet xi_2=NULL;
	objet wn_2=NULL;
	objet n1_2=NULL;
	objet n2_2=NULL;
	objet d0_2=NULL;
	objet d1_2=NULL;
	objet d2_2=NULL;
	objet er_2=(objet) new_malloc(sizeof(s_Objet));
	setObjType(er_2, (objType)1);
	range r_er_2 = {0,0};
	setObjRangeVal(er_2, r_er_2);
	objet p_2=(objet) new_malloc(sizeof(s_Objet));
	setObjType(p_2, (objType)1);
	range r_p_2 = {0,0};
	setObjRangeVal(p_2, r_p_2);
	objet q_2=(objet) new_malloc(sizeof(s_Objet));
	setObjType(q_2, (objType)1);
	range r_q_2 = {0,0};
	setObjRangeVal(q_2, r_q_2);
	objet sa_2=(objet) new_malloc(sizeof(s_Objet));
	setObjType(sa_2, (objType)1);
	range r_sa_2 = {0,0};
	setObjRangeVal(sa_2, r_sa_2);
	objet uu_2=(objet) new_malloc(sizeof(s_Objet));
	setObjType(uu_2, (objType)1);
	range r_uu_2 = {0,0};
	setObjRangeVal(uu_2, r_uu_2);
	// h acts on q with type 3, which works within the step: q follows the level of the same step
	// instead of adding to its own past value.
	i_i2=(influence) new_malloc(sizeof(s_Influence));
	i_i2->name = mkString("T1.i2");
	i_i2->it = (influType)3;
	i_i2->cause = h;
	i_i2->effet = q;
	// The outflow depends on the level only while the outlet is free. Fault isolation reports this
	// condition along with the influence, as "tank.outlet=free".
	i_i2->cd = c_3;
	i_i2->length_act_cond_hist = 1;
	i_i2->act_cond_array = t_2;
	i_i2->gain = g_2;
	i_i2->delinf = 0;
	i_i2->delsup = 0;
	i_i2->tRep = er_2;
	i_i2->a = p_2;
	i_i2->b = q_2;
	i_i2->a2 = sa_2;
	i_i2->b2 = uu_2;
	i_i2->xi = xi_2;
	i_i2->w = wn_2;
	i_i2->n1 = n1_2;
	i_i2->n2 = n2_2;
	i_i2->d0 = d0_2;
	i_i2->d1 = d1_2;
	i_i2->d2 = d2_2;
	addInfluence (i_i2);
	i_i2->inf_fct = true;
	// Links the graph Qin -> h -> q. The k arrays hold the influences leaving a node and the j
	// arrays those entering it; each count must equal the length of its array.
	k_1 = (influence*) new_malloc (1*sizeof (influence));
	k_1[0] = i_i1;
	tank_n_1->ncause = 0;
	tank_n_1->vcause = NULL;
	tank_n_1->ti = (influType)0;
	tank_n_1->neffet = 1;
	tank_n_1->veffet = k_1;
	// The same object as in k_1, so both ends of the edge see one influence.
	j_2 = (influence*) new_malloc (1*sizeof (influence));
	j_2[0] = i_i1;
	k_2 = (influence*) new_malloc (1*sizeof (influence));
	k_2[0] = i_i2;
	tank_n_2->ncause = 1;
	tank_n_2->vcause = j_2;
	tank_n_2->ti = (influType)2;
	tank_n_2->neffet = 1;
	tank_n_2->veffet = k_2;
	// q ends the chain, with one cause and no effects.
	j_3 = (influence*) new_malloc (1*sizeof (influence));
	j_3[0] = i_i2;
	tank_n_3->ncause = 1;
	tank_n_3->vcause = j_3;
	tank_n_3->ti = (influType)3;
	tank_n_3->neffet = 0;
	tank_n_3->veffet = NULL;
	
	// Source of the closing transition: it needs the command close and an open valve together.
	tank_stf0 = new StateFormula();
	tank_stf0->addAtom (tank_cmd_close, 1);
 /* gen */
	tank_stf0->addAtom (tank_valve_open, 1);
 /* gen */
	tank_stf0->setOperat("and");

	tank_stf1 = new StateFormula();
	tank_stf1->addAtom (tank_valve_closed, 1);
 /* gen */
	tank_stf1->setOperat("");

	// The last argument is 0 here and 1 for the three transitions below, whose source and target
	// are the same value.
	tank_t0 = new Transition(tank_stf0, tank_stf1, "Nominal", 0.99, 0, 0);
// The ids run from 0 in the order of creation and must stay distinct.
tank_t0->trans_id = 0;
	// Only this transition changes a continuous variable. The MapFunc has to be pushed before
	// at(0), which throws on an empty vector. When the valve closes at time 5, h becomes [2, 3]
	// and q, at half of it, [1, 1.5].
	tank_t0->mf = new vector<MapFunc*>();
	tank_t0->mf->push_back (new MapFunc());
	tank_t0->mf->at(0)->mvs->push_back (mkMapfVar (getVarName (h), 0));
	
	addTransitionToC(tank_t0);
	
	// The valve may stay open.
	tank_stf2 = new StateFormula();
	tank_stf2->addAtom (tank_valve_open, 1);
 /* gen */
	tank_stf2->setOperat("");

	tank_stf3 = new StateFormula();
	tank_stf3->addAtom (tank_valve_open, 1);
 /* gen */
	tank_stf3->setOperat("");

	tank_t1 = new Transition(tank_stf2, tank_stf3, "Nominal", 0.99, 0, 1);
tank_t1->trans_id = 1;
	
	addTransitionToC(tank_t1);
	
	// A closed valve stays closed, as no transition leads back to open.
	tank_stf4 = new StateFormula();
	tank_stf4->addAtom (tank_valve_closed, 1);
 /* gen */
	tank_stf4->setOperat("");

	tank_stf5 = new StateFormula();
	tank_stf5->addAtom (tank_valve_closed, 1);
 /* gen */
	tank_stf5->setOperat("");

	tank_t2 = new Transition(tank_stf4, tank_stf5, "Nominal", 1, 0, 1);
tank_t2->trans_id = 2;
	
	addTransitionToC(tank_t2);
	
	// The outlet's only transition keeps it free, so a search for a mode change that explains a
	// stuck outflow finds none.
	tank_stf6 = new StateFormula();
	tank_stf6->addAtom (tank_outlet_free, 1);
 /* gen */
	tank_stf6->setOperat("");

	tank_stf7 = new StateFormula();
	tank_stf7->addAtom (tank_outlet_free, 1);
 /* gen */
	tank_stf7->setOperat("");

	tank_t3 = new Transition(tank_stf6, tank_stf7, "Nominal", 1, 0, 1);
tank_t3->trans_id = 3;
	
	addTransitionToC(tank_t3);
		// The level at the start, 4, from which the first outflow is 0.5 * 4 = 2.
		objet a_1 = (objet) new_malloc (sizeof (s_Objet));
	setObjType(a_1, (objType)1);
	range r_a_1 = {4,0};
	setObjRangeVal(a_1, r_a_1);
	h_1 = (initVar) new_malloc (sizeof (s_InitVar));
	h_1->var = h;
	h_1->val = a_1;
	
}
