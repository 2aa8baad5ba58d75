# The WebAssembly edition, configured by tools/web_build.sh with emcmake.
# Its libraries are built from Debian's sources into KD_WEB_DEPS; Emscripten's
# ports (which download) are never used.
#
# For targets of the web host:
#   KD_WEB_SUFFIX            "" (one thread) or "-mt" (pthreads): the output name's suffix
#   KD_WEB_PAGE_LINK_OPTIONS link options of the page's module (browser, workers)
#   kd_web_node_program(TARGET) links TARGET to run under Node (node TARGET.js)
#   kd_web_node_test(TARGET) the same, and adds it to ctest
#   kd_web_relaxed(TARGET)   TARGET runs the fused kernel (relaxed SIMD)
#   kd_web_relaxed_test(TARGET) a twin NAME_relaxed_test of test program
#                            NAME_test, on the fused kernel, run by Node with
#                            the flag (after TARGET's last definitions)

set(KD_WEB_DEPS "" CACHE PATH "FreeType, libpng, zlib and GoogleTest built for WebAssembly")
option(KD_WEB_THREADS "Build the pthreads variant (needs a cross-origin isolated page)" OFF)
option(KD_WEB_SIMD "Use WebAssembly SIMD128 in the orbit kernel" ON)
if(NOT KD_WEB_DEPS)
  message(FATAL_ERROR "KD_WEB_DEPS is not set: build the web edition with tools/web_build.sh")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${KD_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${KD_WEB_DEPS})

# The program reports a closed page or a failed read by exceptions.
add_compile_options(-fexceptions)
# Emscripten's stacks are 64 KB since 3.1.27; the program's (and its
# workers') were sized for the earlier 5 MB.
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sSTACK_SIZE=5MB
  -sDEFAULT_PTHREAD_STACK_SIZE=2MB)
if(KD_WEB_SIMD)
  add_compile_options(-msimd128)
endif()
if(KD_WEB_THREADS)
  add_compile_options(-pthread)
  # Memory still grows (the workers' stacks grow with the cores); only the
  # page's JavaScript reads of it, a frame at a time, pay for that.
  add_link_options(-pthread -Wno-pthreads-mem-growth)
  set(KD_WEB_SUFFIX "-mt")
  # The page starts its workers when the first diagram asks for them (they
  # begin at its next turn in the browser, which the computation gives) and
  # keeps them for the next; an idle tab holds none. Node has no such turns
  # in a test: one worker per core, started with the module.
  set(KD_WEB_POOL "")
  set(KD_WEB_NODE_POOL "-sPTHREAD_POOL_SIZE=require('os').cpus().length")
else()
  set(KD_WEB_SUFFIX "")
  set(KD_WEB_POOL "")
  set(KD_WEB_NODE_POOL "")
endif()
# The page hands keys and scripts over in memory it allocates itself.
set(KD_WEB_PAGE_LINK_OPTIONS -sENVIRONMENT=web,worker ${KD_WEB_POOL}
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free)

# Node 20 cannot fetch() the .wasm file by path: programs run by Node embed
# it. NODERAWFS lets them read the goldens and fonts where they lie; the
# program finds HELV.FON in its current folder (there is no /proc/self/exe
# to look beside).
function(kd_web_node_program target)
  target_link_options(${target} PRIVATE -sSINGLE_FILE=1 -sENVIRONMENT=node -sNODERAWFS=1
    -sEXIT_RUNTIME=1 ${KD_WEB_NODE_POOL})
endfunction()
function(kd_web_node_test target)
  kd_web_node_program(${target})
  add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fonts)
endfunction()

# The fused kernel (diagram/orbit_wasm_relaxed.cpp) defines the same three
# functions as the plain one, which kd_diagram holds: a program linked with
# its object never takes the plain one from the archive.
function(kd_web_relaxed target)
  target_link_libraries(${target} PRIVATE kd_orbit_relaxed)
  target_link_options(${target} PRIVATE -mrelaxed-simd)
endfunction()
function(kd_web_relaxed_test target)
  string(REGEX REPLACE "_test$" "_relaxed_test" twin ${target})
  get_target_property(sources ${target} SOURCES)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  # The test's sources are compiled once, into objects both programs link.
  add_library(${target}_objects OBJECT ${sources})
  target_link_libraries(${target}_objects PRIVATE ${libraries})
  if(definitions)
    target_compile_definitions(${target}_objects PRIVATE ${definitions})
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES $<TARGET_OBJECTS:${target}_objects>)
  add_executable(${twin} $<TARGET_OBJECTS:${target}_objects>)
  target_link_libraries(${twin} PRIVATE ${libraries})
  kd_web_relaxed(${twin})
  kd_web_node_program(${twin})
  # Node 20 runs relaxed SIMD only when asked to.
  set_property(TARGET ${twin} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_CROSSCOMPILING_EMULATOR} --experimental-wasm-relaxed-simd)
  add_test(NAME ${twin} COMMAND ${twin} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fonts)
endfunction()

find_package(Freetype REQUIRED)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${KD_WEB_DEPS}/lib/libz.a)
add_library(PkgConfig::PNG STATIC IMPORTED)
set_target_properties(PkgConfig::PNG PROPERTIES
  IMPORTED_LOCATION ${KD_WEB_DEPS}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${KD_WEB_DEPS}/include
  INTERFACE_LINK_LIBRARIES ${KD_WEB_DEPS}/lib/libz.a)
