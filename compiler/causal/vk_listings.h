// Listings of the loaded and compiled continuous model for the print and
// graph commands: the dictionary, influences, conditions, the causal graph, the constraints, and the Graphviz
// file of the causal graph. Printers without a stream write on standard
// output.
#pragma once

#include <cstdio>
#include <string>

#include "vk_cgraph.h"

void printDic();
void printArBin(s_arBin* tree);
void printRules();
void printConditions();
void printCGraph(s_arBin* tree);
void printNode(s_variable* v);
void printGlobCs();
void printCondCs();

// "digraph <appli> {" and the graph's settings.
void geneDotHeaders(FILE* out, const char* appliName);
// One node line and its incoming edges for every variable with a node, in
// name order; an edge is coloured by the kind of the node it enters.
void dotCGraph(s_arBin* tree, FILE* out);
void dotNode(s_variable* v, FILE* out);
// The whole Graphviz file of the causal graph at path: header, graph and
// the closing "}". 1 when written; 0 after a report on standard error when
// the file cannot be created or written.
int writeCGraphDot(const std::string& path, const char* appliName);
