# Builds the web front end with its own tool chain; the native build embeds the
# resulting folder. Re-runs when any front-end source changes. A second build in
# the Vite mode "e2e" (frontend/.env.e2e over .env, its own folder build-e2e) is
# embedded into the end-to-end test program.
set(ZELBORA_FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend)
set(ZELBORA_FRONTEND_BUILD_DIR ${ZELBORA_FRONTEND_DIR}/build)
set(ZELBORA_FRONTEND_STAMP ${CMAKE_BINARY_DIR}/frontend.stamp)
set(ZELBORA_FRONTEND_E2E_BUILD_DIR ${ZELBORA_FRONTEND_DIR}/build-e2e)
set(ZELBORA_FRONTEND_E2E_STAMP ${CMAKE_BINARY_DIR}/frontend-e2e.stamp)

file(GLOB_RECURSE ZELBORA_FRONTEND_SOURCES CONFIGURE_DEPENDS
  ${ZELBORA_FRONTEND_DIR}/*.ts ${ZELBORA_FRONTEND_DIR}/*.js ${ZELBORA_FRONTEND_DIR}/*.svelte
  ${ZELBORA_FRONTEND_DIR}/*.css ${ZELBORA_FRONTEND_DIR}/*.html ${ZELBORA_FRONTEND_DIR}/*.json
  ${ZELBORA_FRONTEND_DIR}/static/* ${ZELBORA_FRONTEND_DIR}/.env)
list(FILTER ZELBORA_FRONTEND_SOURCES EXCLUDE REGEX "/(node_modules|build|build-e2e|\\.svelte-kit)/")
list(FILTER ZELBORA_FRONTEND_SOURCES EXCLUDE REGEX "\\.test\\.ts$")

# Subdirectories that produce files the front end imports (the solver module)
# list them in the global properties ZELBORA_FRONTEND_INPUT_FILES and
# ZELBORA_FRONTEND_INPUT_TARGETS before this file is included.
get_property(ZELBORA_FRONTEND_INPUT_FILES GLOBAL PROPERTY ZELBORA_FRONTEND_INPUT_FILES)
get_property(ZELBORA_FRONTEND_INPUT_TARGETS GLOBAL PROPERTY ZELBORA_FRONTEND_INPUT_TARGETS)
add_custom_command(
  OUTPUT ${ZELBORA_FRONTEND_STAMP}
  COMMAND flock /tmp/zelbora-frontend.lock npm run build --silent
  COMMAND ${CMAKE_COMMAND} -E touch ${ZELBORA_FRONTEND_STAMP}
  WORKING_DIRECTORY ${ZELBORA_FRONTEND_DIR}
  DEPENDS ${ZELBORA_FRONTEND_SOURCES} ${ZELBORA_FRONTEND_INPUT_FILES} ${ZELBORA_FRONTEND_INPUT_TARGETS}
  COMMENT "Building the front end"
  VERBATIM)
add_custom_target(frontend_build DEPENDS ${ZELBORA_FRONTEND_STAMP})

add_custom_command(
  OUTPUT ${ZELBORA_FRONTEND_E2E_STAMP}
  COMMAND flock /tmp/zelbora-frontend.lock npm run build:e2e --silent
  COMMAND ${CMAKE_COMMAND} -E touch ${ZELBORA_FRONTEND_E2E_STAMP}
  WORKING_DIRECTORY ${ZELBORA_FRONTEND_DIR}
  DEPENDS ${ZELBORA_FRONTEND_SOURCES} ${ZELBORA_FRONTEND_DIR}/.env.e2e
          ${ZELBORA_FRONTEND_INPUT_FILES} ${ZELBORA_FRONTEND_INPUT_TARGETS}
  COMMENT "Building the front end for the end-to-end test program"
  VERBATIM)
add_custom_target(frontend_e2e_build DEPENDS ${ZELBORA_FRONTEND_E2E_STAMP})
