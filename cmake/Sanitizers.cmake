# AddressSanitizer and UndefinedBehaviorSanitizer for the CI build: any report fails the test.
if(ORVEXWS_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
  # Line tables only: a report's stack trace needs no more, and full debug information made
  # the compiles about a third slower and the objects several times larger. Comes after the
  # configuration's -g, so it wins.
  add_compile_options(-g1)
endif()
