/*
 * Builds the model of one thermostat component in memory: a continuous variable, a five-valued
 * mode and the transitions between modes. The constructor stores the command lists and the room
 * pointer, then init creates everything else in order of dependence. Atoms need the mode variable,
 * conditions need the atoms, and the influence needs both the variable and a condition. The
 * continuous and discrete halves meet in that influence, whose condition is built from two mode
 * atoms.
 */
#include "therm.h"

// The base constructor runs first with the component's name, which init then uses as the prefix of
// variable names and atom ids.
therm::therm(string na, vector<CommandVar*>* in, vector<CommandVar*>* out, room* rmi) : Comp(na) {
		cmd_in = in;
		cmd_out = out;
	rm = rmi;
	init();
}
therm::~therm() {

}
void therm::init() {

	// This object becomes the old value of h, while its new and measured values start as null.
	objet x_1=  (objet) new_malloc(sizeof(s_Objet));
		setObjType(x_1,(objType)1);
	range r_10 = {20,0, 1, 1};
	setObjRangeVal(x_1,r_10);
// Each history entry gets an object of its own, so that writing one entry cannot change another.
// The second array, for the measured history, is built the same way.
objet* m_1 = (objet*) new_malloc (300*sizeof (objet));
	for (long i = 0; i < 300; ++i) {
		m_1[i] = (objet) new_malloc (sizeof (s_Objet));
		setObjType (m_1[i], (objType)0);
		range r_1h = {0, 0, 1, 1};
		setObjRangeVal (m_1[i], r_1h);
	}
	objet* o_1 = (objet*) new_malloc (300*sizeof (objet));
	for (long i = 0; i < 300; ++i) {
		o_1[i] = (objet) new_malloc (sizeof (s_Objet));
		setObjType (o_1[i], (objType)0);
		range r_1hm = {0, 0, 1, 1};
		setObjRangeVal (o_1[i], r_1hm);
	}
	// One low and one high alarm entry for each of the 300 history positions.
	long* u_1 = (long*) new_calloc (300, sizeof (long));
	long* w_1 = (long*) new_calloc (300, sizeof (long));
		h= (variable) new_malloc (sizeof(s_Variable));
	h->nom=mkString((name + ".h").c_str());
	h->cst = 1;
	h->dom = NULL;
	h->deter = 0;
	h->oldVal = x_1;
	h->newVal = NULL;
	h->mesVal = NULL;
	resetVarAlarms (h);
	h->histoMisb = NULL;
	// The node is allocated now so that h can point to it. Its cause and effect fields are filled
	// in further down, once the influence exists.
	therm_n_1 = (cGraph) new_malloc (sizeof (s_CGraph));
	h->node = therm_n_1;
	// This length must match the size of all four arrays attached below, each allocated with 300
	// entries. Changing one number means changing the others and the loops that fill them.
	h->histoLn = 300;
	h->histo = m_1;
	h->histoMes = o_1;
	h->histoLowAlrm = u_1;
	h->histoHighAlrm = w_1;
	h->ncd = 0;
	h->relCd = NULL;
	
	// Each value used by an atom below must be in this set, or the Atom constructor refuses it and
	// leaves the atom without a variable. The order of insertion does not matter, since a set
	// sorts its elements.
	set<string> therm_mode_values;
	therm_mode_values.insert("off");
	therm_mode_values.insert("on");
	therm_mode_values.insert("stuck_off");
	therm_mode_values.insert("stuck_on");
	therm_mode_values.insert("unknown");
	string modename = name + ".mode";
	therm_mode = new ModeVar(modename, therm_mode_values, "off", this);
		addStateVar(therm_mode);

	// The id joins the variable's name and the value, as in "T.mode=off" for a component named T.
	// The key in the atoms map is the member's own name instead, without the component's name.
	therm_mode_off = new Atom(therm_mode, "off", name + ".mode=off");
		(*atoms)["therm_mode_off"]=therm_mode_off;
		therm_mode_on = new Atom(therm_mode, "on", name + ".mode=on");
		(*atoms)["therm_mode_on"]=therm_mode_on;
		therm_mode_stuck_on = new Atom(therm_mode, "stuck_on", name + ".mode=stuck_on");
		(*atoms)["therm_mode_stuck_on"]=therm_mode_stuck_on;
		therm_mode_stuck_off = new Atom(therm_mode, "stuck_off", name + ".mode=stuck_off");
		(*atoms)["therm_mode_stuck_off"]=therm_mode_stuck_off;
		therm_mode_unknown = new Atom(therm_mode, "unknown", name + ".mode=unknown");
		(*atoms)["therm_mode_unknown"]=therm_mode_unknown;
	// One condition for each mode atom, c_1 to c_5, in the order in which the atoms were created:
	// off, on, stuck_on, stuck_off, unknown.
	c_1 = mkCond ();
	setCondType (c_1, 6);
	setCondCTE (c_1, 0);
	setCondAtom (c_1, therm_mode_off);
	;
	c_2 = mkCond ();
	setCondType (c_2, 6);
	setCondCTE (c_2, 0);
	setCondAtom (c_2, therm_mode_on);
	;
	c_3 = mkCond ();
	setCondType (c_3, 6);
	setCondCTE (c_3, 0);
	setCondAtom (c_3, therm_mode_stuck_on);
	;
	c_4 = mkCond ();
	setCondType (c_4, 6);
	setCondCTE (c_4, 0);
	setCondAtom (c_4, therm_mode_stuck_off);
	;
	c_5 = mkCond ();
	setCondType (c_5, 6);
	setCondCTE (c_5, 0);
	setCondAtom (c_5, therm_mode_unknown);
	;
		// Each atom id is mapped to a number from 0 to 4, in the same order as the conditions:
		// stuck_on has condition c_3 and number 2. The cond flag, cleared by the Atom constructor,
		// marks the atom as having a condition.
		therm_mode->conditions->insert(pair<const char*, int>(therm_mode_off->getId(), 0));
	therm_mode_off->cond = 1;
		therm_mode->conditions->insert(pair<const char*, int>(therm_mode_on->getId(), 1));
	therm_mode_on->cond = 1;
		therm_mode->conditions->insert(pair<const char*, int>(therm_mode_stuck_on->getId(), 2));
	therm_mode_stuck_on->cond = 1;
		therm_mode->conditions->insert(pair<const char*, int>(therm_mode_stuck_off->getId(), 3));
	therm_mode_stuck_off->cond = 1;
		therm_mode->conditions->insert(pair<const char*, int>(therm_mode_unknown->getId(), 4));
	therm_mode_unknown->cond = 1;
		// The list starts empty, and nothing in init adds to it.
		external_clauses = new vector<Clause*>();

// Combines the conditions for stuck_on and on. Both operands test the same variable, so they
// cannot hold at the same time.
c_6 = mkCond ();
	setCondType (c_6, 3);
	c_6->op1 = c_3;
	c_6->op2 = c_2;
	c_6->var1 = NULL;
	c_6->opr = (opRel)0;
	c_6->ob = NULL;
	c_6->var2 = NULL;
	c_6->val = (boolean)0;
	c_6->at = NULL;
	c_6->num=6;
	c_6->nle = 0;
	c_6->le = NULL;
	c_6->e = NULL;
		// The single entry must agree with length_act_cond_hist, which is set to 1 below.
		boolVal* t_1 = (boolVal*) new_malloc (1*sizeof (boolVal));
	for (long i = 0; i < 1; ++i) t_1[i] = (boolVal)1;
	objet g_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(g_1, (objType)1);
	range r_g_1 = {1,0, 0, 0};
	setObjRangeVal(g_1, r_g_1);
	objet xi_1=NULL;
	objet wn_1=NULL;
	objet n1_1=NULL;
	objet n2_1=NULL;
	objet d0_1=NULL;
	objet d1_1=NULL;
	objet d2_1=NULL;
	// The five objects from here on start with all-zero ranges but are allocated separately, so
	// the influence can change one without touching the others.
	objet er_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(er_1, (objType)1);
	range r_er_1 = {0,0, 0, 0};
	setObjRangeVal(er_1, r_er_1);
	objet p_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(p_1, (objType)1);
	range r_p_1 = {0,0, 0, 0};
	setObjRangeVal(p_1, r_p_1);
	objet q_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(q_1, (objType)1);
	range r_q_1 = {0,0, 0, 0};
	setObjRangeVal(q_1, r_q_1);
	objet sa_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(sa_1, (objType)1);
	range r_sa_1 = {0,0, 0, 0};
	setObjRangeVal(sa_1, r_sa_1);
	objet uu_1=(objet) new_malloc(sizeof(s_Objet));
	setObjType(uu_1, (objType)1);
	range r_uu_1 = {0,0, 0, 0};
	setObjRangeVal(uu_1, r_uu_1);
	// The influence leads from h to no variable: effet stays null. It takes over the objects
	// prepared above, and c_6 ties it to the mode.
	i_i1=(influence) new_malloc(sizeof(s_Influence));
	i_i1->name = mkString("T1.i1");
	i_i1->it = (influType)4;
	i_i1->cause = h;
	i_i1->effet = NULL;
	i_i1->cd = c_6;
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
	i_i1->inf_fct = false;
	// The array holds one influence, and neffet below must give the same count. The node has no
	// causes, so its cause array is null.
	k_1 = (influence*) new_malloc (1*sizeof (influence));
	k_1[0] = i_i1;
	therm_n_1->ncause = 0;
	therm_n_1->vcause = NULL;
	therm_n_1->ti = (influType)0;
	therm_n_1->neffet = 1;
	therm_n_1->veffet = k_1;
	
	// From here each transition is built from two formulas, the mode it leaves and the mode it
	// enters. Transition n uses formulas 2n and 2n+1 and gets n as trans_id before it is added to
	// the component. The 1 given to addAtom makes the literal positive.
	therm_stf0 = new StateFormula();
	therm_stf0->addAtom (therm_mode_on, 1);
 /* gen */
	therm_stf0->setOperat("");

	therm_stf1 = new StateFormula();
	therm_stf1->addAtom (therm_mode_unknown, 1);
 /* gen */
	therm_stf1->setOperat("");

	// The fourth arguments pair up to 1. For mode on, 0.001 here goes with 0.999 in t8, and 0.01
	// in t2 goes with 0.99 in t9. Mode off does the same with t1 and t7, and with t3 and t10.
	// Changing one value alone breaks its pair.
	therm_t0 = new Transition(therm_stf0, therm_stf1, "Fail", 0.001, 0, 0);
therm_t0->trans_id = 0;
	
	addTransitionToC(therm_t0);
	
	therm_stf2 = new StateFormula();
	therm_stf2->addAtom (therm_mode_off, 1);
 /* gen */
	therm_stf2->setOperat("");

	therm_stf3 = new StateFormula();
	therm_stf3->addAtom (therm_mode_unknown, 1);
 /* gen */
	therm_stf3->setOperat("");

	therm_t1 = new Transition(therm_stf2, therm_stf3, "Fail", 0.001, 0, 0);
therm_t1->trans_id = 1;
	
	addTransitionToC(therm_t1);
	
	therm_stf4 = new StateFormula();
 /* gen */
	therm_stf4->addAtom (therm_mode_on, 1);
 /* gen */
	therm_stf4->setOperat("and");

	therm_stf5 = new StateFormula();
	therm_stf5->addAtom (therm_mode_stuck_on, 1);
 /* gen */
	therm_stf5->setOperat("");

	therm_t2 = new Transition(therm_stf4, therm_stf5, "Fail", 0.01, 0, 0);
therm_t2->trans_id = 2;
	
	addTransitionToC(therm_t2);
	
	therm_stf6 = new StateFormula();
 /* gen */
	therm_stf6->addAtom (therm_mode_off, 1);
 /* gen */
	therm_stf6->setOperat("and");

	therm_stf7 = new StateFormula();
	therm_stf7->addAtom (therm_mode_stuck_off, 1);
 /* gen */
	therm_stf7->setOperat("");

	therm_t3 = new Transition(therm_stf6, therm_stf7, "Fail", 0.01, 0, 0);
therm_t3->trans_id = 3;
	
	addTransitionToC(therm_t3);
	
	therm_stf8 = new StateFormula();
	therm_stf8->addAtom (therm_mode_stuck_on, 1);
 /* gen */
	therm_stf8->setOperat("");

	therm_stf9 = new StateFormula();
	therm_stf9->addAtom (therm_mode_stuck_on, 1);
 /* gen */
	therm_stf9->setOperat("");

	// The last argument is 1 for t4 to t8, whose two formulas name the same mode, and 0 for the
	// transitions that change it.
	therm_t4 = new Transition(therm_stf8, therm_stf9, "Nominal", 1, 0, 1);
therm_t4->trans_id = 4;
	
	addTransitionToC(therm_t4);
	
	therm_stf10 = new StateFormula();
	therm_stf10->addAtom (therm_mode_stuck_off, 1);
 /* gen */
	therm_stf10->setOperat("");

	therm_stf11 = new StateFormula();
	therm_stf11->addAtom (therm_mode_stuck_off, 1);
 /* gen */
	therm_stf11->setOperat("");

	therm_t5 = new Transition(therm_stf10, therm_stf11, "Nominal", 1, 0, 1);
therm_t5->trans_id = 5;
	
	addTransitionToC(therm_t5);
	
	therm_stf12 = new StateFormula();
	therm_stf12->addAtom (therm_mode_unknown, 1);
 /* gen */
	therm_stf12->setOperat("");

	therm_stf13 = new StateFormula();
	therm_stf13->addAtom (therm_mode_unknown, 1);
 /* gen */
	therm_stf13->setOperat("");

	// With t4, t5 and this one, stuck_on, stuck_off and unknown lead only back to themselves, so
	// no transition built here leaves them.
	therm_t6 = new Transition(therm_stf12, therm_stf13, "Nominal", 1, 0, 1);
therm_t6->trans_id = 6;
	
	addTransitionToC(therm_t6);
	
	therm_stf14 = new StateFormula();
	therm_stf14->addAtom (therm_mode_off, 1);
 /* gen */
 /* gen */
	therm_stf14->setOperat("and");

	therm_stf15 = new StateFormula();
	therm_stf15->addAtom (therm_mode_off, 1);
 /* gen */
	therm_stf15->setOperat("");

	therm_t7 = new Transition(therm_stf14, therm_stf15, "Nominal", 0.999, 0, 1);
therm_t7->trans_id = 7;
	
	addTransitionToC(therm_t7);
	
	therm_stf16 = new StateFormula();
	therm_stf16->addAtom (therm_mode_on, 1);
 /* gen */
 /* gen */
	therm_stf16->setOperat("and");

	therm_stf17 = new StateFormula();
	therm_stf17->addAtom (therm_mode_on, 1);
 /* gen */
	therm_stf17->setOperat("");

	therm_t8 = new Transition(therm_stf16, therm_stf17, "Nominal", 0.999, 0, 1);
therm_t8->trans_id = 8;
	
	addTransitionToC(therm_t8);
	
	therm_stf18 = new StateFormula();
 /* gen */
	therm_stf18->addAtom (therm_mode_on, 1);
 /* gen */
	therm_stf18->setOperat("and");

	therm_stf19 = new StateFormula();
	therm_stf19->addAtom (therm_mode_off, 1);
 /* gen */
	therm_stf19->setOperat("");

	// The nominal switch from on to off; t10 is its mirror from off to on.
	therm_t9 = new Transition(therm_stf18, therm_stf19, "Nominal", 0.99, 0, 0);
therm_t9->trans_id = 9;
	
	addTransitionToC(therm_t9);
	
	therm_stf20 = new StateFormula();
 /* gen */
	therm_stf20->addAtom (therm_mode_off, 1);
 /* gen */
	therm_stf20->setOperat("and");

	therm_stf21 = new StateFormula();
	therm_stf21->addAtom (therm_mode_on, 1);
 /* gen */
	therm_stf21->setOperat("");

	therm_t10 = new Transition(therm_stf20, therm_stf21, "Nominal", 0.99, 0, 0);
therm_t10->trans_id = 10;
	
	addTransitionToC(therm_t10);
	
}
