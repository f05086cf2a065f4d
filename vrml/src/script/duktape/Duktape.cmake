# The script engine: Debian's Duktape source built with our configuration (the interrupt counter that
# enforces the execution budget is off in the packaged library).
find_path(DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH)
if(NOT DUKTAPE_SOURCE_DIR)
  message(FATAL_ERROR "Duktape's source (/usr/share/duktape/duktape.c) is missing: install duktape-dev.")
endif()
set(LUMORA_DUKTAPE_DIR ${CMAKE_CURRENT_BINARY_DIR}/duktape)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.c ${LUMORA_DUKTAPE_DIR}/duktape.c COPYONLY)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.h ${LUMORA_DUKTAPE_DIR}/duktape.h COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/duk_config.h.in ${LUMORA_DUKTAPE_DIR}/duk_config.h @ONLY)
add_library(lumoraduktape STATIC ${LUMORA_DUKTAPE_DIR}/duktape.c)
set_target_properties(lumoraduktape PROPERTIES POSITION_INDEPENDENT_CODE ON C_VISIBILITY_PRESET hidden)
target_include_directories(lumoraduktape PUBLIC ${LUMORA_DUKTAPE_DIR})
# Duktape's own code is tested upstream; our sanitizer build checks what we write around it.
target_compile_options(lumoraduktape PRIVATE -w -fno-sanitize=undefined)
