# Lays out the installation that the whole-program tests of one CTest run
# share, in SHARED_DIR/installation, from the build BUILD_DIR, and empties
# their cache of built applications (SHARED_DIR/apps): every run starts
# from what the build holds now.
file(REMOVE_RECURSE ${SHARED_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SHARED_DIR}/installation
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed (${status}):\n${out}${err}")
endif()
file(MAKE_DIRECTORY ${SHARED_DIR}/apps)
