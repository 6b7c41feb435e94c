// The names a model cannot give to its own things, by the place where a name
// goes in generated code. Each function gives the reason why a name cannot
// be used in its place, or the empty text when it can: a name taken by C++
// or by a macro, one that the generated code itself uses there, one that
// would hide or replace something of the runtime. What the runtime and the
// C library declare or link is read from them when the compiler is built.
#pragma once

#include <string>
#include <vector>

// A component type: a class at global scope and the file name of its
// header, which must not stand for a header of the runtime; its members
// are named <type>_<variable>.
std::string typeNameRefusal(const std::string& name);
// An instance: a pointer of the start-up file, beside the start-up code's
// own names, the model's classes (types) and the application's record
// (appli "_rt").
std::string instanceNameRefusal(const std::string& name, const std::vector<std::string>& types,
                                const std::string& appli);
// An instance whose name the runtime's headers declare or its libraries
// link: its pointer lives in the start-up file's own namespace.
bool instanceNeedsOwnNamespace(const std::string& name);
// The application: its record appli "_rt" is a global of the start-up file.
std::string applicationNameRefusal(const std::string& appli);
// A member of a generated class: a continuous variable, a parameter, an
// imported instance's formal name; type is the class.
std::string memberNameRefusal(const std::string& name, const std::string& type);
// Any variable but the command input: in a definition "cmdin" stands for
// the type's command input, whatever that input is named.
std::string commandInputNameRefusal(const std::string& name);
// A discrete variable (its members are the type's name, '_' and the
// variable's) and one of its values.
std::string discreteNameRefusal(const std::string& name);
std::string discreteValueRefusal(const std::string& value);
// A member that the class composes from the model's names (type_var,
// type_var_value, varname): it must not be a keyword or macro, nor hide a
// member of the component class or a name the class code uses.
std::string generatedNameRefusal(const std::string& name);

// A macro that the generated sources see through the runtime's headers.
bool headerMacro(const std::string& name);
// A macro that the C++ compiler predefines (unix, linux): those of the
// compiler tirva was built with, and those that the application's compiler
// told at load (setCompilerMacros).
bool compilerMacro(const std::string& name);
void setCompilerMacros(const std::vector<std::string>& names);

// The namespace of the start-up file's instance pointers, when one needs it.
extern const char* const kInstanceNamespace;
