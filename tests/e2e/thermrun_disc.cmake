# thermrun_disc: the example linked as a discrete-only application. Its
# start-up unit is derived from the generated one (THERM_RUNTIME_SOURCE) the
# way the compiler's discrete-only tail would end it: after
# the cross-reference code,
#     therm_rt = NULL;
#     tirva_rt = therm_rt;
#     }
# and the globals guards_int, Trajectory::twd, h_pi, env_opti, model_name
# in that order. The header keeps its head (includes and instance pointers)
# and declares only the two records. Both files go to one directory of the
# build tree, so that the unit's #include "therm_rt.h" finds the derived
# header beside it.
set(THERM_RUNTIME_HEADER ${PROJECT_SOURCE_DIR}/examples/therm/runtime/therm_rt.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${THERM_RUNTIME_SOURCE}
             ${THERM_RUNTIME_HEADER})

# The text of `text` before `marker`, into `out`; a missing marker stops
# the configuration (the generated unit changed its form).
function(tirva_text_before text marker what out)
  string(FIND "${text}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "tests/e2e: ${what} of the example's start-up unit was not found")
  endif()
  string(SUBSTRING "${text}" 0 ${at} before)
  set(${out} "${before}" PARENT_SCOPE)
endfunction()

file(READ ${THERM_RUNTIME_SOURCE} therm_rt_text)
# The continuous tail begins with the dictionary's allocation.
tirva_text_before("${therm_rt_text}" "\n\tdico = (variable*) new_malloc" "the dictionary table"
                  therm_rt_disc_head)
# The globals as the continuous tail gave them: the discrete tail writes the
# same values.
string(REGEX MATCH "long guards_int = ([0-9]+);" _ "${therm_rt_text}")
set(therm_guards_int "${CMAKE_MATCH_1}")
string(REGEX MATCH "int Trajectory::twd = ([0-9]+);" _ "${therm_rt_text}")
set(therm_twd "${CMAKE_MATCH_1}")
string(REGEX MATCH "long h_pi = ([0-9]+);" _ "${therm_rt_text}")
set(therm_h_pi "${CMAKE_MATCH_1}")
string(REGEX MATCH "bool env_opti = ([01]);" _ "${therm_rt_text}")
set(therm_env_opti "${CMAKE_MATCH_1}")
foreach(value therm_guards_int therm_twd therm_h_pi therm_env_opti)
  if("${${value}}" STREQUAL "")
    message(FATAL_ERROR "tests/e2e: ${value} of the example's start-up unit was not found")
  endif()
endforeach()
set(therm_rt_disc_text "${therm_rt_disc_head}therm_rt = NULL;\ntirva_rt = therm_rt;\n}\n\
long guards_int = ${therm_guards_int};\n\tint Trajectory::twd = ${therm_twd};\n\t\
long h_pi = ${therm_h_pi};\n\t\nbool env_opti = ${therm_env_opti};\nstring model_name = \"therm\";\n\t")

file(READ ${THERM_RUNTIME_HEADER} therm_rt_h_text)
tirva_text_before("${therm_rt_h_text}" "\tvariable* dico;" "the dictionary declaration"
                  therm_rt_h_disc_head)
set(therm_rt_h_disc_text "${therm_rt_h_disc_head}runtime therm_rt;\nruntime tirva_rt;\n")

set(THERM_DISC_DIR ${CMAKE_CURRENT_BINARY_DIR}/therm_disc)
file(GENERATE OUTPUT ${THERM_DISC_DIR}/therm_rt.cpp CONTENT "${therm_rt_disc_text}")
file(GENERATE OUTPUT ${THERM_DISC_DIR}/therm_rt.h CONTENT "${therm_rt_h_disc_text}")
add_executable(thermrun_disc ${THERM_DISC_DIR}/therm_rt.cpp)
# The header's "../C/room.h" is found through the class directory.
target_include_directories(thermrun_disc PRIVATE ${TIRVA_INCLUDE} ${PROJECT_SOURCE_DIR}/examples/therm/C)
target_link_libraries(thermrun_disc PRIVATE
  therm tirvaexec ${TIRVA_NELDER_OBJECTS} vkrunt tirvasysrt itmsrt tirvabehrt tirva
  ${TIRVA_READLINE_LIB} ${TIRVA_TERMCAP_LIB})
add_dependencies(thermrun_disc tirva_nelder_copy)
