# thermrun: the example's application executable, linked as the compiler
# links every generated application: the start-up unit, the application
# library, then the runtime libraries in their order, then Readline and the
# terminal library. Built once the run commands of the shell exist.
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/exec/run_commands.cpp)
  return()
endif()

add_executable(thermrun $<TARGET_OBJECTS:therm_startup>)
target_link_libraries(thermrun PRIVATE
  therm tirvaexec ${TIRVA_NELDER_OBJECTS} vkrunt tirvasysrt itmsrt tirvabehrt tirva
  ${TIRVA_READLINE_LIB} ${TIRVA_TERMCAP_LIB})
add_dependencies(thermrun tirva_nelder_copy)
