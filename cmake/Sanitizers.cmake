# AddressSanitizer and UndefinedBehaviorSanitizer for the CI build: any report fails the test.
if(ORVEXWS_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
