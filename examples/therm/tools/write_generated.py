#!/usr/bin/env python3
"""Writes the generated code of the thermostat-and-room example.

The files under examples/therm/C and examples/therm/runtime are the text that
the model compiler writes for this application: one class per component type
(therm first, then room, the order in which the compiler visits them) and the
start-up unit therm_rt.cpp/.h. Every statement follows the compiler's text
forms; the history windows alone are some 12,000 lines, which is why the
files come from this script and not from an editor.

Re-run it after changing it, from anywhere:

    python3 examples/therm/tools/write_generated.py

and commit the script together with the files it rewrites. With --check it
writes nothing and exits with status 1 when a committed file differs from
what it would write.

Three places depart from the compiler's literal forms, on purpose:
  * an influence's activation history (t_<n>) is a heap block from
    new_malloc filled cell by cell, not an array local to init() whose
    address the record would keep after init() returns;
  * an influence whose effect lies in the other component gets
    "effet = NULL" in init(); the start-up's cross references set it later;
  * the display bounds, the five per-measure alarm arrays and the two
    per-influence condition arrays of the start-up are zeroed entry by
    entry, as the validity and agenda flags already are.
"""

import os
import sys

DBL_MAX = sys.float_info.max

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def g(v):
    """printf's %g."""
    return "%g" % v


def real(v):
    """A real as the compiler writes it into a range literal."""
    if v == DBL_MAX:
        return "DBL_MAX"
    if v == -DBL_MAX:
        return "-DBL_MAX"
    return g(v)


def real_obj(v):
    return ("real", v)


def range_obj(lo, hi, lo_closed, hi_closed):
    return ("range", lo, hi, lo_closed, hi_closed)


def gene_objet(name, obj):
    """Statements that give an object its kind and value."""
    if obj[0] == "range":
        _, lo, hi, lc, hc = obj
        return ("setObjType(%s, (objType)%d);\n\t" % (name, 2)
                + "range r_%s = {%s,%s, %i, %i};\n\t" % (name, g(lo), g(hi), lc, hc)
                + "setObjRangeVal(%s, r_%s);\n\t" % (name, name))
    return ("setObjType(%s, (objType)%d);\n\t" % (name, 1)
            + "range r_%s = {" % name + real(obj[1])
            + ",%s};\n\tsetObjRangeVal(%s, r_%s);\n\t" % (g(0.0), name, name))


# ---------------------------------------------------------------------------
# The example model.

ZERO = real_obj(0.0)
REALS = range_obj(-DBL_MAX, DBL_MAX, 1, 1)
BELOW_0 = range_obj(-DBL_MAX, 0.0, 1, 0)
FROM_0 = range_obj(0.0, DBL_MAX, 1, 1)


class Var:
    """A continuous variable or parameter of a component type."""

    def __init__(self, symb, param, dom, window, node, measured=False, display=False):
        self.symb = symb
        self.param = param
        self.dom = dom  # a parameter's value, a variable's domain
        self.window = window
        self.node = node  # (causes, kind, effects) as member names, or None
        self.measured = measured
        self.display = display


class Infl:
    def __init__(self, rule, kind, cause, effect, cond, hist, gain, delay, cross_effect=None):
        self.rule = rule
        self.kind = kind
        self.cause = cause
        self.effect = effect  # None when the effect lies in the other component
        self.cross_effect = cross_effect  # "<instance>-><member>" of that effect
        self.cond = cond  # the activation condition's member name
        self.hist = hist  # cells of the activation history
        self.gain = gain
        self.delay = delay


class Trans:
    def __init__(self, guard, cross, target, kind, proba, idle):
        self.guard = guard  # own atoms of the precondition, in order
        self.cross = cross  # (atom of the other instance, positive) or None
        self.target = target
        self.kind = kind
        self.proba = proba
        self.idle = idle


class Type:
    def __init__(self, **kw):
        self.__dict__.update(kw)


THERM = Type(
    name="therm", inst="T1", other="room", formal="rm", display_name="thermostat",
    variables=[
        Var("h", True, real_obj(20.0), 300, ([], 0, ["i_i1"])),
    ],
    state_vars=[
        ("mode", "ModeVar", ["off", "on", "stuck_off", "stuck_on", "unknown"], "off",
         ["off", "on", "stuck_on", "stuck_off", "unknown"]),
    ],
    # Atom conditions of the mode variable, one per atom in atom order.
    mode_conds=[11, 12, 13, 14, 15],
    influences=[
        Infl("T1.i1", 4, "h", None, "c_6", 1, real_obj(1.0), 0, cross_effect="R1->xdq"),
    ],
    # Activation conditions made with the influences: (number, op1, op2),
    # an operand of the other instance being given as None.
    or_conds={"c_6": (6, "c_13", "c_12")},
    transitions=[
        Trans(["on"], None, "unknown", "Fail", 0.001, False),
        Trans(["off"], None, "unknown", "Fail", 0.001, False),
        Trans(["on"], ("room_c1_c12", True), "stuck_on", "Fail", 0.01, False),
        Trans(["off"], ("room_c1_c10", True), "stuck_off", "Fail", 0.01, False),
        Trans(["stuck_on"], None, "stuck_on", "Nominal", 1.0, True),
        Trans(["stuck_off"], None, "stuck_off", "Nominal", 1.0, True),
        Trans(["unknown"], None, "unknown", "Nominal", 1.0, True),
        Trans(["off"], ("room_c1_c10", False), "off", "Nominal", 0.999, True),
        Trans(["on"], ("room_c1_c12", False), "on", "Nominal", 0.999, True),
        Trans(["on"], ("room_c1_c12", True), "off", "Nominal", 0.99, False),
        Trans(["off"], ("room_c1_c10", True), "on", "Nominal", 0.99, False),
    ],
    inits=[],
)

ROOM = Type(
    name="room", inst="R1", other="therm", formal="th", display_name="room",
    variables=[
        Var("xd", False, REALS, 300, (["i_i5", "i_i4", "i_i3"], 3, ["i_i2"]),
            measured=True, display=True),
        Var("x", False, REALS, 301, (["i_i2"], 2, ["i_i6"]), display=True),
        Var("xdq", False, REALS, 300, ([None, "i_i6", "i_i1"], 3, ["i_i5", "i_i4"])),
        Var("xext", True, real_obj(4.0), 300, ([], 0, ["i_i1"])),
        Var("Qc", True, real_obj(0.05), 300, None),
        Var("Qo", True, real_obj(0.0002), 300, None),
        Var("m", True, real_obj(10.0), 300, None),
        Var("M", True, real_obj(17.0), 300, None),
        Var("un", True, real_obj(1.0), 300, ([], 0, ["i_i3"])),
    ],
    state_vars=[
        ("cmdin", "CommandVar", ["close", "none", "open"], "none", ["none", "open", "close"]),
        ("c1", "CondVar", ["c10", "c11", "c12"], "c10", ["c12", "c11", "c10"]),
        ("mode", "ModeVar", ["closed", "open", "unknown"], "closed", ["closed", "open", "unknown"]),
    ],
    mode_conds=[16, 17, 18],
    influences=[
        Infl("R1.i1", 4, "xext", "xdq", "c_9", 1, real_obj(1.0), 0),
        Infl("R1.i2", 2, "xd", "x", "c_10", 2, range_obj(0.95, 1.05, 1, 1), 0),
        Infl("R1.i3", 3, "un", "xd", "c_10", 1, range_obj(0.0, 0.3, 1, 1), 0),
        Infl("R1.i4", 3, "xdq", "xd", "c_16", 1, real_obj(0.05), 0),
        Infl("R1.i5", 3, "xdq", "xd", "c_17", 1, real_obj(0.0002), 0),
        Infl("R1.i6", 3, "x", "xdq", "c_10", 1, real_obj(-1.0), 1),
    ],
    or_conds={"c_9": (9, None, None), "c_10": (10, "c_16", "c_17")},
    transitions=[
        Trans(["unknown"], None, "unknown", "Nominal", 1.0, True),
        Trans(["open"], None, "open", "Nominal", 0.99, True),
        Trans(["closed"], None, "closed", "Nominal", 0.99, True),
        Trans(["cmdin_close", "open"], None, "closed", "Nominal", 0.99, False),
        Trans(["cmdin_open", "closed"], None, "open", "Nominal", 0.99, False),
    ],
    inits=[("x", real_obj(4.0))],
)

# room's global variable x and its four conditions used as constraints,
# x = constant + half-line, in aC order: below 10, from 10, below 17, from 17.
ROOM_CONSTRAINTS = [(10.0, BELOW_0), (10.0, FROM_0), (17.0, BELOW_0), (17.0, FROM_0)]

# room.c1's conditions in compiled order: (atom value, number, relation,
# aC position) for an expression condition, ("and", number, atom value,
# first operand, second operand) for a band bounded on both sides.
C1_CONDS = [
    ("expr", 5, "c12", 5, 3, 9),
    ("and", 4, "c11", ("expr", 2, None, 5, 1, 4), ("expr", 3, None, 4, 2, 6)),
    ("expr", 1, "c10", 4, 0, 1),
]

EVLPS_OPTI = 1
TIME_STEP = 1.0
CONTINUOUS_WINDOW = 300
DISCRETE_WINDOW = 5
GUARDS_INT = 1
PRIME_IMPLICANTS = 0
MAX_DEPTH = 2
TEMPORAL = ["R1.x"]
UNTEMPORAL = ["R1.xdq", "R1.xd"]
APPLI = "therm"
TYPES_USED = ["room", "therm"]
CREATION_ORDER = [ROOM, THERM]
GENERATION_ORDER = [THERM, ROOM]


# ---------------------------------------------------------------------------
# The generator's state while it walks the components.

class Gen:
    def __init__(self):
        self.cross_ref = ""
        self.condstr = ""
        self.num_cond = 0
        self.nodestr = ""
        self.num_gv = 0
        self.num_stf = 0
        self.num_trans = 0
        self.clauses = ""
        self.num_clauses = 0
        self.gvarstr = ""
        self.condcstr = ""
        self.initstr = ""
        self.written_conds = set()  # (type, member) of the activation conditions written


class Class:
    def __init__(self, t):
        self.t = t
        self.h = []
        self.cpp = []


def enter_condi(gen, c, n):
    gen.condstr += "condi[%d] = %s->c_%d;\n\t" % (gen.num_cond, c.t.inst, n)
    pos = gen.num_cond
    gen.num_cond += 1
    return pos


def gene_class_headers(c):
    t = c.t
    guard = t.name.upper() + "_H"
    c.h.append("/* Generated from " + t.name + ".def */\n\n" + "\n#ifndef " + guard
               + "\n#define " + guard + "\n\n" + "#include \"Comprt.h\"\n"
               + "#include \"vesk-runt.h\"\n")
    c.cpp.append("#include \"" + t.name + ".h\"\n\n")


def gene_use(gen, c):
    t = c.t
    params = ", " + t.other + "* " + t.formal + "i"
    c.h.append("\n" + "class " + t.other + ";\n" + "\n\nclass " + t.name
               + ": public Comp {\n\npublic:\n\t" + t.name
               + "(string na, vector<CommandVar*>* in, vector<CommandVar*>* out" + params
               + ");\n\t~" + t.name + "();\n\tvoid init();\n" + "\t" + t.other + "* " + t.formal
               + ";\n" + "\n")
    c.cpp.append(t.name + "::" + t.name
                 + "(string na, vector<CommandVar*>* in, vector<CommandVar*>* out" + params
                 + ") : Comp(na) {\n\t\tcmd_in = in;\n\t\t" + "cmd_out = out;\n\t"
                 + t.formal + " = " + t.formal + "i;\n\t" + "init();\n}\n" + t.name + "::~"
                 + t.name + "() {\n\n}\n" + "void " + t.name + "::init() {\n")
    other = {"T1": "R1", "R1": "T1"}[t.inst]
    gen.cross_ref += t.inst + "->imported_comps->push_back (" + other + ");\n\t"


def gene_variable(c, k, v):
    t = c.t
    out = []
    p = "x" if v.param else "d"
    out.append("\n\tobjet %s_%d=  (objet) new_malloc(sizeof(s_Objet));\n\t" % (p, k))
    if v.dom[0] == "range":
        _, lo, hi, lc, hc = v.dom
        out.append("\tsetObjType(%s_%d,(objType)%d);\n\t" % (p, k, 2))
        out.append("\trange r_%d%d = {" % (k, 0) + real(lo) + "," + real(hi) + "," + real(lc)
                   + "," + real(hc) + "};\n\tsetObjRangeVal(%s_%d,r_%d%d);\n" % (p, k, k, 0))
    else:
        out.append("\tsetObjType(%s_%d,(objType)%d);\n" % (p, k, 1))
        out.append("\trange r_%d%d = {" % (k, 0) + real(v.dom[1]) + ",%s, 1, 1" % g(0.0)
                   + "};\n\tsetObjRangeVal(%s_%d,r_%d%d);\n" % (p, k, k, 0))
    j = 1
    if not v.param:
        out.append("\tobjet x_%d=(objet) new_malloc(sizeof(s_Objet));\n" % k)
        out.append("\tsetObjType(x_%d,(objType)%d);\n" % (k, 0))
        out.append("\trange r_%d%d = {%s,%s, 1, 1};\n" % (k, 1, g(0.0), g(0.0)))
        out.append("\tsetObjRangeVal(x_%d,r_%d%d);\n\t" % (k, k, 1))
        out.append("\tobjet y_%d=(objet) new_malloc(sizeof(s_Objet));\n" % k)
        out.append("\tsetObjType(y_%d,(objType)%d);\n" % (k, 0))
        out.append("\trange r_%d%d = {%s,%s, 1, 1};\n" % (k, 2, g(0.0), g(0.0)))
        out.append("\tsetObjRangeVal(y_%d,r_%d%d);\n\t" % (k, k, 2))
        j = 3
    if v.measured:
        out.append("objet z_%d = (objet) new_malloc(sizeof(s_Objet));\n" % k)
        out.append("\tsetObjType(z_%d,(objType)%d);\n" % (k, 0))
        out.append("\trange r_%d%d = {%s,%s, 1, 1};\n" % (k, j, g(0.0), g(0.0)))
        out.append("setObjRangeVal(z_%d,r_%d%d);\n\t" % (k, k, j))
        j += 1
    w = v.window
    if w != 0:
        for arr, lit in (("m", "h"), ("o", "hm")):
            out.append("objet* %s_%d = (objet*) new_malloc (%d*sizeof (objet));\n\t" % (arr, k, w))
            for i in range(w):
                out.append("%s_%d[%d] = (objet) new_malloc (sizeof (s_Objet));\n\t"
                           "setObjType (%s_%d[%d], (objType)0);\n\t" % (arr, k, i, arr, k, i))
                out.append("range r_%d%s%d = {%s, %s, 1, 1};\n\t" % (k, lit, j, g(0.0), g(0.0)))
                out.append("setObjRangeVal (%s_%d[%d], r_%d%s%d);\n\t" % (arr, k, i, k, lit, j))
                j += 1
        out.append("long* u_%d = (long*) calloc (%d, sizeof (long));\n\t" % (k, w))
        out.append("long* w_%d = (long*) calloc (%d, sizeof (long));\n\t" % (k, w))
    s = v.symb
    out.append("\t" + s + "= (variable) new_malloc (sizeof(s_Variable));\n\t")
    out.append(s + "->nom=mkString((name + \"." + s + "\").c_str());\n\t")
    if v.param:
        out.append(s + "->cst = 1;\n\t" + s + "->dom = NULL;\n\t" + s + "->deter = 0;\n\t"
                   + s + "->oldVal = x_%d;\n\t" % k + s + "->newVal = NULL;\n\t")
    else:
        out.append(s + "->cst = 0;\n\t" + s + "->dom = d_%d;\n\t" % k + s + "->deter = 0;\n\t"
                   + s + "->oldVal = x_%d;\n\t" % k + s + "->newVal = y_%d;\n\t" % k)
    if v.measured:
        out.append(s + "->mesVal = z_%d;\n\t" % k)
    else:
        out.append(s + "->mesVal = NULL;\n\t")
    out.append("resetVarAlarms (" + s + ");\n\t" + s + "->histoMisb = NULL;\n\t")
    if v.node is not None:
        out.append("%s_n_%d = (cGraph) new_malloc (sizeof (s_CGraph));\n\t" % (t.name, k))
        out.append(s + "->node = %s_n_%d;\n\t" % (t.name, k))
    else:
        out.append(s + "->node = NULL;\n\t")
    if w != 0:
        out.append(s + "->histoLn = %d;\n\t" % w + s + "->histo = m_%d;\n\t" % k
                   + s + "->histoMes = o_%d;\n\t" % k + s + "->histoLowAlrm = u_%d;\n\t" % k
                   + s + "->histoHighAlrm = w_%d;\n\t" % k)
    else:
        out.append("resetVarHisto (" + s + ");\n\t")
    out.append(s + "->ncd = 0;\n\t" + s + "->relCd = NULL;\n\t")
    c.cpp.append("".join(out))
    c.h.append("\tvariable " + s + ";\n")


# -- global variable, constants and expressions of room ----------------------

def gene_gvar(c, num, var, value, cex):
    cpp = "\tobjet b_%d = (objet) new_malloc (sizeof (s_Objet));\n\t" % num
    cpp += gene_objet("b_%d" % num, value)
    if cex:
        cpp += "long* lc_%d = (long*) new_malloc (%d*sizeof (long));\n\tlc_%d[0] = %d;\n\t" % (
            num, len(cex) + 1, num, len(cex))
        for i, p in enumerate(cex, 1):
            cpp += "lc_%d[%d] = %d;\n\t" % (num, i, p)
    c.h.append("gVar f_%d;\n\t" % num)
    cpp += "f_%d = (gVar) new_malloc (sizeof (s_GVar));\n\t" % num
    if var is None:
        cpp += "f_%d->tgv = (gVarType)0;\n\tf_%d->uv.var = NULL;\n\t" % (num, num)
    else:
        cpp += "f_%d->tgv = (gVarType)1;\n\tf_%d->uv.var = %s;\n\t" % (num, num, var)
    cpp += "f_%d->ob = b_%d;\n\t" % (num, num)
    cpp += "f_%d->nex = 0;\n\tf_%d->ex = NULL;\n\t" % (num, num)
    if cex:
        cpp += "f_%d->ncex = %d;\n\tf_%d->cex = lc_%d;\n\t" % (num, len(cex) + 1, num, num)
    else:
        cpp += "f_%d->ncex = 0;\n\tf_%d->cex = NULL;\n\t" % (num, num)
    c.cpp.append(cpp)


def gene_leaf(c, num, gv):
    c.cpp.append("s_%d = (expr) new_malloc (sizeof (s_Expr));\n\ts_%d->tex = (exprType)%d;\n\t"
                 % (num, num, 0)
                 + "s_%d->gv = f_%d;\n\ts_%d->op1 = NULL;\n\ts_%d->op2 = NULL;\n\t"
                 % (num, gv, num, num))
    c.h.append("\n\texpr s_%d;\n\t" % num)


def gene_sum(c, num, gv, op1, op2):
    c.cpp.append("s_%d = (expr) new_malloc (sizeof (s_Expr));\n\ts_%d->tex = (exprType)%d;\n\t"
                 % (num, num, 2)
                 + "s_%d->gv = f_%d;\n\ts_%d->op1 = s_%d;\n\ts_%d->op2 = s_%d;\n\t"
                 % (num, gv, num, op1, num, op2))
    c.h.append("\n\texpr s_%d;\n\t" % num)


def gene_room_constraints(gen, c):
    gene_gvar(c, 0, "x", ZERO, [0, 1, 2, 3])
    gen.gvarstr += "gV[0] = R1->f_0;\n\t"
    num_expr = 0
    num_gvar = 1
    constants = {}  # value -> (expression number) of a constant already written
    for pos, (value, half) in enumerate(ROOM_CONSTRAINTS):
        num_expr += 1
        root = num_expr
        if value in constants:
            op1 = constants[value]
        else:
            num_expr += 1
            op1 = num_expr
            gene_gvar(c, num_gvar, None, real_obj(value), [])
            gene_leaf(c, op1, num_gvar)
            num_gvar += 1
            constants[value] = op1
        num_expr += 1
        op2 = num_expr
        gene_gvar(c, num_gvar, None, half, [])
        gene_leaf(c, op2, num_gvar)
        num_gvar += 1
        gene_sum(c, root, 0, op1, op2)
        gen.condcstr += "aC[%d] = R1->s_%d;\n\t" % (pos, root)


# -- discrete variables and their conditions --------------------------------

def atom_cond(gen, c, n, atom):
    c.h.append("condition c_%d;\n\t" % n)
    c.cpp.append("c_%d = mkCond ();\n\tsetCondType (c_%d, %d);\n\t" % (n, n, 6)
                 + "setCondCTE (c_%d, %s);\n%s;\n\t"
                 % (n, g(0.0), "\tsetCondAtom (c_%d, %s);\n\t" % (n, atom)))
    return enter_condi(gen, c, n)


def andor_body(n, op1, op2, atom):
    return ("c_%d->op1 = %s;\n\tc_%d->op2 = %s;\n\tc_%d->var1 = NULL;\n\tc_%d->opr = (opRel)0;\n\t"
            "c_%d->ob = NULL;\n\tc_%d->var2 = NULL;\n\tc_%d->val = (boolean)0;\n\tc_%d->at = %s;\n\t"
            "c_%d->num=%s;\n\tc_%d->nle = 0;\n\tc_%d->le = NULL;\n\tc_%d->e = NULL;\n\t"
            % (n, op1, n, op2, n, n, n, n, n, n, atom, n, str(n), n, n, n))


def gene_c1_cond(gen, c, cond):
    """One condition of room.c1 with its operands; returns its condi index."""
    if cond[0] == "expr":
        _, n, value, opr, pos, e = cond
        atom = "room_c1_" + value if value else "NULL"
        c.cpp.append("long* cle_%d = (long*) new_malloc (%d*sizeof (long));\n\t" % (n, 1)
                     + "cle_%d[%d] = %d;\n\t" % (n, 0, pos))
        body = ("c_%d->op1 = NULL;\n\tc_%d->op2 = NULL;\n\tc_%d->var1 = %s;\n\tc_%d->opr = (opRel)%d;\n\t"
                "c_%d->ob = NULL;\n\tc_%d->var2 = NULL;\n\tc_%d->val = (boolean)0;\n\tc_%d->at = %s;\n\t"
                "c_%d->num=%s;\n\tc_%d->nle = %d;\n\tc_%d->le = cle_%d;\n\tc_%d->e = s_%d;\n\t"
                % (n, n, n, "x", n, opr, n, n, n, n, atom, n, str(n), n, 1, n, n, n, e))
        kind = 7
    else:
        _, n, value, first, second = cond
        gene_c1_cond(gen, c, first)
        gene_c1_cond(gen, c, second)
        body = andor_body(n, "c_%d" % first[1], "c_%d" % second[1], "room_c1_" + value)
        kind = 4
    c.h.append("condition c_%d;\n\t" % n)
    c.cpp.append("c_%d = mkCond ();\n\tsetCondType (c_%d, %d);\n\t" % (n, n, kind) + body)
    return enter_condi(gen, c, n)


def gene_state_var(gen, c, sv):
    t = c.t
    symb, cls, values, default, atoms = sv
    vname = t.name + "_" + symb
    c.h.append("\t" + cls + "* " + vname + ";\n"
               + "".join("\tAtom* " + vname + "_" + a + ";\n" for a in atoms))
    body = "\n" + "\tset<string> " + vname + "_values" + ";\n"
    for v in sorted(values):
        body += "\t" + vname + "_values" + ".insert(\"" + v + "\");\n"
    body += ("\tstring " + symb + "name = name + \"." + symb + "\";\n" + "\t" + vname + " = new "
             + cls + "(" + symb + "name, " + vname + "_values" + ", " + "\"" + default + "\""
             + ", this);\n\t")
    body += "\taddStateVar(" + vname + ");\n\n"
    for a in atoms:
        body += ("\t" + vname + "_" + a + " = new Atom(" + vname + ", \"" + a + "\", name + \"."
                 + symb + "=" + a + "\");\n\t\t(*atoms)[\"" + vname + "_" + a + "\"]=" + vname
                 + "_" + a + ";\n\t")
    c.cpp.append(body)

    def attach(atom, pos):
        return ("\t" + vname + "->conditions->insert(pair<const char*, int>(" + vname + "_" + atom
                + "->getId(), " + str(pos) + "));\n" + "\t" + vname + "_" + atom + "->cond = 1;\n\t")

    if cls == "CondVar":
        n = len(C1_CONDS)
        collected = "x->ncd = %d;\n\t" % n + "x->relCd = (long*) new_malloc (%d*sizeof (long));\n\t" % n
        for i, cond in enumerate(C1_CONDS):
            pos = gene_c1_cond(gen, c, cond)
            collected += attach(cond[2], pos) + "x->relCd[%d] = %d;\n\t" % (i, pos)
        c.cpp.append(collected)
    elif cls == "ModeVar":
        collected = ""
        for atom, n in zip(atoms, t.mode_conds):
            pos = atom_cond(gen, c, n, vname + "_" + atom)
            collected += attach(atom, pos)
        c.cpp.append(collected)
    elif cls == "CommandVar":
        c.cpp.append("\tcmd_out = new vector<CommandVar*>();\n\tcmd_out->push_back (" + vname
                     + ");\n\t")


def gene_clauses(gen, t):
    """The internal clauses of every discrete variable of an instance."""
    for symb, _, _, _, atoms in t.state_vars:
        vname = t.name + "_" + symb
        members = [t.inst + "->" + vname + "_" + a for a in atoms]
        lits = []
        for i in range(len(members) - 1):
            for j in range(i + 1, len(members)):
                lits.append([(members[j], "true"), (members[i], "true")])
        lits.append([(m, "false") for m in reversed(members)])
        for clause in lits:
            gen.num_clauses += 1
            n = gen.num_clauses
            text = "\n\tClause* cl%d = new Clause (%s);\n" % (n, t.inst)
            for atom, sign in clause:
                text += "\tcl%d->addAtomRef(%s, %s);\n" % (n, atom, sign)
            text += ("\tcl%d->setInternal(1);\n\t" % n + t.inst + "->" + vname
                     + "->internal_clauses->push_back(cl%d);\n" % n)
            text += "sMM->cls->push_back (cl%d);\n\t" % n
            gen.clauses += text


# -- influences and causal-graph nodes --------------------------------------

def gene_influence(gen, c, n, f):
    t = c.t
    out = ["\n"]
    if f.cond in t.or_conds and (t.name, f.cond) not in gen.written_conds:
        gen.written_conds.add((t.name, f.cond))
        num, op1, op2 = t.or_conds[f.cond]
        if op1 is None:
            # Both operands are the other instance's atom conditions.
            gen.cross_ref += "R1->c_%d->op1=T1->c_%d;\n\t" % (num, THERM.mode_conds[3])
            gen.cross_ref += "R1->c_%d->op2=T1->c_%d;\n\t" % (num, THERM.mode_conds[0])
            op1 = op2 = "NULL"
        c.h.append("condition c_%d;\n\t" % num)
        out.append("c_%d = mkCond ();\n\tsetCondType (c_%d, %d);\n\t" % (num, num, 3)
                   + andor_body(num, op1, op2, "NULL"))
        enter_condi(gen, c, num)
    out.append("\tboolVal* t_%d = (boolVal*) new_malloc (%d*sizeof (boolVal));" % (n, f.hist))
    for i in range(f.hist):
        out.append("\n\tt_%d[%d] = (boolVal)1;" % (n, i))
    out.append("\n\tobjet g_%d=(objet) new_malloc(sizeof(s_Objet));\n\t" % n)
    out.append(gene_objet("g_%d" % n, f.gain))
    delay = int(-(-f.delay // TIME_STEP))
    out.append("objet xi_%d=NULL;\n\t" % n)
    out.append("objet wn_%d=NULL;\n\t" % n)
    out.append("objet n1_%d=NULL;\n\tobjet n2_%d=NULL;\n\tobjet d0_%d=NULL;\n\tobjet d1_%d=NULL;\n\t"
               "objet d2_%d=NULL;\n\t" % (n, n, n, n, n))
    for local in ("er", "p", "q", "sa", "uu"):
        out.append("objet %s_%d=(objet) new_malloc(sizeof(s_Objet));\n\t" % (local, n))
        out.append(gene_objet("%s_%d" % (local, n), ZERO))
    out.append("i_i%d=(influence) new_malloc(sizeof(s_Influence));\n\t" % n)
    c.h.append("influence i_i%d;\n\t" % n)
    out.append("i_i%d->name = mkString(\"%s\");\n\t" % (n, f.rule))
    out.append("i_i%d->it = (influType)%d;\n\t" % (n, f.kind))
    out.append("i_i%d->cause = %s;\n\t" % (n, f.cause))
    if f.effect is not None:
        out.append("i_i%d->effet = %s;\n\t" % (n, f.effect))
    else:
        gen.cross_ref += "%s->i_i%d->effet = %s;\n\t" % (t.inst, n, f.cross_effect)
        out.append("i_i%d->effet = NULL;\n\t" % n)
    out.append("i_i%d->cd = %s;\n\t" % (n, f.cond))
    out.append("i_i%d->length_act_cond_hist = %d;\n\t" % (n, f.hist))
    out.append("i_i%d->act_cond_array = t_%d;\n\t" % (n, n))
    out.append(("i_i%d->gain = g_%d;\n\ti_i%d->delinf = %d;\n\ti_i%d->delsup = %d;\n\t"
                "i_i%d->tRep = er_%d;\n\ti_i%d->a = p_%d;\n\ti_i%d->b = q_%d;\n\ti_i%d->a2 = sa_%d;\n\t"
                "i_i%d->b2 = uu_%d;\n\ti_i%d->xi = xi_%d;\n\ti_i%d->w = wn_%d;\n\ti_i%d->n1 = n1_%d;\n\t"
                "i_i%d->n2 = n2_%d;\n\ti_i%d->d0 = d0_%d;\n\ti_i%d->d1 = d1_%d;\n\ti_i%d->d2 = d2_%d;\n\t")
               % ((n, n, n, delay, n, delay) + (n, n) * 12))
    out.append("addInfluence (i_i%d);\n\t" % n)
    inf_fct = "true" if EVLPS_OPTI and f.kind in (1, 2, 3, 5) else "false"
    out.append("i_i%d->inf_fct = %s;\n\t" % (n, inf_fct))
    c.cpp.append("".join(out))


def gene_nodes(gen, c):
    t = c.t
    node_num = 0
    for k, v in enumerate(t.variables, 1):
        if v.node is None:
            continue
        node_num += 1
        causes, kind, effects = v.node
        gen.nodestr += "cG[%d] = %s->%s_n_%d;\n\t" % (gen.num_gv, t.inst, t.name, k)
        gen.num_gv += 1
        cpp = ""
        for arr, lst in (("j", causes), ("k", effects)):
            if not lst:
                continue
            c.h.append("influence* %s_%d;\n\t" % (arr, node_num))
            cpp += "%s_%d = (influence*) new_malloc (%d*sizeof (influence));\n\t" % (
                arr, node_num, len(lst))
            for i, infl in enumerate(lst):
                if infl is None:
                    gen.cross_ref += "%s->%s_%d[%d] = T1->i_i1;\n\t" % (t.inst, arr, node_num, i)
                    cpp += "%s_%d[%d] = NULL;\n\t" % (arr, node_num, i)
                else:
                    cpp += "%s_%d[%d] = %s;\n\t" % (arr, node_num, i, infl)
        node = "%s_n_%d" % (t.name, k)
        if causes:
            cpp += "%s->ncause = %d;\n\t%s->vcause = j_%d;\n\t" % (node, len(causes), node, node_num)
        else:
            cpp += "%s->ncause = 0;\n\t%s->vcause = NULL;\n\t" % (node, node)
        cpp += "%s->ti = (influType)%d;\n\t" % (node, kind)
        if effects:
            cpp += "%s->neffet = %d;\n\t%s->veffet = k_%d;\n\t" % (node, len(effects), node, node_num)
        else:
            cpp += "%s->neffet = 0;\n\t%s->veffet = NULL;\n\t" % (node, node)
        c.cpp.append(cpp)
        c.h.append("\n\tcGraph %s_n_%d;\n\t" % (t.name, k))


# -- transitions and initialisations ---------------------------------------

def gene_transition(gen, c, tr):
    t = c.t
    tn = gen.num_trans
    a, b = gen.num_stf, gen.num_stf + 1

    def atom_member(value):
        if value.startswith("cmdin_"):
            return t.name + "_" + value
        return t.name + "_mode_" + value

    # Precondition.
    c.h.append("\tStateFormula* %s_stf%d;\n" % (t.name, a))
    body = "\n\t%s_stf%d = new StateFormula();\n" % (t.name, a)
    for value in tr.guard:
        body += "\t%s_stf%d->addAtom (%s, 1);\n" % (t.name, a, atom_member(value)) + " /* gen */\n"
    operat = "and" if len(tr.guard) > 1 or tr.cross else ""
    if tr.cross:
        atom, positive = tr.cross
        sign = "1" if positive else "0"
        gen.cross_ref += "\t%s->%s_stf%d->addAtom (R1->%s, %s);\n" % (t.inst, t.name, a, atom, sign)
        gen.cross_ref += "\t%s->%s_t%d->refAtomPre (%s, R1->%s);\n" % (t.inst, t.name, tn,
                                                                      sign, atom)
        body += " /* gen */\n"
    body += "\t%s_stf%d->setOperat(\"%s\");\n" % (t.name, a, operat)
    c.cpp.append(body)
    # Postcondition.
    c.h.append("\tStateFormula* %s_stf%d;\n" % (t.name, b))
    c.cpp.append("\n\t%s_stf%d = new StateFormula();\n" % (t.name, b)
                 + "\t%s_stf%d->addAtom (%s, 1);\n" % (t.name, b, atom_member(tr.target))
                 + " /* gen */\n" + "\t%s_stf%d->setOperat(\"\");\n" % (t.name, b))
    gen.num_stf += 2
    # The transition.
    c.h.append("\n\tTransition* %s_t%d;\n" % (t.name, tn))
    c.cpp.append("\n\t%s_t%d = new Transition(%s_stf%d, %s_stf%d, \"%s\", %s, %s%s"
                 % (t.name, tn, t.name, a, t.name, b, tr.kind, g(tr.proba), g(0.0),
                    ", 1);\n" if tr.idle else ", 0);\n")
                 + "%s_t%d->trans_id = %d;\n\t" % (t.name, tn, tn)
                 + "\n\taddTransitionToC(%s_t%d);\n\t" % (t.name, tn))
    gen.num_trans += 1


def gene_inits(gen, c):
    for k, (var, value) in enumerate(c.t.inits, 1):
        c.cpp.append("\tobjet a_%d = (objet) new_malloc (sizeof (s_Objet));\n\t" % k
                     + gene_objet("a_%d" % k, value)
                     + "h_%d = (initVar) new_malloc (sizeof (s_InitVar));\n\t" % k
                     + "h_%d->var = " % k + var + ";\n\th_%d->val = a_%d;\n\t" % (k, k))
        c.h.append("\n\tinitVar h_%d;" % k)
        gen.initstr += "init[%d] = %s->h_%d;\n\t" % (k - 1, c.t.inst, k)


def gene_comp(gen, t):
    c = Class(t)
    gene_class_headers(c)
    gene_use(gen, c)
    for k, v in enumerate(t.variables, 1):
        gene_variable(c, k, v)
    if t is ROOM:
        gene_room_constraints(gen, c)
    for sv in t.state_vars:
        gene_state_var(gen, c, sv)
    gene_clauses(gen, t)
    c.cpp.append("\texternal_clauses = new vector<Clause*>();\n")
    for n, f in enumerate(t.influences, 1):
        gene_influence(gen, c, n, f)
    gene_nodes(gen, c)
    for tr in t.transitions:
        gene_transition(gen, c, tr)
    gene_inits(gen, c)
    c.h.append("\n};\n#endif\n")
    c.cpp.append("\n}\n")
    return "".join(c.h), "".join(c.cpp)


# -- the start-up unit ------------------------------------------------------

def runtime_head():
    h = "".join("#include \"../C/%s.h\"\n" % name for name in TYPES_USED)
    h += ("#include \"Scheduler.h\"\n#include \"vesk-runt.h\"\n#include \"purge.h\"\n"
          "#include <string>\n#include <vector>\n\n")
    cpp = "#include \"" + APPLI + "_rt.h\"\n\nusing namespace std;\n\nvoid startinit (Scheduler* sMM) {\n\n"
    for t in CREATION_ORDER:
        h += "\n\t%s* %s;" % (t.name, t.inst)
        cpp += "\t%s = new %s(\"%s\", NULL, NULL, %s);\n" % (
            t.inst, t.name, t.display_name, {"R1": "T1", "T1": "R1"}[t.inst])
        cpp += "\t%s->type = \"%s\";\n" % (t.inst, t.name)
        cpp += "\t%s->var_name = \"%s\";\n" % (t.inst, t.inst)
    for t in CREATION_ORDER:
        cpp += "\tsMM->addComp(%s);\n" % t.inst
    return h, cpp


def runtime_tail(gen):
    rt = APPLI + "_rt"
    cpp = ""
    if gen.cross_ref:
        cpp += "/* cross-reference code */\n\t" + gen.cross_ref
    h = "\n\tvariable* dico;\n"
    dico, display, measure, influ = [], [], [], []
    for t in GENERATION_ORDER:
        for v in t.variables:
            dico.append("%s->%s" % (t.inst, v.symb))
            if v.measured:
                measure.append("%s->%s" % (t.inst, v.symb))
            if v.display:
                display.append("%s->%s" % (t.inst, v.symb))
        for n in range(1, len(t.influences) + 1):
            influ.append("%s->i_i%d" % (t.inst, n))

    def entries(table, items):
        return "".join("%s[%d] = %s;\n\t" % (table, i, e) for i, e in enumerate(items))

    def zeroed(table, count):
        return "".join("%s[%d] = 0;\n\t" % (table, i) for i in range(count))

    def split(name):
        inst, var = name.split(".", 1)
        return inst + "->" + var

    cpp += "\n\tdico = (variable*) new_malloc (%d*sizeof (variable));\n\t" % len(dico)
    cpp += entries("dico", dico)
    h += "variable* display;\n"
    cpp += "\n\tdisplay = (variable*) new_malloc (%d*sizeof (variable));\n\t" % len(display)
    cpp += entries("display", display)
    h += "double* dinfval;\ndouble* dsupval;\n"
    cpp += ("dinfval = (double*) new_malloc (%d*sizeof(double));\n\t"
            "dsupval = (double*) new_malloc (%d*sizeof(double));\n\t" % (len(display), len(display)))
    cpp += zeroed("dinfval", len(display)) + zeroed("dsupval", len(display))
    h += "variable* measure;\n\t"
    cpp += "\n\tmeasure = (variable*) new_malloc (%d*sizeof (variable));\n\t" % len(measure)
    cpp += entries("measure", measure)
    h += "double* mesval;\nlong* lowalarm;long* highalarm;\nlong* meslowmisb;\nlong* meshighmisb;\nlong* mesmisb;\n"
    nm = len(measure)
    cpp += ("mesval = NULL;\n\tlowalarm = (long*) new_malloc(%d*sizeof (long));\n\t"
            "highalarm = (long*) new_malloc(%d*sizeof (long));\n\t"
            "meslowmisb = (long*) new_malloc(%d*sizeof (long));\n\t"
            "meshighmisb = (long*) new_malloc(%d*sizeof (long));\n\t"
            "mesmisb = (long*) new_malloc(%d*sizeof (long));\n\t" % (nm, nm, nm, nm, nm))
    for table in ("lowalarm", "highalarm", "meslowmisb", "meshighmisb", "mesmisb"):
        cpp += zeroed(table, nm)
    h += "variable* temporal;\n\t"
    cpp += "temporal = (variable*) new_malloc (%d*sizeof (variable));\n\t" % len(TEMPORAL)
    cpp += entries("temporal", [split(v) for v in TEMPORAL])
    h += "variable* untemporal;\n\t"
    cpp += "untemporal = (variable*) new_malloc (%d*sizeof (variable));\n\t" % len(UNTEMPORAL)
    cpp += entries("untemporal", [split(v) for v in UNTEMPORAL])
    h += "influence* influ;\n\t"
    cpp += "\n\tinflu = (influence*) new_malloc (%d*sizeof (influence));\n\t" % len(influ)
    cpp += entries("influ", influ)
    h += "long* condin;\n\tlong* condout;\n\t"
    cpp += ("condin = (long*) new_malloc (%d*sizeof (long));\n\t"
            "condout = (long*) new_malloc (%d*sizeof (long));\n\t" % (len(influ), len(influ)))
    cpp += zeroed("condin", len(influ)) + zeroed("condout", len(influ))
    h += "condition* condi;\n\t"
    cpp += "condi = (condition*) new_malloc (%d*sizeof (condition));\n\t" % gen.num_cond + gen.condstr
    h += "cGraph* cG;\n\t"
    cpp += "cG = (cGraph*) new_malloc (%d*sizeof (cGraph));\n\t" % gen.num_gv + gen.nodestr
    n_init = sum(len(t.inits) for t in GENERATION_ORDER)
    h += "initVar* init;\n\t"
    cpp += "init = (initVar*) new_malloc (%d*sizeof (initVar));\n\t" % n_init + gen.initstr
    h += "gVar* gV;\n\t"
    cpp += "gV = (gVar*) new_malloc (%d*sizeof (gVar));\n\t" % 1 + gen.gvarstr
    ncdc = len(ROOM_CONSTRAINTS)
    h += "expr* aC;\n\tlong inAc;\n\t"
    cpp += "aC = (expr*) new_malloc (%d*sizeof (expr));\n\t" % ncdc + gen.condcstr
    cpp += "long* vals = (long*) new_malloc (%d*sizeof (long));\n\t" % ncdc
    cpp += "".join("vals[%i] = 0;\n\t" % i for i in range(ncdc))
    cpp += "long* inAc = (long*) new_malloc (%d*sizeof (long));\n\t" % ncdc
    cpp += "".join("inAc[%i] = 0;\n\t" % i for i in range(ncdc))
    h += "runtime %s;\n" % rt + "runtime tirva_rt;\n"
    cpp += "%s = (runtime) new_malloc (sizeof (s_runtime));\n\t" % rt

    def fields(template, *values):
        return template.replace("%s_rt", rt) % values

    cpp += fields("%s_rt->appli = \"%s\";\n\t%s_rt->num = 0;\n\t%s_rt->ts = %s;\n\t%s_rt->dts = 0;\n\t"
                  "%s_rt->twc = %d;\n\t%s_rt->nvar = %d;\n\t%s_rt->dico = dico;\n\t",
                  APPLI, g(TIME_STEP), CONTINUOUS_WINDOW, len(dico))
    cpp += fields("%s_rt->nin = 0;\n\t%s_rt->in = NULL;\n\t%s_rt->inval = NULL;\n\t")
    cpp += fields("%s_rt->ndisp = %d;\n\t%s_rt->disp = display;\n\t%s_rt->dispinfval = dinfval;\n\t"
                  "%s_rt->dispsupval = dsupval;\n\t%s_rt->ndispall = 0;\n\t%s_rt->dispall = NULL;\n\t",
                  len(display))
    cpp += fields("%s_rt->nmes = %d;\n\t%s_rt->mes = measure;\n\t%s_rt->mesval = mesval;\n\t"
                  "%s_rt->lowalarm = lowalarm;\n\t%s_rt->highalarm = highalarm;\n\t"
                  "%s_rt->lowmisb = meslowmisb;\n\t%s_rt->highmisb = meshighmisb;\n\t"
                  "%s_rt->misb = mesmisb;\n\t", nm)
    cpp += fields("%s_rt->ntemp = %d;\n\t%s_rt->temp = temporal;\n\t", len(TEMPORAL))
    cpp += fields("%s_rt->nuntemp = %d;\n\t%s_rt->untemp = untemporal;\n\t", len(UNTEMPORAL))
    cpp += fields("%s_rt->nifl = %d;\n\t%s_rt->infl = influ;\n\t%s_rt->condin = condin;\n\t"
                  "%s_rt->condout = condout;\n\t", len(influ))
    cpp += fields("%s_rt->ncg = %d;\n\t%s_rt->cg = cG;\n\t", gen.num_gv)
    cpp += fields("%s_rt->maxDepth = %d;\n\t", MAX_DEPTH)
    cpp += fields("%s_rt->nit = %d;\n\t%s_rt->iv = init;\n\t", n_init)
    cpp += fields("%s_rt->ngv = %d;\n\t%s_rt->vgv = gV;\n\t", 1)
    cpp += fields("%s_rt->ngc = 0;\n\t%s_rt->glc = NULL;\n\t%s_rt->inag = NULL;\n\t")
    cpp += fields("%s_rt->ncdc = %d;\n\t%s_rt->cdc = aC;\n\t%s_rt->valSpc = vals;\n\t"
                  "%s_rt->inac = inAc;\n\t", ncdc)
    cpp += fields("%s_rt->nmfc = 0;\n\t%s_rt->mfc = NULL;\n\t")
    cpp += fields("%s_rt->inited = 0;\n\t%s_rt->runGC = 0;\n\t%s_rt->cumTime = 0;\n\t%s_rt->prec = 0;\n\t"
                  "%s_rt->onlyFaultIso = 0;\n\t%s_rt->numMisb = 0;\n\t%s_rt->numOk = 0;\n\t"
                  "%s_rt->mbVA = NULL;\n\t%s_rt->okVA = NULL;\n\t%s_rt->sfVA = NULL;\n\t"
                  "%s_rt->oldNumMisb = 0;\n\t%s_rt->oldMisbVarArray = NULL;\n\t"
                  "%s_rt->numNodesHST = 0;%s_rt->ncondi = %d;\n\t%s_rt->condi = condi;\n\t",
                  gen.num_cond)
    cpp += fields("%s_rt->bridgeEvents = NULL;\n\t%s_rt->bridgeConds = NULL;\n\t"
                  "%s_rt->bridgeTransitions = NULL;%s_rt->bridgeConflicts = NULL;\n\t")
    cpp += fields("createLeafListvesk (&%s_rt->HSTree);\n\tcreateConflictSet (&%s_rt->softConflictListvesk);\n\t"
                  "%s_rt->diagOut = NULL;\n\t")
    cpp += ("\n/* remove next line if linking several applications \t\t       together */\n"
            "tirva_rt=%s;\n\t}" % rt)
    cpp += "\nbool env_opti = %d;\n" % (1 if EVLPS_OPTI else 0)
    cpp += "long guards_int = %d;\n\t" % GUARDS_INT
    cpp += "int Trajectory::twd = %d;\n\t" % DISCRETE_WINDOW
    cpp += "long h_pi = %d;\n\t" % PRIME_IMPLICANTS
    cpp += "string model_name = \"%s\";\n\t" % APPLI
    return h, cpp


def generate():
    gen = Gen()
    files = {}
    for t in GENERATION_ORDER:
        h, cpp = gene_comp(gen, t)
        files["C/%s.h" % t.name] = h
        files["C/%s.cpp" % t.name] = cpp
    head_h, head_cpp = runtime_head()
    tail_h, tail_cpp = runtime_tail(gen)
    files["runtime/%s_rt.h" % APPLI] = head_h + tail_h
    files["runtime/%s_rt.cpp" % APPLI] = head_cpp + gen.clauses + tail_cpp
    return files


def main(argv):
    check = "--check" in argv[1:]
    stale = []
    for rel, text in sorted(generate().items()):
        path = os.path.join(ROOT, rel)
        old = None
        if os.path.exists(path):
            with open(path, encoding="ascii") as f:
                old = f.read()
        if old == text:
            continue
        stale.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="ascii", newline="\n") as f:
                f.write(text)
    for rel in stale:
        print(("differs: " if check else "wrote: ") + rel)
    return 1 if check and stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
