# One warning set for every target of ours, and for both compilers the same: CI builds with
# clang, so a warning only GCC gave would pass CI and then break a GCC build with -Werror.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align -Wformat=2 -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # A name that hides another: locals, parameters (a lambda's too) and this class's fields.
  add_compile_options(-Wshadow-all)
else()
  # GCC's plain -Wshadow also counts a local that hides a base class's member, which clang
  # cannot see; GCC's locals-only form and clang's set meet on the rest.
  add_compile_options(-Wshadow=local)
  # GCC takes GoogleTest's assertions under a bare `if` for an ambiguous else (they end in one
  # behind a guard); a real one clang reports, -Wdangling-else being on there by default.
  add_compile_options(-Wno-dangling-else)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # At -O3 GCC 12 inlines std::string's replace and insert far enough to report overlapping
    # copies, sizes past any object and pointer overflows that cannot happen (its bugs 105329
    # and 105651), in libstdc++'s own code, wherever a string is built from a literal and a
    # temporary: a Release build of ours and of the tests would warn, and with -Werror fail,
    # where the others do not. The sanitizer build checks those bounds as the code runs.
    add_compile_options(-Wno-restrict -Wno-stringop-overflow -Wno-array-bounds)
  endif()
endif()

# CI's build (`make test`) fails on any warning, so none comes back unnoticed.
option(ORVEXWS_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(ORVEXWS_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
