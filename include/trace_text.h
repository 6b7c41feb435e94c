// Trace lines made as text first and handed to std::cout in one call: a
// number appears as `std::cout << v` shows it, each distinct value
// formatted once.
#pragma once

#include <string>

// Appends v as std::cout writes it with its flags and precision.
void tirva_appendNumber(std::string& text, double v);

// Writes text to std::cout in one call.
void tirva_writeOut(const std::string& text);
