# Lays out the installation that the whole-program tests of one CTest run
# share, in SHARED_DIR/installation, from the build BUILD_DIR, and empties
# their cache of built applications (SHARED_DIR/apps) and of compiled
# classes (SHARED_DIR/cxx): every run starts from what the build holds now.
file(REMOVE_RECURSE ${SHARED_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SHARED_DIR}/installation
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed (${status}):\n${out}${err}")
endif()
file(MAKE_DIRECTORY ${SHARED_DIR}/apps)
# The compiler that the tests put first on their path, and its cache of
# compiled classes.
file(MAKE_DIRECTORY ${SHARED_DIR}/cxx/objects)
configure_file(${CMAKE_CURRENT_LIST_DIR}/class_cache.sh.in ${SHARED_DIR}/cxx/c++ @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
