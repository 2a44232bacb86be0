# What makes a build from nothing quicker without changing what it builds. Each piece is used
# when the machine has it and never required.

# ccache, when installed, serves objects compiled before, also to another clone of the project:
# paths are hashed relative to the source folder and without the working directory. The
# precompiled headers below are included with -include, which ccache accepts only with these
# sloppinesses; its depend mode reads the compiler's own list of headers instead of running the
# preprocessor over every file.
find_program(CLINIC_CCACHE ccache)
if(CLINIC_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 ${CLINIC_CCACHE})
endif()

# LLVM's linker, when installed, links the many test programs in a fraction of GNU ld's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld CLINIC_HAVE_LLD)
if(CLINIC_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers (target_precompile_headers in each layer and in the tests): the Qt modules
# every file includes are parsed once per layer instead of once per file, where they took two
# thirds of a file's compile time. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them.
