# Build conventions shared by every folder of the tree.

add_compile_options(-Wall -Wextra)
if(HANDSET_WERROR)
  add_compile_options(-Werror)
endif()

if(HANDSET_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HANDSET_FUZZ needs clang with libFuzzer "
                        "(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage for every library the fuzz targets link; the targets add the
  # fuzzer's main themselves.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(HANDSET_SANITIZE OR HANDSET_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# ThreadSanitizer cannot share a build with the address sanitizer.
option(HANDSET_TSAN "Build with ThreadSanitizer" OFF)
if(HANDSET_TSAN)
  if(HANDSET_SANITIZE OR HANDSET_FUZZ)
    message(FATAL_ERROR "HANDSET_TSAN excludes HANDSET_SANITIZE and HANDSET_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# g++'s flow analysis misreads sanitizer-instrumented standard library code
# (std::regex, std::function) as using uninitialised values; the plain build
# keeps the warning.
if((HANDSET_SANITIZE OR HANDSET_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()

if(HANDSET_TESTS)
  enable_testing()
  include(GoogleTest)
  # Cross builds need gtest built with the same compiler; the Debian source
  # package provides it. Native builds use the same source so both agree.
  if(NOT TARGET GTest::gtest_main)
    if(EXISTS /usr/src/googletest/CMakeLists.txt)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
      add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL SYSTEM)
    else()
      find_package(GTest REQUIRED)
    endif()
  endif()
endif()

if(HANDSET_BENCH AND NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    set(HANDSET_BENCH OFF)
  endif()
else()
  set(HANDSET_BENCH OFF)
endif()

# Adds every immediate subfolder that has a CMakeLists.txt, so a new folder
# registers itself without edits to its parent.
function(handset_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# handset_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#                   [NATIVE_ONLY] [RESOURCE_LOCK <lock>] [WORKING_DIRECTORY <dir>])
# One GoogleTest executable; every test case becomes one ctest test. Labels:
# "unit" unless given.
# NATIVE_ONLY is for tests that start other programs (the daemons, the test
# peers) and talk to them over sockets and ptys. Cross builds skip them: the
# emulator runs only the test program itself, and the ARM programs it would
# start cannot run on the build machine without binfmt_misc, which CI does not
# have. The code those tests drive is still covered by the unit tests there.
function(handset_add_gtest name)
  cmake_parse_arguments(T "NATIVE_ONLY" "RESOURCE_LOCK;WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT HANDSET_TESTS)
    return()
  endif()
  if(T_NATIVE_ONLY AND CMAKE_CROSSCOMPILING)
    return()
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  set(props LABELS "${T_LABELS}")
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${T_WORKING_DIRECTORY}
                       PROPERTIES ${props})
endfunction()

# handset_add_bench(<name> SOURCES <files...> [LIBS <targets...>])
function(handset_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT HANDSET_BENCH)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()

# handset_add_fuzz(<name> SOURCES <files...> [LIBS <targets...>])
# A libFuzzer target; its seed corpus is the folder corpus/<name> beside it,
# which must hold at least one input.
function(handset_add_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT HANDSET_FUZZ)
    return()
  endif()
  file(GLOB seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}/*)
  if(NOT seeds)
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus in "
                        "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY HANDSET_FUZZ_TARGETS
               "${name}|${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
endfunction()

# Link checks of a shared library the product ships: no undefined symbols and
# no symbols re-exported from static archives. Clang's sanitizer runtimes live
# in the executables only, so fuzz builds leave the undefined-symbol check out.
function(handset_shared_library_checks target)
  if(HANDSET_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  else()
    target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  endif()
endfunction()

# The phone image. `cmake --install <build> --prefix <dir>` lays out what the
# handset holds: programs in system/bin, libraries in system/lib, data in
# system/etc; `--component dev` adds the libraries' public C headers under
# include/. Each deliverable adds itself with one line beside its target, and
# every entry is also written to <build>/image_manifest.txt, which the image
# check reads ("<path in the image> <kind> [export check script]").
set_property(GLOBAL PROPERTY HANDSET_IMAGE_ENTRIES "")
# `cmake --build <build> --target image` builds what the image holds.
add_custom_target(image)

# handset_install_program(<target>)
function(handset_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION system/bin COMPONENT image)
  add_dependencies(image ${target})
  set_property(GLOBAL APPEND PROPERTY HANDSET_IMAGE_ENTRIES
               "system/bin/$<TARGET_FILE_NAME:${target}> program")
endfunction()

# handset_install_library(<target> [EXPORTS <check script>] [HEADERS <files or folders...>])
# EXPORTS names a cmake script that fails unless the library exports exactly
# its interface; it is run as `cmake -DNM=<nm> -DLIB=<library> -P <script>`.
# A public header keeps its path below the folder named "include" that holds
# it (media/common/include/qorvcmn -> include/qorvcmn).
function(handset_install_library target)
  cmake_parse_arguments(L "" "EXPORTS" "HEADERS" ${ARGN})
  install(TARGETS ${target} LIBRARY DESTINATION system/lib COMPONENT image)
  add_dependencies(image ${target})
  set(entry "system/lib/$<TARGET_FILE_NAME:${target}> library")
  if(L_EXPORTS)
    get_filename_component(script ${L_EXPORTS} ABSOLUTE)
    if(NOT EXISTS ${script})
      message(FATAL_ERROR "export check ${script} of ${target} does not exist")
    endif()
    string(APPEND entry " ${script}")
  endif()
  set_property(GLOBAL APPEND PROPERTY HANDSET_IMAGE_ENTRIES "${entry}")
  foreach(header ${L_HEADERS})
    get_filename_component(header ${header} ABSOLUTE)
    if(NOT header MATCHES "/include/(.*)$")
      message(FATAL_ERROR "public header ${header} is not in an include folder")
    endif()
    get_filename_component(below ${CMAKE_MATCH_1} DIRECTORY)
    if(IS_DIRECTORY ${header})
      install(DIRECTORY ${header} DESTINATION include/${below} COMPONENT dev EXCLUDE_FROM_ALL)
    else()
      install(FILES ${header} DESTINATION include/${below} COMPONENT dev EXCLUDE_FROM_ALL)
    endif()
  endforeach()
endfunction()

# handset_install_data(<folder> <destination below the prefix>)
# The files of <folder> (e.g. the profile documents, system/etc/pell); a
# folder without content installs nothing.
function(handset_install_data folder destination)
  get_filename_component(folder ${folder} ABSOLUTE)
  file(GLOB_RECURSE content ${folder}/*)
  if(NOT content)
    return()
  endif()
  install(DIRECTORY ${folder}/ DESTINATION ${destination} COMPONENT image)
  foreach(file ${content})
    file(RELATIVE_PATH rel ${folder} ${file})
    set_property(GLOBAL APPEND PROPERTY HANDSET_IMAGE_ENTRIES "${destination}/${rel} data")
  endforeach()
endfunction()

# Writes the manifest; the top folder calls it once every folder, and every
# call deferred before it, has added its entries.
function(handset_write_image_manifest)
  get_property(entries GLOBAL PROPERTY HANDSET_IMAGE_ENTRIES)
  list(JOIN entries "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/image_manifest.txt CONTENT "${text}\n")
endfunction()

# The build stamp the media libraries report, in the compiler's __DATE__ and
# __TIME__ forms ("Dec  7 2026", "17:13:07", UTC): the time of the commit
# built, or SOURCE_DATE_EPOCH when the packager sets it, so that two builds of
# one tree are the same to the byte.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE handset_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE handset_git_rc ERROR_QUIET)
  if(handset_git_rc EQUAL 0 AND handset_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${handset_commit_time})
  endif()
endif()
string(TIMESTAMP HANDSET_BUILD_DATE "%b %d %Y" UTC)
string(REGEX REPLACE " 0([1-9]) " "  \\1 " HANDSET_BUILD_DATE "${HANDSET_BUILD_DATE}")
string(TIMESTAMP HANDSET_BUILD_TIME "%H:%M:%S" UTC)

# Gives the sources the build stamp as HANDSET_BUILD_DATE and HANDSET_BUILD_TIME.
function(handset_build_stamp)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_DEFINITIONS
               "HANDSET_BUILD_DATE=\"${HANDSET_BUILD_DATE}\""
               "HANDSET_BUILD_TIME=\"${HANDSET_BUILD_TIME}\"")
endfunction()
