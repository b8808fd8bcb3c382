# One warning set for every target of ours.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wformat=2
  -Wimplicit-fallthrough)

# CI's build (`make test`) fails on any warning, so none comes back unnoticed.
option(ORVEXWS_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(ORVEXWS_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
