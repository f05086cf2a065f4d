# Fails when a layer of tarnview includes a header of a layer above it: state/ includes nothing of
# gateway/, scene/ or viewer/, and the subsystems (scene/, viewer/, net/) include nothing of gateway/. Run as a test:
#   cmake -DLUMORA_SOURCE_DIR=<root> -P LayerIncludes.cmake
set(forbidden_state "gateway/|scene/|viewer/")
set(forbidden_scene "gateway/")
set(forbidden_viewer "gateway/")
set(forbidden_net "gateway/")

set(violations "")
foreach(layer state scene viewer net)
  file(GLOB_RECURSE sources ${LUMORA_SOURCE_DIR}/${layer}/*.h ${LUMORA_SOURCE_DIR}/${layer}/*.cpp)
  # A subsystem's tests may use the module's test support, which lives with the gateway's tests.
  list(FILTER sources EXCLUDE REGEX "/test/")
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden_${layer}})")
    foreach(line ${lines})
      file(RELATIVE_PATH relative ${LUMORA_SOURCE_DIR} ${source})
      string(APPEND violations "  ${relative}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that reach into a layer above:\n${violations}")
endif()
